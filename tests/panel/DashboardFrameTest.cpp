/*
 * Drives a dashboard frame with key presses, resizes and changes to the shared settings, then
 * reads the results back from the settings, the patch, the undo history and the frame's own
 * widgets. A press goes from the shortcut table into the frame, which answers whether it took the
 * key. The effects are expected to show at once in the toolbar and the page, so the tests read
 * them without waiting. Edit mode 0 is the locked state and 1 the editable one, and several tests
 * set it first because their outcome depends on it.
 */
#include "DashboardRig.h"

#include "foundation/files/ClipboardText.h"
#include "foundation/settings/DefaultCommands.h"
#include "operators/panel/RotaryOperators.h"
#include "panel/DashboardFrame.h"
#include "support/BroadcastCounter.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/controls/FlatSlider.h"

using namespace panelrig;

namespace
{

class DashboardFrameTest : public DashboardFixture
{
protected:
    // press() finds its key by command name, so both command sets are registered here before any
    // test runs. The frame holds references to services of the base fixture, which outlives it
    // because base members are destroyed after derived ones.
    DashboardFrameTest()
    {
        keyboard::addCoreCommands(shortcuts);
        keyboard::addProcessCommands(shortcuts);
        frame = std::make_unique<panel::DashboardFrame>(
            panel::DashboardServices{*patch, history, selection, dashboardChange, dashboard, panelFactory,
                                     *mappings.local, shortcuts, clipboardText, lanes, playlist, cables});
        frame->setSize(800, 600);
    }

    // Returns the frame's own answer, so true means the key was consumed, not that anything
    // changed. Index 0 picks the first key assigned to the command.
    bool press(const char* command) { return frame->keyPressed(shortcuts.getKeyPress(command, 0)); }

    std::unique_ptr<panel::DashboardFrame> frame;
};

} // namespace

