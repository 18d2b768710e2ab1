/*
 * Checks a library tree of folders and fragments that is built anew for each test over an empty
 * temporary folder. Folder 0 of the tree holds the built-in items and folder 1 the files of the
 * temporary folder, so a test that adds or deletes files calls refresh() before it looks at the
 * list. Items are found by walking the tree, by address, by key or by typed text, and are often
 * compared by pointer, so their identity is part of what is checked. The instantiating tests then
 * carry a found item into the rig's patch and selection, with messages gathered in alerts.
 */
#include "library/LibraryRig.h"
#include "support/TempFolder.h"

#include "foundation/settings/Shortcuts.h"
#include "library/FragmentImport.h"
#include "library/Library.h"
#include "library/LibraryAddress.h"
#include "library/LibraryItems.h"
#include "library/QuickMatches.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace librarytest;

namespace
{

// Walks depth first: a folder's own fragments come before those of its subfolders. The visitor
// gets a reference to the item in the tree, so its address can be kept and compared later.
void forEachFragment(library::LibFolder& folder, const std::function<void(library::LibFragment&)>& visit)
{
    for (int i = 0; i < folder.getNumFragments(); ++i)
        visit(*folder.getFragment(i));
    for (int i = 0; i < folder.getNumFolders(); ++i)
        forEachFragment(*folder.getFolder(i), visit);
}

juce::StringArray namesOfFolders(const library::LibFolder& folder)
{
    juce::StringArray names;
    for (int i = 0; i < folder.getNumFolders(); ++i)
        names.add(folder.getFolder(i)->getName());
    return names;
}

juce::StringArray namesOfFragments(const library::LibFolder& folder)
{
    juce::StringArray names;
    for (int i = 0; i < folder.getNumFragments(); ++i)
        names.add(folder.getFragment(i)->getName());
    return names;
}

// Both arguments go into the document unescaped, so they must already be valid XML text. The graph
// area of 140 by 60 differs from the 100 by 30 reported for a file that cannot be parsed, which
// lets a test tell the two apart.
juce::String fragmentText(const juce::String& info, const juce::String& body = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Fragment><Version>1</Version><Info>" + info +
           "</Info><GraphArea><X>0</X><Y>0</Y><Width>140</Width><Height>60</Height></GraphArea>" + body +
           "</Fragment>";
}

class LibraryTest : public ::testing::Test, public LibraryRig
{
protected:
    // The members are initialised before this body runs, so the temporary folder already has its
    // path here. Destruction goes the other way round: the library is gone before its folder is
    // removed.
    LibraryTest()
    {
        fragments.createDirectory();
        library = library::createLibrary(fragments.getFullPathName());
    }

    // These two rely on the order of the top folders, which the first test pins by name.
    library::LibFolder& builtIn() { return *library->getFolder(0); }
    library::LibFolder& external() { return *library->getFolder(1); }

    library::LibFolder* folderNamed(library::LibFolder& parent, const juce::String& name)
    {
        for (int i = 0; i < parent.getNumFolders(); ++i)
            if (parent.getFolder(i)->getName() == name)
                return parent.getFolder(i);
        return nullptr;
    }

    // Goes through all built-in items and keeps the last match, or gives null when the type is not
    // listed. One answer is enough because another test checks that no type is listed twice.
    library::LibFragment* type(int moduleType)
    {
        library::LibFragment* found = nullptr;
        forEachFragment(builtIn(),
                        [&](library::LibFragment& fragment)
                        {
                            if (auto* monolith = dynamic_cast<library::Monolith*>(&fragment);
                                monolith != nullptr && monolith->getType() == moduleType)
                                found = monolith;
                        });
        return found;
    }

    // Parent 0 stands for the top level of the patch. Without a handler the rig's own one performs
    // the action; a test passes another to see what happens when the action is refused.
    module::InsertResult instantiate(const library::LibFragment* fragment, int parentId = 0,
                                     ActionHandler* handler = nullptr)
    {
        return library::instantiateFragment(fragment, {}, *patch, lanes, playlist, parentId,
                                            handler != nullptr ? *handler : actions, *selection, *cables,
                                            [this](const juce::String& message) { alerts.add(message); });
    }

