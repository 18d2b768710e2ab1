/*
 * Tests the view of the audio pool: its rows with waveforms, export, deletion, zoom, property
 * sheet and tool bar. Tests write small WAV files into a temporary folder, add them to the rig's
 * pool and act on a view built over it. Dialogs, questions and the trash go through the rig's
 * desktop object and prompts through a local class, so answers are queued before an action and the
 * recorded calls checked after it. Waveforms are read while the message loop runs, so tests that
 * need one wait with loop.runUntil.
 */
#include "ViewsRig.h"

#include "timing/pools/AudioFile.h"
#include "timing/pools/AudioPool.h"
#include "timing/pools/RecordingPrompts.h"
#include "ui/browsers/views/AudioFileProperties.h"
#include "ui/browsers/views/AudioPoolToolBar.h"
#include "ui/browsers/views/AudioPoolUi.h"
#include "ui/browsers/views/AudioThumbnailFile.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/properties/ButtonProperty.h"

#include <gtest/gtest.h>

using namespace audio;

namespace
{
// Records messages instead of showing them and never calls the callback passed along. The folder
// question returns the stored answer, which is empty unless a test sets it, as if the user had
// cancelled.
class Prompts : public RecordingPrompts
{
public:
    void showMessage(const juce::String& message, std::function<void()>) override { messages.add(message); }
    std::optional<juce::File> chooseDirectory(const juce::String&, const juce::File&) override
    {
        return answer;
    }

    juce::StringArray messages;
    std::optional<juce::File> answer;
};

// Writes a mono 16-bit sine wave at half of full level. A failed ASSERT leaves only this function,
// so the calling test carries on.
void writeWav(const juce::File& file, int samples, double rate = 44100.0)
{
    juce::WavAudioFormat wav;
    auto out = file.createOutputStream();
    ASSERT_NE(out, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(out.get(), rate, 1, 16, {}, 0));
    ASSERT_NE(writer, nullptr);
    // From here the writer owns the stream and deletes it. Releasing it before the null check
    // would leak it whenever no writer could be made. The file is complete once the writer is
    // destroyed at the end of the function.
    out.release();
    juce::AudioBuffer<float> buffer(1, samples);
    for (int i = 0; i < samples; ++i)
        buffer.setSample(0, i, std::sin(i * 0.01f) * 0.5f);
    writer->writeFromAudioSampleBuffer(buffer, 0, samples);
}

class AudioPoolUiTest : public viewstest::SidebarRig
{
protected:
    void SetUp() override
    {
        SidebarRig::SetUp();
        if (IsSkipped())
            return;
        makeView();
    }

    void TearDown() override { view.reset(); }

    void makeView()
    {
        // The new view is built before the assignment destroys an old one, so tests that make a
        // view again reset the first one beforehand.
        view = std::make_unique<AudioPoolUi>(pool, AudioPoolUi::Services{editor, uiState, controller, sources,
                                                                         desktop, prompts,
                                                                         [this] { ++settingsOpened; }});
        view->setBounds(0, 0, 300, 600);
    }

    // The pool owns the file, and the reference is valid only while it stays in the pool. The file
    // need not exist on disk, which is how tests get a missing one.
    AudioFile& add(const juce::File& file)
    {
        pool.addFile(std::make_unique<AudioFile>(pool, file.getFullPathName()));
        return *pool.getFile(pool.getNumFiles() - 1);
    }

    AudioFile& addWav(const juce::String& name, int samples = 44100)
    {
        const auto file = temp / name;
        writeWav(file, samples);
        return add(file);
    }

    void select(std::initializer_list<int> rows)
    {
        juce::SparseSet<int> set;
        // The end of a range is exclusive, so {r, r + 1} is the single row r.
        for (auto r : rows)
            set.addRange({r, r + 1});
        view->getList().setSelectedRows(set, juce::sendNotification);
    }

