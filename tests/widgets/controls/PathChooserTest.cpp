/*
 * Checks a list of search folders that can be edited through a dialog, drops, buttons and keys,
 * against real folders on disk. The fixture creates a small tree in a temporary folder and hands
 * the component a ScriptedChooser, so no native dialog opens. Tests fill the list through list()
 * or setPaths and read it back through listed() as full path names in order. A folder inside a
 * listed one is turned away whether it comes from setPaths, the dialog or a drop.
 */
#include "GuiFixture.h"

#include "foundation/settings/Shortcuts.h"
#include "support/TempFolder.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/controls/PathChooser.h"
#include "widgets/factories/ComponentFactories.h"

#include <vector>

using testsupport::TempFolder;

namespace
{
/** Stands in for the native dialog: records what it was asked and answers with the next folder, if any. */
struct ScriptedChooser : components::PathChooser::FolderChooser
{
    // These refer to variables of the test, so what the dialog was asked can be read after the
    // chooser has moved into the component.
    juce::String& title;
    juce::File& start;
    juce::File answer;

    ScriptedChooser(juce::String& titleSeen, juce::File& startSeen) : title(titleSeen), start(startSeen) {}

    void chooseFolder(const juce::String& t, const juce::File& s,
                      std::function<void(const juce::File&)> picked) override
    {
        title = t;
        start = s;

        // An empty answer plays a cancelled dialog: the callback is not called. Otherwise it runs
        // at once, before chooseFolder returns, so the tests need not wait for it.
        if (answer != juce::File())
            picked(answer);
    }
};

struct PathChooserFixture : GuiFixture
{
    TempFolder temp{"tav-paths"};
    keyboard::Shortcuts shortcuts;
    juce::String titleSeen;
    juce::File startSeen;
    ScriptedChooser* chooser = nullptr;
    // Declared last and so destroyed first, before the shortcuts and the variables that it and its
    // chooser were given.
    std::unique_ptr<components::PathChooser> paths;

    void SetUp() override
    {
        // The select-all test relies on this binding of Ctrl+A.
        shortcuts.addCommand("edit--select-all", "Select all",
                             {juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 0)},
                             shortcuts.addGroup("Edit"), keyboard::Shortcuts::freeKeys);

        auto scripted = std::make_unique<ScriptedChooser>(titleSeen, startSeen);
        // Taken before the move empties scripted; tests set the next answer through it.
        chooser = scripted.get();
        paths = std::make_unique<components::PathChooser>(component::makeFullAddButton(),
                                                          component::makeRemoveButton(), nullptr, shortcuts,
                                                          std::move(scripted));
        paths->setSize(300, 200);

        for (const auto* name : {"a", "a/inner", "b", "c", "d", "e"})
            (temp / name).createDirectory();
        (temp / "a/file.txt").replaceWithText("not a folder");
    }

    juce::String folder(const char* name) const { return (temp / name).getFullPathName(); }

    std::vector<juce::String> listed() const
    {
        std::vector<juce::String> result;
        const auto list = paths->getPaths();
        for (int i = 0; i < list.getNumPaths(); ++i)
            result.push_back(list[i].getFullPathName());
        return result;
    }

    void list(std::initializer_list<const char*> names)
    {
        juce::StringArray entries;
        for (const auto* name : names)
            entries.add(folder(name));
        // FileSearchPath splits its text at semicolons, so the names are joined with them. The
        // names pass the same filter as in other calls of setPaths and replace what was listed
        // before.
        paths->setPaths(juce::FileSearchPath(entries.joinIntoString(";")));
    }
};
} // namespace

TEST_F(PathChooserFixture, TheListKeepsNoDuplicateNoFolderInsideAnotherAndNoMissingFolder)
{
    struct Case
    {
        std::vector<const char*> given;
        std::vector<const char*> kept;
    };
    const std::vector<Case> cases{
        {{"a", "a/inner"}, {"a"}},           // a folder inside a listed one goes
        {{"a/inner", "a"}, {"a"}},           // a parent replaces its listed child
        {{"b", "a", "b"}, {"b", "a"}},       // of two equal entries the later goes
        {{"c", "missing", "d"}, {"c", "d"}}, // a folder that does not exist goes
        {{"e", "a/file.txt"}, {"e"}},        // so does a file
    };

    for (const auto& c : cases)
    {
        juce::StringArray entries;
        for (const auto* name : c.given)
            entries.add(folder(name));
        paths->setPaths(juce::FileSearchPath(entries.joinIntoString(";")));

        std::vector<juce::String> expected;
        for (const auto* name : c.kept)
            expected.push_back(folder(name));
        EXPECT_EQ(listed(), expected) << entries.joinIntoString(";");
        // The list box takes its rows from the model, so the count has to follow the filtered
        // list, not the given one.
        EXPECT_EQ(paths->getListBox().getModel()->getNumRows(), (int)expected.size());
    }
}