    // Declared before the two members that depend on it: fragments takes its path from home, and
    // the library is created from fragments.
    testsupport::TempFolder home;
    juce::File fragments = home.get().getChildFile("Fragments");
    std::unique_ptr<library::Library> library;
    juce::StringArray alerts;
};

/** Refuses every action, as a core that cannot make the module would. */
struct RefusingActions : ActionHandler
{
    // Returns false without performing the action, so the patch stays as it was and the caller has
    // to report the failure.
    bool performAction(std::shared_ptr<AbstractAction>, bool) override { return false; }
    void addToHistory(std::shared_ptr<AbstractAction>, bool) override {}
};

} // namespace

TEST_F(LibraryTest, BuiltInComesFirstWithItsCategoriesInNameOrder)
{
    EXPECT_EQ(library->getName(), "Library");
    EXPECT_EQ(namesOfFolders(*library), juce::StringArray("Built-in", "External"));
    EXPECT_EQ(namesOfFolders(builtIn()),
              juce::StringArray({"Arrangement",    "Auxilliary",  "Bitwise Operations",
                                 "Coercion",       "Comparisons", "Component",
                                 "Composite Data", "Constant",    "Data Process",
                                 "Data Source",    "Debugging",   "Graph Adornments",
                                 "Input",          "Logic",       "Macro",
                                 "Mapping",        "Maths",       "MIDI Process",
                                 "MIDI Source",    "Output",      "Script",
                                 "Switch",         "Tuning",      "Variables"}));

    auto* process = folderNamed(builtIn(), "MIDI Process");
    ASSERT_NE(process, nullptr);
    EXPECT_GE(process->getNumFragments(), 25);
    EXPECT_EQ(namesOfFragments(*process)[0], "arpeggiator") << "types sorted by name, case ignored";
}

TEST_F(LibraryTest, TheBuiltInMacroTransposeIsListedAmongTheMidiProcessTypes)
{
    auto* process = folderNamed(builtIn(), "MIDI Process");
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->getNumFragments(), 26);
    EXPECT_EQ(process->getNumFolders(), 0) << "the macro's folder is the category itself";

    const auto names = namesOfFragments(*process);
    // Comparing the two positions, rather than naming a fixed index, keeps the check valid when
    // types are added elsewhere in the category.
    EXPECT_EQ(names.indexOf("transpose"), names.indexOf("toggle") + 1) << "sorted among the types";
    auto* transpose = dynamic_cast<library::BuiltInMacro*>(process->getFragment(names.indexOf("transpose")));
    ASSERT_NE(transpose, nullptr);
    EXPECT_EQ(transpose->getDescription(), "Moves every note by the number of semitones at its right inlet.");
    EXPECT_EQ(transpose->getGraphSize(), (operators::ModuleSize{100, 30}));
    EXPECT_FALSE(transpose->hasPanel());
    EXPECT_FALSE(transpose->hasCommand());
    EXPECT_TRUE(transpose->canCreateIn(0));

    // The space in the category name becomes %20 in the address, and the lookup has to undo this
    // to arrive at the very same object.
    const auto url = library::makeUrl(*library, *transpose);
    EXPECT_EQ(url, "lib://Library/Built-in/MIDI%20Process/transpose");
    EXPECT_EQ(library::findFragment(*library, url), transpose);
}

TEST_F(LibraryTest, EveryOfferedTypeIsListedOnceAndTheHiddenOnesNever)
{
    // A multiset keeps duplicates, and a set drops them. Equal sizes of 308 therefore mean that no
    // type occurs twice: one type listed twice and another left out would still give 308 in the
    // first count, but 307 in the second.
    std::multiset<int> types;
    forEachFragment(builtIn(),
                    [&](library::LibFragment& fragment)
                    {
                        if (auto* monolith = dynamic_cast<library::Monolith*>(&fragment))
                            types.insert(monolith->getType());
                    });

    EXPECT_EQ(types.size(), 308u);
    EXPECT_EQ(std::set<int>(types.begin(), types.end()).size(), 308u);
    for (int hidden : {0, 46, 242, 243, 295})
        EXPECT_EQ(types.count(hidden), 0u) << hidden;
}