    // Calls the row painter directly on a transparent image, so colours can be checked without a
    // window.
    juce::Image paintRow(int row, int width = 200, int height = 40)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        juce::Graphics g(image);
        view->paintListBoxItem(row, g, width, height, false);
        return image;
    }

    testsupport::TempFolder outside{"tav-outside"};
    AudioPool& pool = audioPool;
    std::shared_ptr<Prompts> prompts = std::make_shared<Prompts>();
    int settingsOpened = 0;
    std::unique_ptr<AudioPoolUi> view;
};
} // namespace

TEST_F(AudioPoolUiTest, AMissingFileIsGreyAndLeftOutOfExportAndDrag)
{
    add(temp / "gone.wav");
    addWav("here.wav");

    EXPECT_EQ(view->getThumbnail(pool.getFile(0)), nullptr);
    EXPECT_NE(view->getThumbnail(pool.getFile(1)), nullptr);
    // A row without audio is drawn in grey and one with audio in its normal colour, each sampled
    // at a point that the drawing covers.
    EXPECT_EQ(paintRow(0).getPixelAt(150, 30), juce::Colour(0xff8f989c));
    EXPECT_EQ(paintRow(1).getPixelAt(150, 2), juce::Colour(0xff038bd5));

    juce::SparseSet<int> both;
    // The range covers rows 0 and 1, but only the existing file reaches the drag description.
    both.addRange({0, 2});
    const auto description = view->getDragSourceDescription(both);
    ASSERT_EQ(description.size(), 1);
    EXPECT_EQ(description[0].toString(), (temp / "here.wav").getFullPathName());

    select({0});
    view->exportSelectedFile();
    // With just the missing file selected, the export ends before it opens a save dialog.
    EXPECT_TRUE(desktop.titles.isEmpty());
}

TEST_F(AudioPoolUiTest, TwoRowsShowNoSheetAndExportTakesTheLastSelected)
{
    addWav("first.wav");
    addWav("second.wav");
    // Connects the view's selection to the property controller, so that getProvider() shows what
    // the sheet would be filled from.
    controller.setSource(&view->getPropertiesSource());

    select({1});
    ASSERT_NE(controller.getProvider(), nullptr);
    EXPECT_EQ(controller.getProvider()->getPropertiesTitle(), "Audio File");

    // The last argument keeps row 1 selected, so two rows are now chosen and no sheet is offered.
    // Row 0 is the latest choice, which is why the export below suggests first.wav.
    view->getList().selectRow(0, false, false);
    EXPECT_EQ(controller.getProvider(), nullptr);
    controller.setSource(nullptr);

    // The extension follows the source file: "copy.txt" is saved as copy.wav. Equal sizes show
    // that the audio was copied.
    desktop.answers.push_back({outside / "copy.txt"});
    view->exportSelectedFile();
    EXPECT_EQ(desktop.titles, juce::StringArray("Save audio file"));
    EXPECT_EQ(desktop.initials[0].getFileName(), "first.wav");
    EXPECT_EQ(desktop.patternsAsked[0], "*.wav");
    EXPECT_EQ((outside / "copy.wav").getSize(), (temp / "first.wav").getSize());
    EXPECT_TRUE(desktop.questions.isEmpty());

    // The extension put on names another existing file, which the dialog did not ask about.
    ASSERT_TRUE((outside / "other.wav").replaceWithText("keep me"));
    desktop.answers.push_back({outside / "other"});
    // Declines the question about replacing other.wav, whose text must then be unchanged.
    desktop.yes = false;
    view->exportSelectedFile();
    EXPECT_EQ(desktop.questions.size(), 1);
    EXPECT_EQ((outside / "other.wav").loadFileAsString(), "keep me");
}

TEST_F(AudioPoolUiTest, AFailedExportSaysSo)
{
    addWav("take.wav");
    select({0});
    // The parent folder does not exist, so writing the copy has to fail.
    desktop.answers.push_back({(outside / "missing folder").getChildFile("x.wav")});

    view->exportSelectedFile();

    EXPECT_EQ(desktop.messages, juce::StringArray("File could not be exported."));
}