TEST_F(PathChooserFixture, RelativeEntriesAreNotResolvedAgainstTheWorkingFolder)
{
    // The relative entry is left out, and the absolute one after it still gets in.
    paths->setPaths(juce::FileSearchPath("relative/plugins;" + folder("a")));
    EXPECT_EQ(listed(), std::vector<juce::String>{folder("a")});
}

TEST_F(PathChooserFixture, AFolderPickedThroughTheChooserIsAddedAndRememberedForTheNextChooser)
{
    list({"a"});

    // This pick lies inside "a" and is not listed, yet it is remembered: the next dialog starts
    // there.
    chooser->answer = temp / "a/inner";
    paths->addFolder();
    EXPECT_EQ(titleSeen, "Pick plug-in folder");
    EXPECT_EQ(listed(), std::vector<juce::String>{folder("a")}); // inside a listed folder

    chooser->answer = temp / "b";
    paths->pushButtonClicked(&paths->getAddButton());
    EXPECT_EQ(startSeen, temp / "a/inner");
    EXPECT_EQ(listed(), (std::vector<juce::String>{folder("a"), folder("b")}));

    // Another chooser starts where this one ended.
    juce::String otherTitle;
    juce::File otherStart;
    // Its chooser has no answer, so addFolder only records the starting folder and the list stays
    // empty.
    components::PathChooser other(component::makeFullAddButton(), component::makeRemoveButton(), nullptr,
                                  shortcuts, std::make_unique<ScriptedChooser>(otherTitle, otherStart));
    other.addFolder();
    EXPECT_EQ(otherStart, temp / "b");
    EXPECT_EQ(other.getPaths().getNumPaths(), 0);
}

TEST_F(PathChooserFixture, DropsAddOnlyExistingFoldersAndShowTheCopyingCursorMeanwhile)
{
    list({"a"});
    // Only "c" and "d" get in, in dropped order: one entry is a file, one is missing and one lies
    // inside "a". The unsuitable entries do not make the component decline the drag.
    const juce::StringArray dropped{folder("a/file.txt"), folder("c"), folder("missing"), folder("a/inner"),
                                    folder("d")};

    EXPECT_TRUE(paths->isInterestedInFileDrag(dropped));
    paths->fileDragEnter(dropped, 10, 10);
    EXPECT_EQ(paths->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::CopyingCursor));
    paths->filesDropped(dropped, 10, 10);
    EXPECT_EQ(paths->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));

    EXPECT_EQ(listed(), (std::vector<juce::String>{folder("a"), folder("c"), folder("d")}));

    paths->fileDragEnter(dropped, 10, 10);
    paths->fileDragExit(dropped);
    EXPECT_EQ(paths->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

TEST_F(PathChooserFixture, RemovingRowsOneAndThreeOfFiveKeepsTheOthersInOrder)
{
    list({"a", "b", "c", "d", "e"});
    auto& box = paths->getListBox();

    box.selectRow(1);
    // The last argument keeps row 1 selected as well.
    box.selectRow(3, false, false);
    // Both row numbers refer to the list before the removal. Taking out row 1 alone gives a, c, d,
    // e, where row 3 is "e" instead of "d".
    paths->removeSelected();
    EXPECT_EQ(listed(), (std::vector<juce::String>{folder("a"), folder("c"), folder("e")}));
    EXPECT_EQ(box.getNumSelectedRows(), 0);

    // The remove button and the Delete key do the same.
    box.selectRow(0);
    // The list a, c, e becomes c, e. Row 1 is then "e", and removing it leaves "c".
    paths->pushButtonClicked(&paths->getRemoveButton());
    box.selectRow(1);
    paths->deleteKeyPressed(1);
    EXPECT_EQ(listed(), std::vector<juce::String>{folder("c")});

    paths->removeSelected(); // nothing selected
    EXPECT_EQ(listed(), std::vector<juce::String>{folder("c")});
}

TEST_F(PathChooserFixture, SelectAllFollowsItsKeyBindingOnly)
{
    list({"a", "b", "c"});
    auto& box = paths->getListBox();

    EXPECT_FALSE(paths->keyPressed(juce::KeyPress('a', juce::ModifierKeys::altModifier, 0)));
    EXPECT_EQ(box.getNumSelectedRows(), 0);

    EXPECT_TRUE(paths->keyPressed(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ(box.getNumSelectedRows(), 3);
}

TEST_F(PathChooserFixture, TheButtonsSitUnderTheList)
{
    // The 20-pixel buttons take the bottom strip, so the list gets 200 - 20 = 180.
    EXPECT_EQ(paths->getListBox().getBounds(), juce::Rectangle<int>(0, 0, 300, 180));
    EXPECT_EQ(paths->getAddButton().getBounds(), juce::Rectangle<int>(0, 180, 20, 20));
    EXPECT_EQ(paths->getRemoveButton().getBounds(), juce::Rectangle<int>(20, 180, 20, 20));
    EXPECT_EQ(paths->getListBox().getRowHeight(), 24);
}