TEST_F(LibraryTest, ModuleTypesAnswerTheirCommandsPanelsAndPlaces)
{
    // An empty command means that the type has none, and a panel width of 0 means that it has no
    // panel. The expected answers of hasCommand() and hasPanel() are derived from these two
    // values.
    struct Case
    {
        int type;
        const char* command;
        operators::ModuleSize panel;
    };

    for (auto c : {Case{14, "modules--add-macro", {200, 100}}, Case{160, "modules--add-slider", {200, 30}},
                   Case{1, "modules--add-mono-seq", {0, 0}}, Case{22, "", {0, 0}}})
    {
        // Adds the type number to each failure message below, since all cases share the same
        // lines.
        SCOPED_TRACE(c.type);
        auto* fragment = type(c.type);
        ASSERT_NE(fragment, nullptr);
        EXPECT_EQ(fragment->getCommandId(), c.command);
        EXPECT_EQ(fragment->hasCommand(), juce::String(c.command).isNotEmpty());
        EXPECT_EQ(fragment->hasPanel(), c.panel.width > 0);
        EXPECT_EQ(fragment->getPanelSize(), c.panel);
        EXPECT_FALSE(fragment->canShowDirectory());
    }

    // The answer depends on the parent id alone: 0 is refused and 3 accepted, although this test
    // puts no module 3 into the patch.
    EXPECT_FALSE(type(15)->canCreateIn(0)) << "a data inlet needs a macro";
    EXPECT_TRUE(type(15)->canCreateIn(3));
}

TEST_F(LibraryTest, TheUsersFolderListsFoldersByPathAndFragmentsByNameWithLetterCase)
{
    // The extension is cut from folder names as well, so this one is listed as "Drums".
    fragments.getChildFile("Drums.old").createDirectory();
    fragments.getChildFile("Arp.frag").replaceWithText(fragmentText("arpeggio"));
    fragments.getChildFile("Zeta.frag").replaceWithText(fragmentText("z"));
    fragments.getChildFile("alpha.frag").replaceWithText(fragmentText("a"));
    // A file that is not a document is still listed by its name, but answers with an empty
    // description and the default size.
    fragments.getChildFile("x.frag").replaceWithText("not a document");
    fragments.getChildFile("notes.txt").replaceWithText("ignored");

    external().refresh();
    EXPECT_EQ(namesOfFolders(external()), juce::StringArray("Drums"));
    // Capitals sort before small letters here, so "Zeta" precedes "alpha", unlike in the built-in
    // categories. The text file is left out because of its extension.
    EXPECT_EQ(namesOfFragments(external()), juce::StringArray("Arp", "Zeta", "alpha", "x"));

    auto* x = external().getFragment(3);
    EXPECT_EQ(x->getDescription(), "");
    EXPECT_EQ(x->getGraphSize(), (operators::ModuleSize{100, 30}));
    EXPECT_FALSE(x->hasPanel());
    EXPECT_TRUE(x->canShowDirectory());
    EXPECT_TRUE(x->isExternal());

    auto* arp = external().getFragment(0);
    EXPECT_EQ(arp->getDescription(), "arpeggio");
    EXPECT_EQ(arp->getGraphSize(), (operators::ModuleSize{140, 60}));

    fragments.getChildFile("Zeta.frag").deleteFile();
    external().refresh();
    EXPECT_EQ(namesOfFragments(external()), juce::StringArray("Arp", "alpha", "x"));
    // A refresh must reuse the objects of files that are still there, since others may hold
    // pointers to them across it.
    EXPECT_EQ(external().getFragment(0), arp) << "items that stay keep their identity";
}

TEST_F(LibraryTest, AFragmentFileIsReadAgainOnlyWhenItsTimeChanges)
{
    auto file = fragments.getChildFile("Arp.frag");
    file.replaceWithText(fragmentText("first"));
    // The times are set by hand because two writes in quick succession could otherwise get the
    // same time stamp, and the second would then go unnoticed.
    file.setLastModificationTime(juce::Time(1000000));
    external().refresh();

    auto* arp = dynamic_cast<library::ExternalFragment*>(external().getFragment(0));
    ASSERT_NE(arp, nullptr);
    EXPECT_EQ(arp->getDescription(), "first");
    // Three different getters are answered from one read of the file, so the count stays at 1.
    arp->getGraphSize();
    arp->hasPanel();
    EXPECT_EQ(arp->getNumReads(), 1);

    file.replaceWithText(fragmentText("second"));
    file.setLastModificationTime(juce::Time(2000000));
    // No refresh comes before this: the getter itself compares the file's time and reads the file
    // again when it has changed.
    EXPECT_EQ(arp->getDescription(), "second");
    EXPECT_EQ(arp->getNumReads(), 2);

    // The time changes here too, but there is nothing to parse, and the earlier description must
    // survive that.
    file.replaceWithText("");
    file.setLastModificationTime(juce::Time(3000000));
    EXPECT_EQ(arp->getDescription(), "second") << "an emptied file keeps what was read before";
}