TEST_F(AudioPoolUiTest, ZoomStepsTheRowHeightAndThePoolsThumbnailHeight)
{
    const struct
    {
        int from;
        const char* command;
        int to;
    } cases[] = {{390, "view--zoom-in", 400}, {30, "view--zoom-out", 20}, {100, "view--zoom-default", 40}};

    // The key is looked up from the bindings, so the test does not depend on which one is set.
    // After each press the thumbnail height in the pool and the row height in the list must agree.
    for (auto& c : cases)
    {
        view->getSlider().setValue(c.from, true);
        EXPECT_TRUE(view->keyPressed(editor.shortcuts.getKeyPress(c.command, 0))) << c.command;
        EXPECT_EQ(pool.getThumbnailHeight(), c.to) << c.command;
        EXPECT_EQ(view->getList().getRowHeight(), c.to) << c.command;
    }
}

TEST_F(AudioPoolUiTest, TheSelectionComesBackWithAViewMadeAgain)
{
    addWav("a.wav");
    addWav("b.wav");
    addWav("c.wav");
    select({0, 2});
    // The old view is gone before the new one is made, so the selection must have been kept
    // outside it.
    view.reset();

    makeView();

    EXPECT_EQ(view->getList().getSelectedRows().size(), 2);
    EXPECT_TRUE(view->getList().isRowSelected(2));
    EXPECT_EQ(view->getPropertiesSource().getFiles().size(), 2u);
}

TEST_F(AudioPoolUiTest, TheRowMenuShowsDeletesAndExports)
{
    const auto menu = view->makeRowMenu();
    std::vector<std::pair<int, juce::String>> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (!it.getItem().isSeparator)
            items.emplace_back(it.getItem().itemID, it.getItem().text);

    // The ids do not follow the display order: Delete has 3 and stands before Export with 2.
    // Separators were left out above.
    EXPECT_EQ(items, (std::vector<std::pair<int, juce::String>>{
                         {1, "Show Directory"}, {3, "Delete"}, {2, "Export..."}}));
}

TEST_F(AudioPoolUiTest, AWaveformIsWrittenBesideItsAudioOnceFullyReadAndLoadedFromThereLater)
{
    auto& file = addWav("take.wav", 44100);
    const juce::File thumb(file.getThumbnailPath());

    // The file appears only when the whole waveform has been read, so its existence also marks the
    // end of the reading.
    ASSERT_TRUE(loop.runUntil([&] { return thumb.existsAsFile(); }));
    EXPECT_TRUE(thumbnailFileFits(thumb, file.getInfo()));
    const auto written = thumb.getLastModificationTime();

    view.reset();
    makeView();
    // The condition is never true, so this just runs the loop for 200 ms, in which an unwanted
    // rewrite would show as a newer modification time.
    loop.runUntil([] { return false; }, 200);

    EXPECT_EQ(thumb.getLastModificationTime(), written);
    EXPECT_TRUE(view->getThumbnail(pool.getFile(0))->isFullyLoaded());
}

TEST_F(AudioPoolUiTest, AThumbnailAnnouncingMoreThanItsAudioIsRebuiltAndNeverLoaded)
{
    const auto wav = temp / "take.wav";
    writeWav(wav, 44100);
    const auto thumb = temp / "take.thumb";
    {
        juce::FileOutputStream out(thumb);
        // A header in the layout of JUCE's saved thumbnails. It claims 1 << 31 samples at 512 per
        // point, which matches its 1 << 22 points, so it agrees with itself. The audio has 44100
        // samples, enough for only about 87 points.
        out.write("jatm", 4);
        out.writeInt(512);
        out.writeInt64(1ll << 31);
        out.writeInt64(1ll << 31);
        out.writeInt(1 << 22);
        out.writeInt(1);
        out.writeInt(44100);
        out.writeInt64(0);
        out.writeInt64(0);
    }
    // Filled in by hand, so the check can be made before the file enters the pool and the view
    // starts to rebuild the thumbnail.
    AudioFile::Info info;
    info.numChannels = 1;
    info.lengthInSamples = 44100;
    EXPECT_FALSE(thumbnailFileFits(thumb, info));

    auto& file = add(wav);

    ASSERT_TRUE(
        loop.runUntil([&] { return thumb.existsAsFile() && thumbnailFileFits(thumb, file.getInfo()); }));
}

