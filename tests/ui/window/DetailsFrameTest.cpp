/*
 * Exercises the console pane over a real core. Modules print into the runtime's print buffer,
 * draining it turns the text into console entries, and the pane shows these as rows that can be
 * painted, copied, cleared or traced back to their module. A shared rig holds the core, the pane
 * and a record of the modules the pane asked to scroll to. Handlers are largely called directly;
 * the on-screen tests put the pane on the desktop because keyboard focus and open menus need a
 * window.
 */
#include "EditorRig.h"

#include "core/document/UiState.h"
#include "foundation/logging/ConsoleEntries.h"
#include "foundation/settings/Shortcuts.h"
#include "lua/module/LuaScriptOperator.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "root/EditorState.h"
#include "ui/window/DetailsFrame.h"
#include "ui/window/UIEditor.h"
#include "values/attributes/AttrString.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/gfx/TextBadges.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using editorrig::EditorRig;

namespace consoletest
{

/** A console pane over a real core, with modules that print into its console. */
class ConsoleRig
{
public:
    // The scroll callback captures this object, so the rig must stay where it was built. It only
    // notes the module, which lets a test check both that and how often the pane asked.
    ConsoleRig()
        : frame(rig.editor(), state().getUiState(),
                DetailsFrame::Services{
                    state().getConsoleEntries(), patch(), rig.getCore().getDocumentParts().getRackSettings(),
                    state().getOperatorSelection(), [this](Operator& op) { scrolledTo.push_back(&op); }})
    {
        frame.setBounds(0, 0, 600, 160);
    }

    EditorState& state() { return rig.getCore().getEditorState(); }
    Patch& patch() { return rig.getCore().getDocumentParts().getPatch(); }
    console::Entries& entries() { return state().getConsoleEntries(); }

    Operator& addModule(int id, const juce::String& name)
    {
        // The id is passed twice, so the number a test gives here is also the serial it prints
        // with.
        auto* op = patch().createOperator(id, id, LuaScriptOperator::typeId, 0, -1, 0, 0, nullptr);
        EXPECT_NE(op, nullptr);
        op->getNameAttribute()->setValue(name);
        return *op;
    }

    /** A line as the module with that serial prints it, delivered at once. */
    void print(int serial, const char* text)
    {
        auto& buffer = rig.getCore().getRuntime().getPrintBuffer();
        // Switched on before each print and drained after it, so the entry is in the console when
        // this helper returns.
        buffer.setEnabled(true);
        buffer.print(text, (int)std::strlen(text), serial);
        entries().drain();
    }

    juce::Image paintRow(int row, bool selected)
    {
        // Starts fully transparent, so a pixel the pane does not paint keeps an alpha of 0 and can
        // be told from a painted one.
        juce::Image image(juce::Image::ARGB, 400, 22, true);
        juce::Graphics g(image);
        frame.paintListBoxItem(row, g, 400, 22, selected);
        return image;
    }

    // Must stay ahead of the pane: members are built in this order and destroyed in reverse, and
    // the pane is built from the rig's editor, state and patch.
    EditorRig rig;
    std::vector<Operator*> scrolledTo;
    DetailsFrame frame;
};

// Keeps the menu's order, so comparing the result checks the sequence of the items as well as
// their ids and texts.
std::vector<std::pair<int, juce::String>> consoleMenuItems(const juce::PopupMenu& menu)
{
    std::vector<std::pair<int, juce::String>> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.emplace_back(it.getItem().itemID, it.getItem().text);
    return items;
}

// Counts exact matches only. Smoothed edges of text and shapes blend into other colours, so
// callers compare with a low threshold instead of a full area.
int countConsolePixels(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int found = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            found += image.getPixelAt(x, y) == colour ? 1 : 0;
    return found;
}

} // namespace consoletest

using namespace consoletest;