TEST_F(LibraryTest, AFragmentFileAboveTheProgramsSixteenMebibyteCapIsListedButNeverRead)
{
    struct SizeCase
    {
        const char* name;
        juce::int64 padding; // bytes added after the document
        bool read;
    };
    const juce::int64 cap = module::maxFragmentBytes;
    // The padding is added to the document's own length, so "Over" exceeds the cap by just that
    // length and "Far" by a whole cap more.
    const SizeCase cases[] = {{"Small", 0, true}, {"Over", cap, false}, {"Far", 2 * cap, false}};
    for (const auto& c : cases)
    {
        auto file = fragments.getChildFile(juce::String(c.name) + ".frag");
        file.replaceWithText(fragmentText(c.name));
        // Growing the file appends zero bytes and leaves the document at its start intact, so only
        // the size can explain an empty description.
        if (c.padding > 0)
            std::filesystem::resize_file(file.getFullPathName().toStdString(),
                                         (std::uintmax_t)(file.getSize() + c.padding));
        EXPECT_EQ(module::isFragmentFileTooLarge(file), !c.read) << c.name;
    }
    external().refresh();
    ASSERT_EQ(namesOfFragments(external()), juce::StringArray("Far", "Over", "Small"));
    for (int i = 0; i < 3; ++i)
    {
        auto* fragment = dynamic_cast<library::ExternalFragment*>(external().getFragment(i));
        ASSERT_NE(fragment, nullptr);
        // The list is sorted by name while the table runs from small to large, which is exactly
        // the reverse: index 0 is "Far", found at cases[2].
        const auto& c = cases[2 - i];
        EXPECT_EQ(fragment->getDescription(), c.read ? juce::String(c.name) : juce::String()) << c.name;
    }
}

TEST_F(LibraryTest, AddressesLeadBackToTheirItems)
{
    EXPECT_EQ(library::makeUrl(*library, *type(21)), "lib://Library/Built-in/Maths/add");
    EXPECT_EQ(library::makeUrl(*library, *type(1)),
              "lib://Library/Built-in/MIDI%20Source/mono%20step%20sequencer");

    // Every item must survive the round trip from object to address and back to the same object.
    // This would fail if two items shared an address, as one of them would then lead to the other.
    int visited = 0;
    forEachFragment(
        *library,
        [&](library::LibFragment& fragment)
        {
            ++visited;
            EXPECT_EQ(library::findFragment(*library, library::makeUrl(*library, fragment)), &fragment)
                << library::makeUrl(*library, fragment);
        });
    EXPECT_GE(visited, 308);

    // None of these names a fragment: a folder, another root, empty names after a final slash, an
    // unknown name and a wrong scheme. Each must give null rather than the nearest item.
    for (auto url :
         {"lib://Library/Built-in/Maths", "lib://Other/x", "lib://Library/", "lib://Library/Built-in/Maths/",
          "lib://Library/Built-in/Maths/missing", "http://Library/Built-in/Maths/add"})
        EXPECT_EQ(library::findFragment(*library, url), nullptr) << url;
}

TEST_F(LibraryTest, ASlashInANameIsEscaped)
{
    // The file name holds the three characters %2F literally. The address escapes the percent sign
    // to %25, giving %252F; left as it is, %2F would be decoded to a slash and split the name into
    // two parts.
    fragments.getChildFile("in%2Fout.frag").replaceWithText(fragmentText("x"));
    external().refresh();

    auto* fragment = external().getFragment(0);
    ASSERT_EQ(fragment->getName(), "in%2Fout");
    const auto url = library::makeUrl(*library, *fragment);
    EXPECT_EQ(url, "lib://Library/External/in%252Fout");
    EXPECT_EQ(library::findFragment(*library, url), fragment);
}