TEST_F(AudioPoolUiTest, AFileOutsideTheTrustedFoldersGetsNoThumbnailBesideItAndIsOnlyTakenOut)
{
    const auto foreign = outside / "foreign.wav";
    writeWav(foreign, 44100);
    auto& file = add(foreign);
    // A fully read waveform is what would otherwise be written out, so the test waits for that and
    // then 100 ms longer before it looks for a file.
    ASSERT_TRUE(loop.runUntil([&] { return view->getThumbnail(&file)->isFullyLoaded(); }));
    loop.runUntil([] { return false; }, 100);
    EXPECT_FALSE(juce::File(file.getThumbnailPath()).exists());

    AudioFileProperties sheet(display, editor, file, desktop);
    sheet.showProperties();
    // The name row cannot be edited, so the sheet offers no way to rename this file.
    EXPECT_TRUE(
        dynamic_cast<TextProperty*>(display.getGroup(0)->getProperty(0))->getTextEditor().isReadOnly());
    display.clear();

    // Deleting takes the file out of the pool only: the audio stays on disk and nothing goes to
    // the trash.
    select({0});
    view->deleteSelectedFiles();

    EXPECT_EQ(pool.getNumFiles(), 0);
    EXPECT_TRUE(foreign.existsAsFile());
    EXPECT_TRUE(desktop.trashed.isEmpty());
}

TEST_F(AudioPoolUiTest, DeleteTrashesTheAudioAndItsThumbnailAndMissingAudioCountsAsTrashed)
{
    addWav("take.wav");
    add(temp / "gone.wav");
    // The content does not matter. There only has to be a thumbnail beside the audio to go with
    // it.
    ASSERT_TRUE((temp / "take.thumb").replaceWithText("x"));
    select({0, 1});

    view->deleteSelectedFiles();

    // The entry whose audio was already missing leaves the pool too, instead of being kept as a
    // failed deletion.
    EXPECT_EQ(pool.getNumFiles(), 0);
    EXPECT_EQ(desktop.trashed.size(), 2);
    EXPECT_FALSE((temp / "take.wav").exists());
    EXPECT_FALSE((temp / "take.thumb").exists());
    EXPECT_EQ(view->getNumThumbnails(), 0);
}

TEST_F(AudioPoolUiTest, TheSheetOfAMissingFileIsItsNameAndSixDashesReadOnly)
{
    auto& file = add(temp / "gone.wav");
    AudioFileProperties sheet(display, editor, file, desktop);
    sheet.showProperties();

    ASSERT_EQ(display.getNumGroups(), 1);
    auto* group = display.getGroup(0);
    ASSERT_EQ(group->getNumProperties(), 7);
    const char* labels[] = {"Name", "Format", "Channels", "Length", "Sample Rate", "Bit Depth", "File"};
    for (int i = 0; i < 7; ++i)
    {
        auto* row = dynamic_cast<TextProperty*>(group->getProperty(i));
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(row->getName(), labels[i]);
        // The name is shown without its extension, and every other row has a dash. Even the last
        // row is text here, while an existing file gets a button in that place.
        EXPECT_EQ(row->getTextEditor().getText(), i == 0 ? "gone" : "-");
        EXPECT_TRUE(row->getTextEditor().isReadOnly());
    }
}

