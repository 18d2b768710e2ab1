/*
 * Checks the tool that edits an argument in place on the graph. Mouse events are sent to the
 * rack's overlay, which picks the tool at the press; the tool opens a text editor at the release,
 * or gives way to the lasso if the pointer was dragged far enough. Tests then commit or cancel
 * that editor and compare the operator's argument and the number of undo steps. The tool is still
 * used after it has stopped being the active one, because its editor stays open beyond the click.
 */
#include "ui/pages/graph/ArgTool.h"
#include "patch/descriptors/TypeId.h"
#include "patch/pins/Arguments.h"
#include "ui/pages/graph/ArgPanel.h"
#include "ui/pages/graph/ToolRules.h"
#include "ui/window/PointerInput.h"
#include "values/attributes/AttrString.h"

#include "RackRig.h"

using pointerinput::mouseAt;

namespace
{

class ArgToolTest : public rackrig::RackTest
{
protected:
    void SetUp() override
    {
        rackrig::RackTest::SetUp();
        // A skip in the base class returns only from the base's own SetUp, so it has to be checked
        // again before the rack is used.
        if (IsSkipped())
            return;
        op = add(operators::types::scalarEqual, {0, 0, 100, 30});
        op->getArguments().getTextAttribute(0)->setValue("12");
        auto* panel = boxOf(op).getArgPanel();
        ASSERT_NE(panel, nullptr);
        // Taken after the text is set, as the cell's width depends on it. It is a copy in overlay
        // coordinates and does not follow later changes.
        field = panel->getCells().at(0).area + panel->getPosition();
    }

    ArgTool& tool()
    {
        // The cast gives null both when no tool is active and when another one is; throwing turns
        // either into a plain test failure.
        auto* found = dynamic_cast<ArgTool*>(rack->getOverlay().getActiveTool());
        if (found == nullptr)
            throw std::runtime_error("the argument tool is not active");
        return *found;
    }

    /** A left press on the field, a drag by `by` and the release; returns the tool that took the press. */
    ArgTool& pressOnField(juce::Point<int> by = {})
    {
        auto& overlay = rack->getOverlay();
        const auto at = field.getCentre();
        overlay.mouseDown(mouseAt(overlay, at, at));
        // Fetched between press and release, since a click ends with no active tool and the lookup
        // would then throw.
        auto& pressed = tool();
        if (!by.isOrigin())
            overlay.mouseDrag(mouseAt(overlay, at + by, at));
        overlay.mouseUp(mouseAt(overlay, at + by, at));
        return pressed;
    }

    Operator* op = nullptr;
    juce::Rectangle<int> field;
};

} // namespace

// A narrower field grows by half the shortfall, rounded down, on each side. A width of 40 gains 10
// twice and becomes 60, but 45 gains 7 twice and becomes 59. One row is taken off at top and
// bottom, and a field one row high ends at 0, not below.
TEST(ArgToolEditor, IsAtLeastSixtyWideCentredOnTheFieldAndOnePixelInsideItsRows)
{
    const std::pair<juce::Rectangle<int>, juce::Rectangle<int>> cases[] = {
        {{100, 50, 40, 20}, {90, 51, 60, 18}},
        {{100, 50, 45, 20}, {93, 51, 59, 18}},
        {{100, 50, 70, 20}, {100, 51, 70, 18}},
        {{100, 50, 60, 1}, {100, 51, 60, 0}},
    };
    for (const auto& [cell, expected] : cases)
        EXPECT_EQ(ArgTool::editorArea(cell), expected) << cell.toString();
}

TEST_F(ArgToolTest, AClickOnAFieldOpensItsTextAndAnAcceptedChangeIsOneUndoStep)
{
    const int before = undoSteps();
    auto& argTool = pressOnField();
    EXPECT_EQ(argTool.getOperatorId(), op->getId());
    EXPECT_EQ(argTool.getArgumentKey(), 0);
    auto* text = argTool.getEditor().getTextEditor();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText(), "12");
    EXPECT_EQ(text->getParentComponent()->getBounds(), ArgTool::editorArea(field));
    EXPECT_EQ(text->getFont().getHeight(), ArgPanel::getArgumentFont().getHeight());
    // The overlay is free again although the editor is open.
    EXPECT_EQ(rack->getOverlay().getActiveKind(), 0);

    text->setText("14");
    argTool.getEditor().commit();
    EXPECT_EQ(op->getArguments().getArgumentText(0), "14");
    EXPECT_EQ(undoSteps(), before + 1);
}

