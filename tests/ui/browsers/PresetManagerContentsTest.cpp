/*
 * Checks the details pane of the preset manager: its title, its text rows in both modes, and how
 * it shares its width with the lists. The pane is reached from the name row of an open manager,
 * and typing goes through the window so that focus and key handling take part.
 */
#include "ManagerFixture.h"

#include "ui/browsers/PresetManagerContents.h"

namespace
{
class DetailsPaneTest : public ManagerFixture
{
protected:
    PresetManagerComponent::Contents& contents()
    {
        auto* found = dynamic_cast<PresetManagerComponent::Contents*>(
            row("name").findParentComponentOfClass<PresetManagerComponent::Contents>());
        EXPECT_NE(found, nullptr);
        return *found;
    }

    void type(juce::TextEditor& editor, const juce::String& text)
    {
        // The window passes keys to whichever component has the focus, so the editor must take it
        // before the first character is sent.
        editor.grabKeyboardFocus();
        for (auto c : text)
            manager->getPeer()->handleKeyPress(juce::KeyPress(0, {}, c));
        settle();
    }
};
} // namespace

TEST_F(DetailsPaneTest, TheTitleFollowsOnlyTheNamesTheManagerSets)
{
    rig.document.getPresetAttributes().setName("Doc");
    open(PresetManagerComponent::saveMode);
    EXPECT_EQ(contents().getTitle(), "Doc");

    // The letter lands after the existing text, giving "DocX". The title keeps "Doc" because it
    // follows setPresetName and not the typing.
    type(row("name"), "X");
    EXPECT_EQ(row("name").getText(), "DocX");
    EXPECT_EQ(contents().getTitle(), "Doc");

    manager->setPresetName("Chosen");
    EXPECT_EQ(contents().getTitle(), "Chosen");
    EXPECT_EQ(row("name").getText(), "Chosen");
}

TEST_F(DetailsPaneTest, ReturnInTagsIsOkWhileInNotesItStartsANewLine)
{
    open(PresetManagerComponent::saveMode);
    row("name").setText("Tagged");

    type(row("notes"), "a");
    press(juce::KeyPress(juce::KeyPress::returnKey), row("notes"));
    settle();
    EXPECT_EQ(row("notes").getText(), "a\n");
    EXPECT_TRUE(closings.heard.isEmpty());

    // The same key that added a line to the notes accepts the manager here, saving under the name
    // set above.
    press(juce::KeyPress(juce::KeyPress::returnKey), row("tags"));
    settle();
    EXPECT_EQ(closings.heard, acceptedClosing());
    EXPECT_TRUE(rig.presets.getChildFile("Tagged.xml").existsAsFile());
}

TEST_F(DetailsPaneTest, OpenModeRowsOnlyShowAndAPresetWithoutTimeShowsADash)
{
    open(PresetManagerComponent::openMode);
    for (const auto* label : {"name", "author", "notes", "tags", "modified"})
    {
        auto& editor = row(label);
        EXPECT_TRUE(editor.isReadOnly()) << label;
        EXPECT_FALSE(editor.getWantsKeyboardFocus()) << label;
    }
    EXPECT_EQ(row("modified").getText(), "-") << "the document has no file";

    open(PresetManagerComponent::saveMode);
    EXPECT_FALSE(row("name").isReadOnly());
    // Save mode has no such row at all, rather than an empty one.
    EXPECT_EQ(findDeep(*manager, "details-modified"), nullptr);
}

TEST_F(DetailsPaneTest, ANarrowPaneGivesItsWholeWidthToTheDetails)
{
    open(PresetManagerComponent::openMode);
    auto& pane = contents();
    auto& lists = pane.getLists();

    pane.setSize(800, 400);
    // At 800 wide the lists get 549, which leaves 251 for the rest. At 200 that no longer fits, so
    // the lists shrink to 0 and the details take all 200.
    EXPECT_EQ(lists.getBounds(), juce::Rectangle<int>(0, 0, 549, 400));

    pane.setSize(200, 400);
    EXPECT_EQ(lists.getWidth(), 0);
    EXPECT_EQ(pane.getChildComponent(0)->getBounds(), juce::Rectangle<int>(0, 0, 200, 400));
}