TEST_F(LibraryTest, TheKeyOfAnAddCommandFindsItsModuleType)
{
    keyboard::Shortcuts shortcuts;
    const int group = shortcuts.addGroup("Modules");
    const juce::KeyPress key('m', juce::ModifierKeys::altModifier, 0);
    // The lookup goes from the key to this command id, and from there to the module type that
    // answers the same id. The name given to the command plays no part in it.
    shortcuts.addCommand("modules--add-macro", "Add macro", {key}, group, 1);

    auto* found = library::findFragmentForKey(shortcuts, key, *library);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getName(), "macro");
    // A key that is bound to no command finds nothing.
    EXPECT_EQ(library::findFragmentForKey(shortcuts, juce::KeyPress('q'), *library), nullptr);
}

TEST_F(LibraryTest, InstantiatingPutsTheItemIntoThePatchOrSaysWhyNot)
{
    // A place that is not allowed and a missing item fail quietly: no alert is raised and the
    // patch stays empty.
    EXPECT_FALSE(instantiate(type(15)).inserted) << "a data inlet at the top level";
    EXPECT_FALSE(instantiate(nullptr).inserted);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(numOperators(), 0);

    const auto made = instantiate(type(21));
    ASSERT_TRUE(made.inserted);
    ASSERT_EQ(selection->getSelectionSubject().size(), 1u);
    // The new module is the only one selected afterwards, which is how its id is found here.
    const int id = selection->getSelectionSubject().front();
    EXPECT_EQ(made.graphArea, patch->findOperator(id)->getGraphBounds()->getBounds());
    EXPECT_EQ(made.graphArea.getPosition(), juce::Point<int>(10, 10));

    RefusingActions refusing;
    // Here the item and the place are fine but the action is refused, and this is the case that
    // tells the user. The count stays at 1, from the module made before.
    EXPECT_FALSE(instantiate(type(21), 0, &refusing).inserted);
    EXPECT_EQ(alerts, juce::StringArray("Module cannot be created."));
    EXPECT_EQ(numOperators(), 1);
}

TEST_F(LibraryTest, AUsersFragmentIsImportedWhileItsFileExists)
{
    auto file = fragments.getChildFile("One.frag");
    file.replaceWithText(fragmentText("one", "<Module Id=\"9\" Type=\"21\"/>"));
    external().refresh();
    auto* fragment = external().getFragment(0);

    EXPECT_TRUE(instantiate(fragment).inserted);
    EXPECT_EQ(numOperators(), 1);

    // The folder is not refreshed after this, so the item outlives its file and instantiating has
    // to cope with the file being gone.
    file.deleteFile();
    EXPECT_FALSE(instantiate(fragment).inserted);
    EXPECT_TRUE(alerts.isEmpty()) << "a vanished file is no error";
    EXPECT_EQ(numOperators(), 1);
}

TEST_F(LibraryTest, QuickAddListsWholeNamesThenWholeWordsThenTheRest)
{
    fragments.getChildFile("add.frag").replaceWithText(fragmentText("mine"));
    external().refresh();

    std::vector<const library::LibFragment*> candidates;
    forEachFragment(*library,
                    [&](library::LibFragment& fragment)
                    {
                        // Types that need a macro around them are left out, as they could not be
                        // created at the top level.
                        if (fragment.canCreateIn(0))
                            candidates.push_back(&fragment);
                    });

    const auto names = [&](const juce::String& text)
    {
        juce::StringArray result;
        // Marks the user's own fragments, as their names alone can equal those of built-in types.
        for (auto* match : library::findQuickMatches(candidates, text))
            result.add(match->getName() + (match->isExternal() ? " (mine)" : ""));
        return result;
    };

    // The first five contain "note" as a word of its own, the other five only as part of a longer
    // word. Each group is in name order.
    EXPECT_EQ(names("note"), juce::StringArray({"couple note", "give note id", "note priority", "pack note",
                                                "uncouple note", "distinguish notes", "pack noteoff",
                                                "pack noteon", "unpack noteoff", "unpack noteon"}));
    // The text may match in the middle of a word, as in "branch" and "transpose". No name has it
    // as a whole word, so all five form one group.
    EXPECT_EQ(names("ran"),
              juce::StringArray({"data branch", "MIDI branch", "random", "random list", "transpose"}));
    EXPECT_EQ(names("add"), juce::StringArray("add", "add (mine)")) << "the user's fragment comes last";
    EXPECT_EQ(names("ADD"), names("add"));
    // Empty text filters nothing out, so all candidates are listed.
    EXPECT_EQ(names("").size(), (int)candidates.size());
    EXPECT_TRUE(names("nothing like it").isEmpty());
}