TEST_F(AudioPoolUiTest, TheSheetShowsTheFormatAndRenamesFromItsNameRow)
{
    // The length splits into minutes and two-digit seconds: 125 = 2 * 60 + 5 gives "2m05s". Below
    // a minute only the seconds are shown.
    const struct
    {
        int seconds;
        const char* length;
    } cases[] = {{125, "2m05s"}, {45, "45s"}};

    for (auto& c : cases)
    {
        display.clear();
        const auto wav = temp / ("take" + juce::String(c.seconds) + ".wav");
        // The low rate keeps the files small: 125 seconds need 1000000 samples.
        writeWav(wav, c.seconds * 8000, 8000.0);
        auto& file = add(wav);
        AudioFileProperties sheet(display, editor, file, desktop);
        sheet.showProperties();
        auto* group = display.getGroup(0);
        auto text = [&](int i)
        { return dynamic_cast<TextProperty*>(group->getProperty(i))->getTextEditor().getText(); };

        EXPECT_EQ(text(1), "WAV file");
        EXPECT_EQ(text(2), "1");
        EXPECT_EQ(text(3), c.length);
        EXPECT_EQ(text(4), "8000 Hz");
        EXPECT_EQ(text(5), "16");
        EXPECT_NE(dynamic_cast<ButtonProperty*>(group->getProperty(6)), nullptr);
    }

    auto& file = *pool.getFile(0);
    NameController name(file);
    // The colon is dropped and the text from the dot on is cut off, so "re:named.2" becomes
    // "renamed", and the file on disk is renamed with it.
    name.setValue("re:named.2");
    EXPECT_EQ(file.getName(), "renamed");
    EXPECT_TRUE((temp / "renamed.wav").existsAsFile());

    // take45.wav belongs to the second file made above, so the rename is refused and the old name
    // stays.
    name.setValue("take45");
    EXPECT_EQ(file.getName(), "renamed");
    EXPECT_TRUE((temp / "take45.wav").existsAsFile());
}

TEST_F(AudioPoolUiTest, TheToolBarShowsTheFolderElidedWithTheWholePathAsTooltip)
{
    auto& bar = view->getToolBar();
    EXPECT_EQ(bar.getFolderLabel().getText(), "");
    EXPECT_EQ(bar.getFolderLabel().getTooltip(), "");

    // Twelve nested folders add 204 characters, far more than a view 300 pixels wide can show.
    const auto deep = temp.get().getChildFile(juce::String::repeatedString("long-folder-name/", 12));
    ASSERT_TRUE(deep.createDirectory());
    pool.setFolder(deep.getFullPathName());

    EXPECT_EQ(bar.getFolderLabel().getTooltip(), deep.getFullPathName());
    EXPECT_TRUE(bar.getFolderLabel().getText().contains("..."));
    // The text before the dots must be the beginning of the path, so the shortening never drops
    // its start.
    EXPECT_TRUE(deep.getFullPathName().startsWith(
        bar.getFolderLabel().getText().upToFirstOccurrenceOf("...", false, false)));

    pool.setFolder("/tmp");
    EXPECT_EQ(bar.getFolderLabel().getText(), "/tmp");
}

TEST_F(AudioPoolUiTest, TheRecordToggleChangesOnlyWithThePool)
{
    auto& toggle = view->getToolBar().getRecordToggle();
    auto click = [&toggle] { viewstest::click(toggle); };
    // The click needs a toggle that has been laid out, so an empty area would make the rest
    // meaningless.
    ASSERT_FALSE(toggle.getBounds().isEmpty());

    click(); // no folder: the pool asks, and nothing is armed
    EXPECT_FALSE(toggle.getToggleState());
    EXPECT_EQ(prompts->messages.size(), 1);

    pool.setFolder(temp.get().getFullPathName());
    click();
    EXPECT_TRUE(pool.isRecording());
    EXPECT_TRUE(toggle.getToggleState());

    // Changed in the pool without a click, and the toggle must follow.
    pool.setRecordingFlag(false);
    EXPECT_FALSE(toggle.getToggleState());
}

TEST_F(AudioPoolUiTest, TheSettingsButtonOpensTheRecordingSettings)
{
    // The counter is raised by the callback that makeView passes to the view.
    viewstest::click(view->getToolBar().getSettingsButton());

    EXPECT_EQ(settingsOpened, 1);
}