TEST(DetailsFrame, RepeatedLinesShareOneRowWithARepeatBadge)
{
    ConsoleRig c;
    c.addModule(11, "Printer");
    for (int i = 0; i < 5; ++i)
        c.print(11, "again");
    c.print(11, "other");
    c.print(11, "again");

    // Only neighbouring repeats merge: five times "again", then "other", then "again" once more
    // make three rows, not two.
    ASSERT_EQ(c.frame.getNumRows(), 3);
    EXPECT_EQ(c.entries().getEntry(0)->count, 5);

    // The badge's green stands left of the name on the counted row only.
    const juce::Rectangle<int> badgeArea{4, 0, 24, 22};
    EXPECT_GT(countConsolePixels(c.paintRow(0, false), badgeArea, juce::Colour(0xff008000)), 40);
    // The same text as row 0, but printed once since "other", so it has no badge.
    EXPECT_EQ(countConsolePixels(c.paintRow(2, false), badgeArea, juce::Colour(0xff008000)), 0);

    // The badge reads "x 5": the row's badge is, pixel for pixel, a pill of that text alone.
    PillLabel expected;
    expected.setText("x 5");
    expected.setTextColour(juce::Colour(0xffe0e0e0));
    expected.setBackgroundColour(juce::Colour(0xff008000));
    juce::Image reference(juce::Image::ARGB, 400, 22, true);
    {
        juce::Graphics g(reference);
        // Centred in the 22 pixel row and cut to a whole pixel: a pill 15 high would give 3.5 and
        // land at 3. Another rounding would shift the pill and break the comparison below.
        expected.draw(g, 4, (float)(int)((22 - expected.getHeight()) * 0.5f));
    }
    const auto row = c.paintRow(0, false);
    // Only the pill's own width is compared, since the module's name follows to its right. Row 0
    // has no shading, so its background matches the transparent reference.
    const juce::Rectangle<int> pill{4, 0, (int)expected.getWidth(), 22};
    int differing = 0;
    for (int y = pill.getY(); y < pill.getBottom(); ++y)
        for (int x = pill.getX(); x < pill.getRight(); ++x)
            differing += row.getPixelAt(x, y) != reference.getPixelAt(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    // Odd rows are shaded; even rows leave the list's own background.
    EXPECT_EQ(c.paintRow(1, false).getPixelAt(399, 0), juce::Colour(0xffbdbdbd));
    EXPECT_EQ(c.paintRow(2, false).getPixelAt(399, 0).getAlpha(), 0);
}

TEST(DetailsFrame, CopyingSelectedLinesGivesNameColonTextPerLineAndLeavesAnEmptyCopyAlone)
{
    ConsoleRig c;
    c.addModule(1, "a");
    // A module with an empty name, whose line must be copied without the colon and space.
    c.addModule(2, "");
    c.addModule(3, "b");
    c.print(1, "first");
    c.print(2, "second");
    c.print(3, "third");
    // Joins the row above, which is copied once and without its count.
    c.print(3, "third");

    // A marker text: if it is still there afterwards, copying with nothing selected did not touch
    // the clipboard.
    juce::SystemClipboard::copyTextToClipboard("before");
    c.frame.getList().deselectAllRows();
    c.frame.copySelectedLines();
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "before");

    c.frame.getList().selectRangeOfRows(0, 2);
    c.frame.copySelectedLines();
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "a: first\r\nsecond\r\nb: third\r\n");

    // The cut key copies too and leaves the console as it was.
    juce::SystemClipboard::copyTextToClipboard("before");
    auto& shortcuts = c.rig.editor().getShortcuts();
    // Guards the index 0 used next. The key is read from the bindings, so the test does not depend
    // on which one is set.
    ASSERT_GT(shortcuts.getNumKeys("edit--cut"), 0);
    EXPECT_TRUE(c.frame.keyPressed(shortcuts.getKeyPress("edit--cut", 0)));
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "a: first\r\nsecond\r\nb: third\r\n");
    EXPECT_EQ(c.frame.getNumRows(), 3);
}

TEST(DetailsFrame, TheLineMenuOffersFindSourceOnlyForALineWithASource)
{
    ConsoleRig c;
    c.addModule(7, "Script");
    c.print(7, "from a module");
    // No module was added with serial 0, so this line has no source to find.
    c.print(0, "from the engine");

    using Items = std::vector<std::pair<int, juce::String>>;
    EXPECT_EQ(consoleMenuItems(c.frame.createMenu(0)), (Items{{2, "Find Source"}, {1, "Copy"}}));
    EXPECT_EQ(consoleMenuItems(c.frame.createMenu(1)), (Items{{1, "Copy"}}));
}

TEST(DetailsFrame, FindSourceSelectsTheModuleShowsTheGraphBesideAndScrollsToIt)
{
    ConsoleRig c;
    auto& uiState = c.state().getUiState();
    // Starts on the panel page, so the graph has to be brought up by the command and cannot have
    // been there already.
    uiState.setPage(0, ui::panelPage);
    auto& module = c.addModule(21, "Script");
    c.print(21, "hello");

    c.frame.getList().selectRow(0);
    EXPECT_TRUE(c.frame.keyPressed(c.rig.editor().getShortcuts().getKeyPress("edit--activate", 0)));

    EXPECT_TRUE(c.state().getOperatorSelection().contains(module.getId()));
    // Either half may hold the graph; together with the split check below this means it was opened
    // beside the other page.
    EXPECT_TRUE(uiState.getPage(0) == ui::graphPage || uiState.getPage(1) == ui::graphPage);
    EXPECT_NE(uiState.getSplitMode(), ui::oneWindow);
    // One entry, so the pane asked for the scroll exactly once.
    EXPECT_EQ(c.scrolledTo, std::vector<Operator*>{&module});
}

