/*
 * Tests the scales window through its public actions: tool bar, menus, keys, the editing form, and
 * file import and export. Changes go through the editor, which records them as steps, so a typical
 * test acts, compares names and selection, counts the steps and then undoes. Dialogs are answered
 * at once from the chooser's queue, whose answers must be pushed before the action. Row numbers
 * are indices into the user scales, as built-in ones have no rows.
 */
#include "ScaleRig.h"

#include "ui/browsers/views/ScaleFiles.h"
#include "ui/browsers/views/ScaleToolBar.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/popup/HoverBox.h"

#include <gtest/gtest.h>

using namespace scale;
using scaletest::ScalesRig;

namespace
{
// Bit 0 is the rightmost digit: major has degrees 0, 2, 4, 5, 7, 9 and 11, and minor has 0, 2, 3,
// 5, 7, 8 and 10.
const Mask major("101010110101");
const Mask minor("010110101101");

class ScalesUiTest : public ScalesRig
{
protected:
    void fiveScales()
    {
        // B alone is minor, so a test can tell from the mask that B itself came back to its row.
        for (auto* name : {"A", "B", "C", "D", "E"})
            addUserScale(name, juce::String(name) == "B" ? minor : major);
    }

    juce::Array<juce::File> exportedFile(const juce::String& name)
    {
        auto file = folder().getChildFile(name);
        return {file};
    }
};

TEST_F(ScalesUiTest, WithoutCustomScalesTheToolBarRecordsNothing)
{
    for (auto which :
         {ToolBar::deleteButton, ToolBar::editButton, ToolBar::exportButton, ToolBar::duplicateButton})
        viewstest::click(window->getToolBar().getButton(which));

    EXPECT_TRUE(editor.steps.empty());
    EXPECT_TRUE(chooser.titles.isEmpty());
    // The hover box would be a child of the main component, so zero children means that Edit
    // opened no form.
    EXPECT_EQ(editor.getMainComponent().getNumChildComponents(), 0);
    EXPECT_EQ(window->getNumRows(), 0);
}

TEST_F(ScalesUiTest, RowsFollowTheCustomScalesOnlyAndAnEditRepaintsInPlace)
{
    fiveScales();
    EXPECT_EQ(window->getNumRows(), 5);

    // A rename leaves the row count alone and the selection stays. Removing a scale shifts the
    // rows, so the selection is cleared instead of pointing at other scales.
    select({1, 3});
    scales.getUserScale(3)->setName("renamed");
    scales.broadcast();
    EXPECT_EQ(selected(), (std::vector<int>{1, 3}));

    scales.removeUserScale(0);
    scales.broadcast();
    EXPECT_EQ(window->getNumRows(), 4);
    EXPECT_TRUE(selected().empty());
}

TEST_F(ScalesUiTest, DuplicatingAppendsCopiesSelectsThemAndUndoesInOneStep)
{
    addUserScale("A", major);
    addUserScale("B", minor);
    // Copies go to the end in the order of their originals, so rows 0 and 1 are copied to 2 and 3,
    // which become the selection.
    select({0, 1});
    window->duplicateSelected();

    EXPECT_EQ(names(), (juce::StringArray{"A", "B", "A", "B"}));
    EXPECT_EQ(scales.getUserScale(2)->getMask(), major);
    EXPECT_EQ(scales.getUserScale(3)->getMask(), minor);
    EXPECT_EQ(selected(), (std::vector<int>{2, 3}));
    ASSERT_EQ(editor.steps.size(), 1u);

    editor.undo();
    EXPECT_EQ(names(), (juce::StringArray{"A", "B"}));
}

TEST_F(ScalesUiTest, DeletingSeveralIsOneStepAndUndoPutsThemBack)
{
    fiveScales();
    select({0, 2, 4});
    // The argument is one row, yet the whole selection 0, 2 and 4 is deleted. One undo must return
    // all three to their old places, not to the end.
    window->deleteKeyPressed(4);

    EXPECT_EQ(names(), (juce::StringArray{"B", "D"}));
    EXPECT_TRUE(selected().empty());
    ASSERT_EQ(editor.steps.size(), 1u);

    editor.undo();
    EXPECT_EQ(names(), (juce::StringArray{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(scales.getUserScale(1)->getMask(), minor);
}

TEST_F(ScalesUiTest, NewOpensTheEditorCentredAndOnlyOkAddsTheScale)
{
    addUserScale("A", major);
    window->addMenuItemChosen(ScalesUi::newItem, nullptr);
    auto* form = window->getShownEditor();
    ASSERT_NE(form, nullptr);
    auto* box = form->getParentComponent();
    // The main component is 1000 x 800 with its centre at 500, 400, and half of the 322 pixel box
    // is 161, so the box starts at 339, 239.
    EXPECT_EQ(box->getBounds(), juce::Rectangle<int>(500 - 161, 400 - 161, 322, 322));
    EXPECT_EQ(form->getNameEditor().getText(), "new scale");

    form->cancel();
    // Cancelling closes the form later, from the message loop, so the test waits before it opens
    // another.
    ASSERT_TRUE(loop.runUntil([this] { return window->getShownEditor() == nullptr; }, 2000));
    EXPECT_TRUE(editor.steps.empty());

    window->addMenuItemChosen(ScalesUi::newItem, nullptr);
    window->getShownEditor()->accept();
    EXPECT_EQ(names(), (juce::StringArray{"A", "new scale"}));
    EXPECT_EQ(scales.getUserScale(1)->getMask(), rootOnlyMask);
    EXPECT_EQ(selected(), (std::vector<int>{1}));
    EXPECT_EQ(editor.steps.size(), 1u);
}

TEST_F(ScalesUiTest, EditingRenamesInOneStepAndKeepsThatRowAloneSelected)
{
    fiveScales();
    // Row 0 is selected as well, to show that accepting the edit narrows the selection to the
    // edited row.
    select({0, 2});
    window->editScale(2);
    auto* form = window->getShownEditor();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->getNameEditor().getText(), "C");
    form->getNameEditor().setText("C'", false);
    form->accept();

    EXPECT_EQ(names(), (juce::StringArray{"A", "B", "C'", "D", "E"}));
    EXPECT_EQ(selected(), (std::vector<int>{2}));
    ASSERT_EQ(editor.steps.size(), 1u);
    editor.undo();
    EXPECT_EQ(scales.getUserScale(2)->getName(), "C");
}

TEST_F(ScalesUiTest, AResultForAScaleThatWentMeanwhileIsDropped)
{
    fiveScales();
    window->editScale(4);
    // Three scales remain, so the form's index 4 no longer exists when it is accepted. The result
    // has to be dropped without recording a step.
    scales.removeUserScale(4);
    scales.removeUserScale(3);
    scales.broadcast();
    window->getShownEditor()->accept();
    EXPECT_TRUE(editor.steps.empty());
}

TEST_F(ScalesUiTest, TheAddMenuOffersTheFolderFilesAndTheBuiltIns)
{
    ScalesUi::AddCallbackPacket empty;
    auto menu = window->makeAddMenu(empty);
    juce::StringArray texts;
    bool externalEnabled = true;

    // Visits the top level without entering submenus. The empty text in the expected list is the
    // separator.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        texts.add(it.getItem().text);
        if (it.getItem().text == "External")
            externalEnabled = it.getItem().isEnabled;
    }

    EXPECT_EQ(texts, (juce::StringArray{"New", "External", "Duplicate From Built-In", "", "Import"}));
    // The folder holds no files yet, so there is nothing to offer under External.
    EXPECT_FALSE(externalEnabled);

    ASSERT_TRUE(writeScaleFile(Scale("from file", minor), folder().getChildFile("f.scale")));
    ASSERT_TRUE(folder().getChildFile("junk.scale").replaceWithText("junk"));
    // The packet carries the scales read while the menu is built, and the chosen item is looked up
    // in it later. The junk file yields no scale, so it takes no item number.
    auto packet = std::make_shared<ScalesUi::AddCallbackPacket>();
    window->makeAddMenu(*packet);
    ASSERT_EQ(packet->scales.size(), 1u);

    window->addMenuItemChosen(ScalesUi::firstExternalItem, packet);
    const auto last = scales.getNumBuiltInScales() - 1;
    window->addMenuItemChosen(ScalesUi::firstBuiltInItem + last, packet);
    // 0 is what a dismissed menu returns. The others lie one past the packet's single scale and
    // one past the last built-in, and none of the three may add a step.
    for (auto outside : {0, ScalesUi::firstExternalItem + 1, ScalesUi::firstBuiltInItem + last + 1})
        window->addMenuItemChosen(outside, packet);

    EXPECT_EQ(names(), (juce::StringArray{"from file", scales.getBuiltInScale(last)->getName()}));
    EXPECT_EQ(scales.getUserScale(0)->getMask(), minor);
    EXPECT_EQ(scales.getUserScale(1)->getMask(), scales.getBuiltInScale(last)->getMask());
    EXPECT_EQ(selected(), (std::vector<int>{1}));
    EXPECT_EQ(editor.steps.size(), 2u);
}

TEST_F(ScalesUiTest, ExportProposesTheNameInTheFolderAndAlwaysWritesAScaleFile)
{
    addUserScale("new scale", minor);
    // The user's answer has another extension. The window replaces it, so the scale is found in
    // typed.scale and typed.txt is not created.
    chooser.answers.push_back(exportedFile("typed.txt"));
    window->exportScale(0);

    EXPECT_EQ(chooser.titles, juce::StringArray{"Save scale"});
    EXPECT_EQ(chooser.starts[0], folder().getChildFile("new scale.scale"));
    EXPECT_EQ(chooser.patternsAsked[0], "*.scale");
    EXPECT_FALSE(folder().getChildFile("typed.txt").exists());
    auto back = readScaleFile(folder().getChildFile("typed.scale"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getName(), "new scale");
    // Exporting doesn't change the document, so it leaves nothing to undo.
    EXPECT_TRUE(editor.steps.empty());
}

TEST_F(ScalesUiTest, AnExportedScaleImportsBackWithItsNameAndDegrees)
{
    addUserScale("round trip", minor);
    chooser.answers.push_back(exportedFile("rt.scale"));
    window->exportScale(0);
    // The first answer was used up by the export, so the import needs its own. Its dialog is
    // therefore at index 1 of the chooser's records.
    chooser.answers.push_back(exportedFile("rt.scale"));
    window->importScales();

    EXPECT_EQ(chooser.titles[1], "Import scale(s)");
    EXPECT_EQ(chooser.starts[1], folder());
    EXPECT_EQ(names(), (juce::StringArray{"round trip", "round trip"}));
    EXPECT_EQ(scales.getUserScale(1)->getMask(), minor);
}

TEST_F(ScalesUiTest, ImportAddsTheUsableFilesInOneStepAndSelectsThem)
{
    addUserScale("A", major);
    ASSERT_TRUE(writeScaleFile(Scale("one", minor), folder().getChildFile("1.scale")));
    ASSERT_TRUE(folder().getChildFile("2.scale").replaceWithText("not xml"));
    ASSERT_TRUE(writeScaleFile(Scale("A", major), folder().getChildFile("3.scale")));
    ASSERT_TRUE(folder().getChildFile("empty.scale").create());

    // Of five files two hold a scale; the others are not XML, empty or missing and are passed over
    // without stopping the import. A name already in the library is accepted again.
    window->importFiles({folder().getChildFile("1.scale"), folder().getChildFile("2.scale"),
                         folder().getChildFile("3.scale"), folder().getChildFile("empty.scale"),
                         folder().getChildFile("missing.scale")});

    EXPECT_EQ(names(), (juce::StringArray{"A", "one", "A"}));
    EXPECT_EQ(selected(), (std::vector<int>{1, 2}));
    ASSERT_EQ(editor.steps.size(), 1u);
    editor.undo();
    EXPECT_EQ(names(), juce::StringArray{"A"});
}

TEST_F(ScalesUiTest, AnImportOfNothingUsableRecordsNothingAndKeepsTheSelection)
{
    addUserScale("A", major);
    addUserScale("B", major);
    select({1});
    ASSERT_TRUE(folder().getChildFile("x.scale").replaceWithText("x"));
    chooser.answers.push_back({folder().getChildFile("x.scale")});
    // The first import gets a file that can't be read and the second gets no file at all. Both
    // must leave the selection as it was.
    window->importScales();
    window->importScales(); // cancelled

    EXPECT_TRUE(editor.steps.empty());
    EXPECT_EQ(selected(), (std::vector<int>{1}));
}

TEST_F(ScalesUiTest, KeysForDuplicateAndExportReachTheWindow)
{
    addUserScale("A", major);
    select({0});
    const auto duplicateKey = editor.shortcuts.getKeyPress("edit--duplicate", 0);
    const auto exportKey = editor.shortcuts.getKeyPress("file--export", 0);
    ASSERT_TRUE(duplicateKey.isValid());

    EXPECT_TRUE(window->keyPressed(duplicateKey));
    EXPECT_EQ(names(), (juce::StringArray{"A", "A"}));

    // Export may have no key bound, so it is checked only if there is one, while duplicate must
    // have one.
    if (exportKey.isValid())
    {
        EXPECT_TRUE(window->keyPressed(exportKey));
        EXPECT_EQ(chooser.titles, juce::StringArray{"Save scale"});
    }

    // A key the window has no use for is reported as not handled, so it can travel on to other
    // components.
    EXPECT_FALSE(window->keyPressed(juce::KeyPress('q')));
}

TEST_F(ScalesUiTest, TheContextMenuActsOnTheClickedRowAndNotAfterTheWindowIsGone)
{
    fiveScales();
    juce::StringArray texts;
    const auto menu = window->makeContextMenu();
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (!it.getItem().isSeparator)
            texts.add(it.getItem().text);
    EXPECT_EQ(texts, (juce::StringArray{"Edit..", "Duplicate", "Delete", "Export..."}));

    // Becomes null once the window is deleted. The handler is given this pointer because a menu's
    // answer can arrive after that.
    juce::Component::SafePointer<ScalesUi> alive(window.get());
    ScalesUi::contextMenuItemChosen(ScalesUi::editItem, alive, 3);
    ASSERT_NE(window->getShownEditor(), nullptr);
    EXPECT_EQ(window->getShownEditor()->getNameEditor().getText(), "D");
    editor.closeHoverBox();

    window.reset();
    // With the window gone, Delete on row 3 must do nothing, neither reaching through the pointer
    // nor recording a step.
    ScalesUi::contextMenuItemChosen(ScalesUi::deleteItem, alive, 3);
    EXPECT_TRUE(editor.steps.empty());
}

TEST_F(ScalesUiTest, DegreeColumnsFollowTheVisibleRowWidthUnderAScrollBar)
{
    for (int i = 0; i < 40; ++i)
        addUserScale("s" + juce::String(i), Mask("100000000001"));

    auto& list = window->getList();
    window->resized();
    // The vertical scroll bar takes part of the list's width. The columns must be divided over
    // what is left, or the dots would not line up with the visible row.
    const auto w = list.getVisibleRowWidth();
    ASSERT_LT(w, list.getWidth()) << "the list should scroll";

    // The last degree's dot of the first row, where the visible width puts it.
    const auto e = ScalesUi::nameColumnWidth(w);
    const auto c = ScalesUi::degreeColumnWidth(w);
    const auto image = window->createComponentSnapshot(window->getLocalBounds(), false);
    const auto origin = window->getLocalPoint(&list, juce::Point<int>());
    // Column 11 is the last of twelve, so its centre lies 11.5 column widths after the name
    // column. The mask has bit 11 set, which puts a dot there.
    const auto x = origin.x + static_cast<int>(static_cast<float>(e) + 11.5f * c);
    EXPECT_EQ(image.getPixelAt(x, origin.y + 12).getARGB(), 0xff2eb356u);
}

TEST_F(ScalesUiTest, AScaleNamedToLeaveTheFolderIsProposedInsideIt)
{
    addUserScale("../../x", major);
    addUserScale("a/b", major);
    // No answers are queued, so both dialogs count as cancelled and nothing is written. Just the
    // proposed starting files are of interest.
    window->exportScale(0);
    window->exportScale(1);

    ASSERT_EQ(chooser.starts.size(), 2);
    for (auto& start : chooser.starts)
        EXPECT_EQ(start.getParentDirectory(), folder()) << start.getFullPathName();
}
} // namespace

namespace
{
TEST_F(ScalesUiTest, ToolBarTooltipsFollowTheKeyBindings)
{
    auto& duplicate = window->getToolBar().getButton(ToolBar::duplicateButton);
    const auto key = editor.shortcuts.getKeyDescription("edit--duplicate");
    ASSERT_TRUE(key.isNotEmpty());
    EXPECT_EQ(duplicate.getTooltip(), "Duplicate the selected scales\n\n%SMALL%" + key);

    editor.shortcuts.clearKeys("edit--duplicate");
    // The button learns of the removed key from this broadcast. Without a key the tooltip also
    // loses the blank line and the %SMALL% part.
    editor.shortcuts.broadcast();
    EXPECT_EQ(duplicate.getTooltip(), "Duplicate the selected scales");
    EXPECT_EQ(window->getToolBar().getButton(ToolBar::addButton).getTooltip(), "Add a scale");
}

TEST_F(ScalesUiTest, TheToolBarKeepsItsRowAndTheHeaderAndListShareWhatIsLeft)
{
    // Height is given to the tool bar first, up to 28, then to the header, up to 20, and the rest
    // to the list. A height of 40 leaves 40 - 28 = 12 for the header and none for the list, and
    // 300 leaves 300 - 28 - 20 = 252.
    const struct
    {
        int contentsHeight, toolBar, header, list;
    } cases[] = {
        {20, 20, 0, 0},
        {40, 28, 12, 0},
        {300, 28, 20, 252},
    };

    for (const auto& c : cases)
    {
        window->setBounds(0, 0, 300, 30 + c.contentsHeight);
        auto& list = window->getList();
        EXPECT_EQ(window->getToolBar().getHeight(), c.toolBar) << c.contentsHeight;
        EXPECT_EQ(list.getHeight(), c.list) << c.contentsHeight;
        if (c.list > 0)
        {
            // The list starts right below the header, so its offset in its parent equals the
            // header's height.
            EXPECT_EQ(list.getY(), c.header) << c.contentsHeight;
        }
    }
}
} // namespace