TEST_F(DashboardFrameTest, ZoomIsHeldWithinItsLimitsAndTheSliderResetsToOne)
{
    struct Case
    {
        double from;
        const char* command;
        double to;
        int broadcasts;
    };
    // At a limit the key is still consumed, but the zoom stays put and nothing is broadcast. Away
    // from the limits one step in takes 1.0 to 1.1 with one broadcast, and the default command
    // jumps from 2.5 straight to 1.0.
    const Case cases[] = {{0.2, "view--zoom-out", 0.2, 0},
                          {4.0, "view--zoom-in", 4.0, 0},
                          {1.0, "view--zoom-in", 1.1, 1},
                          {2.5, "view--zoom-default", 1.0, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        // The starting zoom is set before the counter exists, so the counter sees only what the
        // key press causes.
        dashboard.setZoom(c.from);
        testsupport::BroadcastCounter counter(dashboard);

        EXPECT_TRUE(press(c.command));

        EXPECT_NEAR(dashboard.getZoom(), c.to, 1.0e-9);
        EXPECT_EQ(counter.count, c.broadcasts);
        EXPECT_NEAR(frame->getToolbar().getZoomSlider().getValue(), c.to, 1.0e-9);
    }
    EXPECT_EQ(frame->getToolbar().getZoomSlider().getDefaultValue(), 1.0);
}

TEST_F(DashboardFrameTest, TheCanvasIsScaledByTheZoomInsideWhatTheViewportScrolls)
{
    // The object is wider than the 800 pixel frame, so its right edge decides the page width: 1000
    // plus a margin of 10 gives the 1010 expected below.
    shown(SliderOperator::typeId, {0, 0, 1000, 900});
    dashboard.setEditMode(0);
    relayout();
    dashboard.setZoom(2.0);

    auto& page = frame->getDashboard();
    EXPECT_EQ(page.getTransform(), juce::AffineTransform::scale(2.0f));
    auto* scrolled = frame->getViewport().getViewedComponent();
    ASSERT_NE(scrolled, nullptr);
    // A transform leaves the page's own width at 1010, so the viewport has to scroll a separate
    // component sized to the scaled result, here 2020 wide. Without it the scroll range would
    // cover only half of the magnified page.
    EXPECT_EQ(scrolled->getWidth(), 2 * page.getWidth());
    EXPECT_EQ(page.getWidth(), 1010);
}

TEST_F(DashboardFrameTest, LockedPanelsTakeOnlyTheKeysThatEditNothing)
{
    auto& a = shown(SliderOperator::typeId, {0, 0, 100, 30});
    auto& b = shown(SliderOperator::typeId, {0, 50, 100, 30});
    relayout();

    struct Case
    {
        const char* command;
        bool whenLocked;
    };
    // The flag is the expected return of the key press on a locked panel. Copying and moving the
    // selection are still taken, while commands that would alter the patch are left unconsumed.
    const Case cases[] = {{"edit--copy", true},
                          {"edit--select-all", true},
                          {"dashboard--select-child", true},
                          {"edit--paste", false},
                          {"edit--cut", false},
                          {"edit--duplicate", false},
                          {"edit--delete", false},
                          {"modules--bring-to-front", false},
                          {"modules--send-to-back", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        // The state is rebuilt for each case because earlier commands may move the selection. The
        // copy matters for paste: with content available, a refusal comes from the lock and not
        // from an empty clipboard.
        dashboard.setEditMode(0);
        selection.setSelection({a.getId()});
        canvas.copy();
        const int steps = history.steps();

        EXPECT_EQ(press(c.command), c.whenLocked);

        // Checked for accepted and refused keys alike: no undo step may appear, and the selected
        // slider must still be on the panel after cut and delete.
        EXPECT_EQ(history.steps(), steps);
        EXPECT_TRUE(a.isShownOnPanel());
    }
    juce::ignoreUnused(b);

    dashboard.setEditMode(0);
    EXPECT_TRUE(press("view--toggle-lock"));
    EXPECT_EQ(dashboard.getEditMode(), 1);
    // The toggle shows the inverse of the edit mode: it is off in mode 1 and on again once the
    // second press returns to mode 0.
    EXPECT_TRUE(frame->getToolbar().getLockToggle().getToggleState() == false);
    EXPECT_TRUE(press("view--toggle-lock"));
    EXPECT_TRUE(frame->getToolbar().getLockToggle().getToggleState());
}

TEST_F(DashboardFrameTest, StackingOrderMovesTheSelectionToTheFrontOrBackInOneStep)
{
    dashboard.setEditMode(1);
    auto& a = shown(SliderOperator::typeId, {0, 0, 100, 30});
    auto& b = shown(SliderOperator::typeId, {0, 0, 100, 30});
    auto& c = shown(SliderOperator::typeId, {0, 0, 100, 30});
    relayout();
    // Root operators are listed from back to front, so the last id belongs to the object drawn on
    // top.
    const auto order = [this]
    {
        std::vector<int> ids;
        for (auto* op : patch->getRootOperators())
            ids.push_back(op->getId());
        return ids;
    };
    auto& page = frame->getDashboard();
    const auto frontMost = [&page]
    {
        // The tool layer stays on top of everything; the objects come below it.
        auto* top = page.getChildComponent(page.getNumChildComponents() - 2);
        for (const auto& [id, holder] : page.getHolders())
            if (holder->getWidget() == top)
                return id;
        return 0;
    };

    selection.setSelection({a.getId()});
    EXPECT_TRUE(press("modules--bring-to-front"));
    EXPECT_EQ(order(), (std::vector<int>{b.getId(), c.getId(), a.getId()}));
    EXPECT_EQ(frontMost(), a.getId());
    EXPECT_EQ(history.steps(), 1);

    // The selection names a before c, but the patch order is b, c, a at this point. Moving both to
    // the back keeps their relative order from the patch, giving c, a, b.
    selection.setSelection({a.getId(), c.getId()});
    EXPECT_TRUE(press("modules--send-to-back"));
    EXPECT_EQ(order(), (std::vector<int>{c.getId(), a.getId(), b.getId()}));

    // A single undo restores both moved operators, which shows that a selection of several is
    // moved in one step.
    ASSERT_TRUE(undo());
    EXPECT_EQ(order(), (std::vector<int>{b.getId(), c.getId(), a.getId()}));
}

TEST_F(DashboardFrameTest, AWindowShorterThanTheToolbarIsAllToolbar)
{
    // The toolbar wants 30 pixels. At a height of 29 it takes all of them and the viewport gets
    // zero rather than a negative height; at 300 the viewport starts at 30 and keeps 270.
    frame->setSize(500, 29);
    EXPECT_EQ(frame->getToolbar().getBounds(), juce::Rectangle<int>(0, 0, 500, 29));
    EXPECT_EQ(frame->getViewport().getHeight(), 0);

    frame->setSize(500, 300);
    EXPECT_EQ(frame->getToolbar().getHeight(), 30);
    EXPECT_EQ(frame->getViewport().getBounds(), juce::Rectangle<int>(0, 30, 500, 270));
}

TEST_F(DashboardFrameTest, TheToolbarsTooltipsNameTheirKeys)
{
    auto& toolbar = frame->getToolbar();
    struct Case
    {
        mivo::Button* button;
        const char* text;
        const char* command;
    };
    const Case cases[] = {
        {&toolbar.getLockToggle(), "Lock or unlock the graph", "view--toggle-lock"},
        {&toolbar.getSnapToggle(), "Enable or disable snap to grid", "view--toggle-snap-to-grid"},
        {&toolbar.getParentButton(), "Move selection to parent", "dashboard--select-parent"},
        {&toolbar.getChildButton(), "Move selection to child", "dashboard--select-child"},
        {&toolbar.getPreviousButton(), "Move selection to previous sibling",
         "dashboard--select-prev-sibling"},
        {&toolbar.getNextButton(), "Move selection to next sibling", "dashboard--select-next-sibling"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        // The prefix pins the wording, and the second check pins the key description, built from
        // the same shortcut table that the frame uses. The command name must therefore match the
        // button's action.
        EXPECT_TRUE(c.button->getTooltip().startsWith(c.text));
        EXPECT_EQ(c.button->getTooltip(), keyboard::appendKeyDescription(c.text, shortcuts, c.command));
    }
    EXPECT_EQ(toolbar.getZoomSlider().getTooltip(), "Set the magnification level of the panel");

    // The lock toggle and the settings follow each other.
    toolbar.getLockToggle().setToggleState(true, true);
    // Switching the toggle on locks the panel, so the edit mode becomes 0. The snap check below
    // covers the opposite direction, from the setting to the button.
    EXPECT_EQ(dashboard.getEditMode(), 0);
    dashboard.setSnapToGrid(false);
    EXPECT_FALSE(toolbar.getSnapToggle().getToggleState());
}
