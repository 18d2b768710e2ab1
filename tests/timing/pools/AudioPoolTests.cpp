/*
 * Checks what AudioPool saves and loads, which folder it agrees to record into, and when recording
 * is armed, with scripted answers in place of dialogs. Arming without a folder takes two steps:
 * the message is shown first, and the folder choice runs only once the message is dismissed. A
 * folder named by a document but not accepted is kept as a proposal, which is offered at the next
 * choice and written back on saving. Broadcast counters are attached after the setup whose
 * messages should not count.
 */
#include "PoolTestSupport.h"
#include "timing/pools/AudioPool.h"
#include "timing/pools/RecordingPrompts.h"

#include <boost/ptr_container/exception.hpp>
#include <gtest/gtest.h>

using audio::AudioFile;
using audio::AudioPool;

namespace
{
/** Answers the pool's questions the way a test says. */
class ScriptedPrompts : public audio::RecordingPrompts
{
public:
    // Stores the callback instead of running it, so a test can look at the pool while the message
    // is still open and set the answer before going on.
    void showMessage(const juce::String& message, std::function<void()> dismissed) override
    {
        messages.add(message);
        pendingDismissal = std::move(dismissed);
    }

    // Returns the answer as it stands at this moment; left unset, it plays a user who cancels.
    std::optional<juce::File> chooseDirectory(const juce::String& title, const juce::File& start) override
    {
        titles.add(title);
        starts.add(start);
        return answer;
    }

    // Continues where the message stopped, so call it only after a message has left a callback.
    void dismiss()
    {
        // Moved to a local first, so the callback can show another message and store its successor
        // without replacing the function that is running.
        auto callback = std::move(pendingDismissal);
        callback();
    }

    juce::StringArray messages, titles;
    juce::Array<juce::File> starts;
    std::optional<juce::File> answer;
    std::function<void()> pendingDismissal;
};

// One line without the XML header lets a test compare the whole output, including the order of the
// children, with a single string.
juce::String singleLine(const juce::XmlElement& element)
{
    return element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}
} // namespace

TEST(AudioPool, AnEmptyPoolSavesFolderAutoPathAndThumbnailHeightOnly)
{
    AudioPool pool;
    juce::XmlElement element("AudioPool");

    // Saving succeeds even with no files, because the settings are worth keeping on their own. The
    // MIDI pool returns false when it is empty.
    EXPECT_TRUE(pool.save(element));
    EXPECT_EQ(
        singleLine(element),
        "<AudioPool><Path></Path><AutoPath>true</AutoPath><ThumbnailHeight>40</ThumbnailHeight></AudioPool>");
}

TEST(AudioPool, FilesFolderAndSettingsSurviveSaveAndLoad)
{
    pooltest::TempFolder library;
    AudioPool pool({library.get(), {}});
    pool.setFolder((library / "Takes").getFullPathName());
    pool.setAutoPath(false);
    pool.setThumbnailHeight(64);
    // The test writes nothing at these paths: a file is listed, saved and loaded by its path
    // alone.
    pool.addFile(std::make_unique<AudioFile>(pool, "/a/one.wav"));
    pool.addFile(std::make_unique<AudioFile>(pool, "/a/two.wav"));

    juce::XmlElement element("AudioPool");
    pool.save(element);

    // The second pool gets the same library, since a loaded folder is taken over only if it lies
    // there or was picked by the user.
    AudioPool loaded({library.get(), {}});
    ASSERT_TRUE(loaded.load(element));
    ASSERT_EQ(loaded.getNumFiles(), 2);
    EXPECT_EQ(loaded.getFile(0)->getPath(), "/a/one.wav");
    EXPECT_EQ(loaded.getFile(1)->getPath(), "/a/two.wav");
    EXPECT_EQ(loaded.getFolder(), (library / "Takes").getFullPathName());
    EXPECT_FALSE(loaded.getAutoPath());
    EXPECT_EQ(loaded.getThumbnailHeight(), 64);
}