TEST(DetailsFrame, ALineOfADeletedModuleKeepsItsNameAndFindsNothing)
{
    ConsoleRig c;
    c.addModule(31, "Gone");
    c.print(31, "last words");
    c.patch().deleteOperator(31);
    // Printed when the module no longer exists. The differing text gives it a row of its own, and
    // that row must still carry the name the module had.
    c.print(31, "after");

    ASSERT_EQ(c.frame.getNumRows(), 2);
    EXPECT_EQ(c.entries().getEntry(1)->sourceName, "Gone");

    const auto pagesBefore = c.state().getUiState().getPage(0);
    const juce::Point<float> at{40.0f, 10.0f};
    // Three ways to ask for the source follow: a double click, the menu item with the pane
    // present, and the menu item with no pane. None may scroll, split the window or change the
    // page.
    c.frame.listBoxItemDoubleClicked(
        0, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1.0f, 0, 0, 0, 0,
                            &c.frame, &c.frame, juce::Time::getCurrentTime(), at,
                            juce::Time::getCurrentTime(), 2, false));
    DetailsFrame::menuItemChosen(DetailsFrame::findSourceItem, &c.frame, c.entries().getEntry(0)->sourceId);
    DetailsFrame::menuItemChosen(DetailsFrame::findSourceItem, nullptr, 31);

    EXPECT_TRUE(c.scrolledTo.empty());
    EXPECT_EQ(c.state().getUiState().getSplitMode(), ui::oneWindow);
    EXPECT_EQ(c.state().getUiState().getPage(0), pagesBefore);
}

TEST(DetailsFrame, AFullConsoleKeepsItsNewestLineInView)
{
    ConsoleRig c;
    c.addModule(41, "Counter");
    // Each line differs, as equal neighbours would share a row and the console would not fill up.
    for (int i = 0; i < 2100; ++i)
        c.print(41, ("line " + std::to_string(i)).c_str());

    const int rows = c.frame.getNumRows();
    // An upper bound, not an exact count, so the newest line is looked up from the number of rows
    // there really are.
    EXPECT_LE(rows, console::Entries::maxEntriesBeforeBatch + 1);
    EXPECT_EQ(c.entries().getEntry(rows - 1)->text, "line 2099");

    auto& list = c.frame.getList();
    const auto* viewport = list.getViewport();
    const int lastRowBottom = rows * list.getRowHeight();
    // In view means the visible part ends where the last row ends: 100 rows of 22 pixels would put
    // both at 2200.
    EXPECT_EQ(viewport->getViewPositionY() + viewport->getViewHeight(), lastRowBottom);
}

TEST(DetailsFrame, EachClearButtonClearsOnlyItsOwnThing)
{
    ConsoleRig c;
    auto& module = c.addModule(51, "Faulty");
    // The module gets an error as well as a line, so each button has something it must leave
    // alone.
    module.markError(1);
    c.print(51, "oops");

    c.frame.pushButtonClicked(&c.frame.getClearErrorsButton());
    EXPECT_FALSE(module.hasError());
    EXPECT_EQ(c.frame.getNumRows(), 1);

    // The first button removed the error. It is set again to show that clearing the lines does
    // not.
    module.markError(1);
    c.frame.pushButtonClicked(&c.frame.getClearLinesButton());
    EXPECT_EQ(c.frame.getNumRows(), 0);
    EXPECT_TRUE(module.hasError());
}

class DetailsFrameOnScreen : public editorrig::WindowTest
{
};