TEST_F(ArgToolTest, AnUnchangedOrCancelledEditRecordsNothing)
{
    const int before = undoSteps();
    auto& argTool = pressOnField();
    argTool.getEditor().commit();

    // The reference from the first press is used again below, so this relies on the second press
    // reaching the same tool object.
    pressOnField();
    argTool.getEditor().getTextEditor()->setText("99");
    argTool.getEditor().cancel();

    EXPECT_EQ(op->getArguments().getArgumentText(0), "12");
    EXPECT_EQ(undoSteps(), before);
}

TEST_F(ArgToolTest, ADragOfFivePixelsFromAFieldIsALassoAndOpensNoEditor)
{
    auto& overlay = rack->getOverlay();
    const auto at = field.getCentre();
    overlay.mouseDown(mouseAt(overlay, at, at));
    auto& argTool = tool();
    // Four pixels still count as a click; the fifth hands the gesture over to the lasso.
    overlay.mouseDrag(mouseAt(overlay, at + juce::Point<int>(4, 0), at));
    EXPECT_EQ(overlay.getActiveKind(), (int)rack::tools::ToolKind::argument);
    overlay.mouseDrag(mouseAt(overlay, at + juce::Point<int>(5, 0), at));
    EXPECT_EQ(overlay.getActiveKind(), (int)rack::tools::ToolKind::lasso);
    overlay.mouseUp(mouseAt(overlay, at + juce::Point<int>(5, 0), at));
    EXPECT_EQ(argTool.getEditor().getTextEditor(), nullptr);
}

TEST_F(ArgToolTest, ALockedGraphStillShowsTheIBeamAndEditsArguments)
{
    // Mode 0 locks the graph. Arguments must stay editable in it, so the cursor has to go on
    // promising that.
    settings().setEditMode(0);
    auto& overlay = rack->getOverlay();
    overlay.mouseMove(mouseAt(overlay, field.getCentre(), field.getCentre(), {}));
    EXPECT_EQ(overlay.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::IBeamCursor));

    auto& argTool = pressOnField();
    ASSERT_NE(argTool.getEditor().getTextEditor(), nullptr);
    argTool.getEditor().getTextEditor()->setText("3");
    argTool.getEditor().commit();
    EXPECT_EQ(op->getArguments().getArgumentText(0), "3");
}

TEST_F(ArgToolTest, AnEditorWhoseBoxWentAwayStoresNothing)
{
    auto& argTool = pressOnField();
    argTool.getEditor().getTextEditor()->setText("5");
    patch().deleteOperator(op->getId());
    patch().broadcast();
    EXPECT_EQ(rack->findModule(op->getId()), nullptr);
    // Counted after the deletion, so that only a step added by the commit could change it. The
    // tool still holds the id of an operator that is gone.
    const int before = undoSteps();
    argTool.getEditor().commit();
    EXPECT_EQ(undoSteps(), before);
}

TEST_F(ArgToolTest, ClosedFromItsOwnKeysTheEditorLeavesTheKeysWithTheCanvasButNeverTakesThemFromElsewhere)
{
    // Keyboard focus needs components that are showing in a window, so both sides are put on the
    // desktop.
    viewport.addToDesktop(0);
    viewport.setVisible(true);
    juce::TextEditor elsewhere;
    elsewhere.setBounds(0, 0, 100, 20);
    elsewhere.addToDesktop(0);
    elsewhere.setVisible(true);

    struct CloseCase
    {
        const char* name;
        bool focusMovedAway, accept;
    };
    // Commit and cancel stand in for the keys and the click. In the first two cases the editor has
    // the focus when it closes, so the rack must get it; in the third the other field already has
    // it and must keep it.
    for (const auto& c : {CloseCase{"Return", false, true}, CloseCase{"Escape", false, false},
                          CloseCase{"a click elsewhere", true, true}})
    {
        auto& argTool = pressOnField();
        auto* text = argTool.getEditor().getTextEditor();
        ASSERT_NE(text, nullptr) << c.name;
        text->grabKeyboardFocus();
        if (c.focusMovedAway)
            elsewhere.grabKeyboardFocus();
        if (c.accept)
            argTool.getEditor().commit();
        else
            argTool.getEditor().cancel();
        EXPECT_EQ(rack->hasKeyboardFocus(false), !c.focusMovedAway) << c.name;
        EXPECT_EQ(elsewhere.hasKeyboardFocus(false), c.focusMovedAway) << c.name;
    }
    viewport.removeFromDesktop();
}