TEST(AudioPool, AutoPathReadsTrueAndOneAndFalseAndZeroElseDefaultsToTrue)
{
    // "yes" is neither of the accepted spellings and so falls back to true, just like a missing
    // element.
    const std::pair<const char*, bool> cases[] = {
        {"<AudioPool><AutoPath>yes</AutoPath></AudioPool>", true},
        {"<AudioPool><AutoPath>0</AutoPath></AudioPool>", false},
        {"<AudioPool><AutoPath>false</AutoPath></AudioPool>", false},
        {"<AudioPool><AutoPath>1</AutoPath></AudioPool>", true},
        {"<AudioPool/>", true},
    };

    for (auto& [text, expected] : cases)
    {
        SCOPED_TRACE(text);
        AudioPool pool;
        // Starting from the opposite value exposes a load that leaves the flag untouched. For the
        // empty pool element, the load itself has to turn false into true.
        pool.setAutoPath(!expected);
        ASSERT_TRUE(pool.load(*juce::parseXML(text)));
        EXPECT_EQ(pool.getAutoPath(), expected);
    }
}

TEST(AudioPool, IndexesOutsideTheListGiveNull)
{
    AudioPool pool;
    pool.addFile(std::make_unique<AudioFile>(pool, "/a.wav"));

    // With one file, 0 is the only valid index; -1 lies just below the range and 1, the size, just
    // above it.
    EXPECT_EQ(pool.getFile(-1), nullptr);
    EXPECT_EQ(pool.getFile(1), nullptr);
    EXPECT_NE(pool.getFile(0), nullptr);
    EXPECT_TRUE(pool.containsFile(pool.getFile(0)));
}

TEST(AudioPool, AddingNullThrowsAndRemovingBroadcastsOnlyWhenSomethingWent)
{
    AudioPool pool;
    pooltest::BroadcastCounter counter(pool);

    // The exception has to come before any change: the list stays empty and no listener is told.
    EXPECT_THROW(pool.addFile(nullptr), boost::bad_pointer);
    EXPECT_EQ(pool.getNumFiles(), 0);
    EXPECT_EQ(counter.count, 0);

    pool.addFile(std::make_unique<AudioFile>(pool, "/a.wav"));
    auto* file = pool.getFile(0);
    // Removing null is allowed and does nothing, so the count stays at the 1 that came from the
    // add.
    pool.removeFile(nullptr);
    EXPECT_EQ(counter.count, 1);

    // The pool owns the file, so the pointer is not used again after this call.
    pool.removeFile(file);
    EXPECT_EQ(pool.getNumFiles(), 0);
    EXPECT_EQ(counter.count, 2);
}

TEST(AudioPool, SwitchingRecordingOnTwiceNotifiesOnceAndOffWhenOffNotifiesNothing)
{
    pooltest::TempFolder folder;
    AudioPool pool;
    pool.setFolder(folder.get().getFullPathName());
    ScriptedPrompts prompts;
    // Attached after setFolder, so the counts below come from the recording switch alone: one for
    // on, one for off. The folder is already set and writable, which is why no question is asked.
    pooltest::BroadcastCounter counter(pool);

    audio::setRecording(true, pool, prompts);
    audio::setRecording(true, pool, prompts);
    EXPECT_TRUE(pool.isRecording());
    EXPECT_EQ(counter.count, 1);

    audio::setRecording(false, pool, prompts);
    audio::setRecording(false, pool, prompts);
    EXPECT_FALSE(pool.isRecording());
    EXPECT_EQ(counter.count, 2);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST(AudioPool, ArmingWithoutAFolderAsksAndArmsOnceAWritableFolderIsPicked)
{
    pooltest::TempFolder folder;
    AudioPool pool({{}, folder.get()});
    ScriptedPrompts prompts;

    audio::setRecording(true, pool, prompts);
    EXPECT_FALSE(pool.isRecording());
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0], "Please select a location into which the audio files will be saved");

    prompts.answer = folder.get();
    // The choice, the storing of the folder and the arming all happen inside this call, so the
    // results can be checked straight away.
    prompts.dismiss();

    EXPECT_EQ(prompts.titles[0], "Pick Audio Pool folder");
    EXPECT_EQ(prompts.starts[0], folder.get()); // the home folder, nothing better being known
    EXPECT_TRUE(pool.isRecording());
    EXPECT_EQ(pool.getFolder(), folder.get().getFullPathName());
    EXPECT_FALSE(pool.getAutoPath());
}