TEST_F(DetailsFrameOnScreen, ASelectedRowDimsAndItsTextDarkensWhenTheListLosesTheFocus)
{
    ConsoleRig c;
    c.addModule(61, "Name");
    c.print(61, "text");
    c.frame.getList().selectRow(0);

    // A second window to take the focus away from the list. It is declared after the rig and so
    // destroyed before it.
    juce::TextEditor elsewhere;
    c.frame.addToDesktop(0);
    c.frame.setVisible(true);
    elsewhere.setBounds(0, 0, 50, 20);
    elsewhere.addToDesktop(0);
    elsewhere.setVisible(true);

    struct Case
    {
        bool listFocused;
        juce::Colour background;
        juce::Colour text;
    };
    // The row is painted as selected in both cases; only the focus differs, so a change of colour
    // can come from nothing else.
    for (const auto& k : {Case{true, juce::Colour(0xff2a87ba), getStyleColour(9)},
                          Case{false, juce::Colour(0xffababab), juce::Colour(0xff242424)}})
    {
        if (k.listFocused)
            c.frame.getList().grabKeyboardFocus();
        else
            elsewhere.grabKeyboardFocus();
        // Lets the focus change come through before it is checked. Where the display grants none,
        // the test is skipped, as the colours would prove nothing.
        c.rig.pump(50);
        if (c.frame.getList().hasKeyboardFocus(true) != k.listFocused)
            GTEST_SKIP() << "the display gives no keyboard focus";

        const auto row = c.paintRow(0, true);
        EXPECT_EQ(row.getPixelAt(399, 0), k.background) << k.listFocused;
        EXPECT_GT(countConsolePixels(row, {4, 0, 60, 22}, k.text), 3) << k.listFocused;
    }
    c.frame.removeFromDesktop();
}

TEST_F(DetailsFrameOnScreen, OnlyARightClickOpensTheLineMenuAndAPaneDeletedUnderItIsLeftAlone)
{
    EditorRig rig;
    auto& state = rig.getCore().getEditorState();
    auto& patch = rig.getCore().getDocumentParts().getPatch();
    auto* module = patch.createOperator(71, 71, LuaScriptOperator::typeId, 0, -1, 0, 0, nullptr);
    ASSERT_NE(module, nullptr);
    auto& buffer = rig.getCore().getRuntime().getPrintBuffer();
    buffer.setEnabled(true);
    buffer.print("x", 1, 71);
    state.getConsoleEntries().drain();

    // Held by a pointer apart from the core, so the pane can be deleted in mid-test while the
    // state it worked on stays. The scroll callback is left empty.
    auto frame = std::make_unique<DetailsFrame>(
        rig.editor(), state.getUiState(),
        DetailsFrame::Services{state.getConsoleEntries(),
                               patch,
                               rig.getCore().getDocumentParts().getRackSettings(),
                               state.getOperatorSelection(),
                               {}});
    frame->setBounds(0, 0, 400, 100);
    frame->addToDesktop(0);
    frame->setVisible(true);

    // Reads the pane's pointer anew at each call, so it must not be used once the pane has been
    // reset.
    auto click = [&](juce::ModifierKeys::Flags button)
    {
        const juce::Point<float> at{60.0f, 10.0f};
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                                juce::ModifierKeys(button), 1.0f, 0, 0, 0, 0, frame.get(), frame.get(),
                                juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
    };

    frame->listBoxItemClicked(0, click(juce::ModifierKeys::leftButtonModifier));
    // Returns whether a menu was open, so false shows that the left click opened none.
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());

    frame->listBoxItemClicked(0, click(juce::ModifierKeys::rightButtonModifier));
    // The pane goes while its menu is still open. Dismissing the menu and pumping the loop then
    // let the menu's result arrive with no pane to act on.
    frame.reset();
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    rig.pump(50);

    // The core outlived the pane, so its state can still show that nothing was selected and no
    // second page was opened.
    EXPECT_TRUE(state.getOperatorSelection().isEmpty());
    EXPECT_EQ(state.getUiState().getSplitMode(), ui::oneWindow);
}

TEST(DetailsFrame, TheButtonTooltipsFollowTheKeyBindings)
{
    ConsoleRig c;
    auto& shortcuts = c.rig.editor().getShortcuts();
    // Starts from no binding at all, whatever the defaults are, to get the bare tooltip. The
    // broadcast tells the listeners that the keys changed.
    shortcuts.clearKeys("debugger--clear-console");
    shortcuts.broadcast();
    EXPECT_EQ(c.frame.getClearLinesButton().getTooltip(), "Clear the console");

    shortcuts.addKey("debugger--clear-console", juce::KeyPress('k', juce::ModifierKeys::ctrlModifier, 0));
    shortcuts.broadcast();

    // The key's description is taken from the shortcuts and not written out, so the expected text
    // follows however they spell it.
    EXPECT_EQ(c.frame.getClearLinesButton().getTooltip(),
              "Clear the console\n\n%SMALL%" + shortcuts.getKeyDescription("debugger--clear-console"));
    // Only the beginning is compared, because this button's binding was left as it came and may
    // add its own key.
    EXPECT_TRUE(c.frame.getClearErrorsButton().getTooltip().startsWith("Clear module errors"));
}