TEST(AudioPool, ACancelledChoiceOrOneThatIsNoWritableDirectoryChangesNothing)
{
    pooltest::TempFolder folder;
    AudioPool pool;
    ScriptedPrompts prompts;

    // No answer has been set yet, which stands for a cancelled dialog.
    EXPECT_FALSE(pool.chooseFolder(prompts));

    const auto plainFile = folder / "file.txt";
    plainFile.replaceWithText("x");
    // This path exists but is a plain file, so testing for existence alone would not be enough to
    // refuse it.
    prompts.answer = plainFile;
    EXPECT_FALSE(pool.chooseFolder(prompts));
    // An empty folder and automatic path are a new pool's state, so neither refused choice has
    // left a trace.
    EXPECT_TRUE(pool.getFolder().isEmpty());
    EXPECT_TRUE(pool.getAutoPath());
}

TEST(AudioPool, ADocumentFolderIsUsedOnlyInTheLibraryOrWhereTheUserPicked)
{
    pooltest::TempFolder library, elsewhere;
    const auto inLibrary = (library / "Recordings").getFullPathName();
    const auto outside = (elsewhere / "Recordings").getFullPathName();
    // Begins with the library's own path and then climbs out of it, so it must be judged by where
    // it leads and not by its first characters.
    const auto escaping = library.get().getFullPathName() + "/../../etc/cron.d";

    struct Case
    {
        juce::String path;
        bool used;
    };

    const Case cases[] = {{inLibrary, true}, {outside, false}, {escaping, false}, {"relative/folder", false}};

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        AudioPool pool({library.get(), {}});
        juce::XmlElement element("AudioPool");
        element.createNewChildElement("Path")->addTextElement(c.path);

        // The load succeeds even when the folder is turned down, because the rest of the document
        // is still usable.
        ASSERT_TRUE(pool.load(element));
        EXPECT_EQ(pool.getFolder(), c.used ? c.path : juce::String());
        // The path ends up in exactly one of two places: an accepted one becomes the folder and
        // leaves the proposal empty, a refused one becomes the proposal and leaves the folder
        // empty.
        EXPECT_EQ(pool.getProposedFolder(), c.used ? juce::String() : c.path);

        juce::XmlElement saved("AudioPool");
        pool.save(saved);
        EXPECT_EQ(saved.getChildByName("Path")->getAllSubText(), c.path); // the document keeps its choice
    }
}

TEST(AudioPool, AnUnconfirmedDocumentFolderIsOfferedWhenArmingAndUsedOnceTheUserPicksIt)
{
    pooltest::TempFolder elsewhere;
    AudioPool pool;
    juce::XmlElement element("AudioPool");
    element.createNewChildElement("Path")->addTextElement(elsewhere.get().getFullPathName());
    // This pool has no library, so the path from the document becomes a proposal and the arming
    // below still has to ask.
    pool.load(element);

    ScriptedPrompts prompts;
    audio::setRecording(true, pool, prompts);
    EXPECT_FALSE(pool.isRecording());

    prompts.answer = elsewhere.get();
    prompts.dismiss();
    // The proposal decides where the dialog opens, so the user confirms the document's folder by
    // picking it there.
    EXPECT_EQ(prompts.starts[0], elsewhere.get());
    EXPECT_TRUE(pool.isRecording());

    // Picked once, the same folder is trusted when a document names it again.
    EXPECT_TRUE(pool.isTrustedFolder(elsewhere.get().getFullPathName()));
}

TEST(AudioPool, LoadingDisarmsRecordingAndSetDefaultKeepsTheFiles)
{
    pooltest::TempFolder folder;
    AudioPool pool;
    pool.setFolder(folder.get().getFullPathName());
    // Sets the flag directly. Going through audio::setRecording would need prompts and could ask
    // for a folder.
    pool.setRecordingFlag(true);
    pool.addFile(std::make_unique<AudioFile>(pool, "/a.wav"));

    // Resets the settings and disarms, but the list is not a setting: only clear() empties it.
    pool.setDefault();
    EXPECT_FALSE(pool.isRecording());
    EXPECT_EQ(pool.getNumFiles(), 1);
    EXPECT_TRUE(pool.getFolder().isEmpty());

    // Armed again, because setDefault() has just disarmed the pool and the check after the load
    // would otherwise prove nothing.
    pool.setRecordingFlag(true);
    pool.clear();
    pool.load(*juce::parseXML("<AudioPool/>"));
    EXPECT_FALSE(pool.isRecording());
    EXPECT_EQ(pool.getNumFiles(), 0);
}
