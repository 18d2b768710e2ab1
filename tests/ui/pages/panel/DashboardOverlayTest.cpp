#include "DashboardRig.h"

#include "operators/panel/RotaryOperators.h"

#include <algorithm>
#include <set>

using namespace panelrig;

namespace
{

class DashboardOverlayTest : public DashboardFixture
{
protected:
    DashboardOverlayTest() { dashboard.setEditMode(1); }

    panel::Dashboard::Overlay& overlay()
    {
        auto* o = canvas.getOverlay();
        if (o == nullptr)
            throw std::runtime_error("no overlay");
        return *o;
    }

    juce::Rectangle<int> boundsOf(Operator& op) { return op.getPanelBounds()->getBounds(); }

    static juce::ModifierKeys left(int extra = 0)
    {
        return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | extra);
    }
};

} // namespace

TEST_F(DashboardOverlayTest, TheOverlayCoversTheCanvasOnlyWhileEditingWithMappingModeOff)
{
    relayout();
    EXPECT_NE(canvas.getOverlay(), nullptr);
    EXPECT_EQ(canvas.getOverlay()->getBounds(), canvas.getLocalBounds());

    mappings.mapper->setMappingMode(true);
    EXPECT_EQ(canvas.getOverlay(), nullptr);
    mappings.mapper->setMappingMode(false);
    EXPECT_NE(canvas.getOverlay(), nullptr);

    dashboard.setEditMode(0);
    EXPECT_EQ(canvas.getOverlay(), nullptr);
}

TEST_F(DashboardOverlayTest, AHandleIsGrabbedWithinFourPixelsAndTheSmallestIdWins)
{
    auto& first = shown(SliderOperator::typeId, {100, 100, 50, 50});
    auto& second = shown(SliderOperator::typeId, {150, 150, 50, 50});
    relayout();
    selection.setSelection({second.getId(), first.getId()});

    // Both objects have a handle at (150, 150): the first one's bottom-right, the second one's top-left.
    auto* holder = overlay().findHandleHolder({150, 150});
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->getOperatorId(), first.getId());
    EXPECT_EQ(overlay().zoneUnder(*holder, {150, 150}), 9);

    struct Case
    {
        juce::Point<int> at;
        int zone;
    };
    for (const auto& c : {Case{{157, 125}, 6}, Case{{158, 125}, 0}, Case{{125, 92}, 2}, Case{{125, 125}, 5},
                          Case{{125, 88}, 0}})
        EXPECT_EQ(overlay().zoneUnder(*canvas.getHolder(first.getId()), c.at), c.zone) << c.at.toString();
}

TEST_F(DashboardOverlayTest, CtrlClickDeselectsOnReleaseButCtrlDragMovesAndKeepsTheSelection)
{
    dashboard.setSnapToGrid(false);
    auto& a = shown(SliderOperator::typeId, {100, 100, 50, 30});
    auto& b = shown(SliderOperator::typeId, {200, 100, 50, 30});
    relayout();
    selection.setSelection({a.getId(), b.getId()});
    const auto ctrl = left(juce::ModifierKeys::ctrlModifier);

    drag(overlay(), {220, 110}, {{230, 110}}, ctrl);
    EXPECT_EQ(selection.getSelectionSubject(), (std::vector<int>{a.getId(), b.getId()}));
    EXPECT_EQ(boundsOf(b).getX(), 210);
    EXPECT_EQ(boundsOf(a).getX(), 110);

    drag(overlay(), {230, 110}, {}, ctrl);
    EXPECT_EQ(selection.getSelectionSubject(), std::vector<int>{a.getId()});

    // Shift adds, a plain click on a selected object keeps the whole selection.
    drag(overlay(), {230, 110}, {}, left(juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(selection.size(), 2);
    drag(overlay(), {120, 110}, {});
    EXPECT_EQ(selection.size(), 2);
}

TEST_F(DashboardOverlayTest, ARightHandleDragWidensEverySelectedObjectInOneStep)
{
    dashboard.setSnapToGrid(false);
    auto& a = shown(SliderOperator::typeId, {20, 20, 50, 30});
    auto& b = shown(SliderOperator::typeId, {20, 80, 60, 30});
    auto& c = shown(SliderOperator::typeId, {20, 140, 70, 30});
    relayout();
    selection.setSelection({a.getId(), b.getId(), c.getId()});
    const int before = history.steps();

    drag(overlay(), {70, 35}, {{80, 40}, {95, 60}});

    EXPECT_EQ(boundsOf(a), juce::Rectangle<int>(20, 20, 75, 30));
    EXPECT_EQ(boundsOf(b), juce::Rectangle<int>(20, 80, 85, 30));
    EXPECT_EQ(boundsOf(c), juce::Rectangle<int>(20, 140, 95, 30));
    EXPECT_EQ(history.steps(), before + 1);

    ASSERT_TRUE(undo());
    EXPECT_EQ(boundsOf(c), juce::Rectangle<int>(20, 140, 70, 30));
    EXPECT_EQ(widgetOf(c).getBounds(), juce::Rectangle<int>(20, 140, 70, 30));
}

TEST_F(DashboardOverlayTest, MovesAndResizesKeepSizesWithinLimitsAndTheCornerOnTheCanvas)
{
    struct Case
    {
        const char* name;
        bool snap;
        juce::Rectangle<int> from;
        juce::Point<int> press;
        juce::Point<int> by;
        juce::Rectangle<int> to;
    };
    const Case cases[] = {
        {"snapped move lands on the grid", true, {3, 7, 50, 30}, {20, 20}, {4, 3}, {0, 10, 50, 30}},
        {"snapped resize keeps the edge's offset", true, {3, 7, 50, 30}, {53, 22}, {12, 0}, {3, 7, 60, 30}},
        {"left edge past the right one", false, {100, 50, 50, 30}, {100, 65}, {200, 0}, {149, 50, 1, 30}},
        {"top-left corner above the canvas",
         false,
         {100, 50, 50, 30},
         {100, 50},
         {-300, -300},
         {0, 0, 150, 80}},
        {"move left of the canvas", false, {100, 50, 50, 30}, {120, 60}, {-300, 0}, {0, 50, 50, 30}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        dashboard.setSnapToGrid(c.snap);
        auto& op = shown(SliderOperator::typeId, c.from);
        relayout();
        selection.setSelection({op.getId()});

        drag(overlay(), c.press, {c.press + c.by});

        EXPECT_EQ(boundsOf(op), c.to);
        dynamic_cast<UiOperator&>(op).getShowUiOnPanel().setValue(false);
        relayout();
        later();
    }
}

TEST_F(DashboardOverlayTest, ScrollingTheViewDuringAMoveKeepsTheObjectUnderThePointer)
{
    struct Case
    {
        double zoom;
        juce::Point<int> scroll;
        juce::Rectangle<int> to;
    };
    // The pointer stays put on the screen: the view's scroll, in canvas pixels, is added to the drag.
    const Case cases[] = {{1.0, {60, 40}, {170, 140, 50, 30}},
                          {2.0, {60, 40}, {140, 120, 50, 30}},
                          {1.0, {0, 0}, {110, 100, 50, 30}}};

    dashboard.setSnapToGrid(false);
    shown(SliderOperator::typeId, {1500, 1200, 20, 20}); // makes the canvas larger than the view
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << ", scrolled " << c.scroll.toString());
        dashboard.setZoom(c.zoom);
        auto& op = shown(SliderOperator::typeId, {100, 100, 50, 30});
        relayout();
        selection.setSelection({op.getId()});
        viewport.setViewPosition(0, 0);

        const juce::Point<int> press{120, 110}, to{130, 110};
        overlay().mouseDown(mouseAt(overlay(), press, press));
        overlay().mouseDrag(mouseAt(overlay(), to, press));
        EXPECT_EQ(widgetOf(op).getX(), 110);

        viewport.setViewPosition(c.scroll);
        ASSERT_EQ(viewport.getViewPosition(), c.scroll);
        // The press and the pointer, fixed on the screen, now lie that much further into the (unscaled)
        // canvas.
        overlay().mouseDrag(mouseAt(overlay(), to + c.scroll, press + c.scroll));
        overlay().mouseUp(mouseAt(overlay(), to + c.scroll, press + c.scroll));

        EXPECT_EQ(boundsOf(op), c.to);
        dynamic_cast<UiOperator&>(op).getShowUiOnPanel().setValue(false);
        relayout();
        later();
    }
}

TEST_F(DashboardOverlayTest, AGestureThatEndsWhereItBeganRecordsNothing)
{
    auto& op = shown(SliderOperator::typeId, {100, 100, 50, 30});
    relayout();
    selection.setSelection({op.getId()});

    drag(overlay(), {120, 110}, {{160, 110}, {120, 110}});

    EXPECT_EQ(history.steps(), 0);
    EXPECT_EQ(boundsOf(op), juce::Rectangle<int>(100, 100, 50, 30));
}

TEST_F(DashboardOverlayTest, TheLassoSelectsWhatItTouchesAddsWithShiftAndRemovesWithCtrl)
{
    auto& macro = shown(panelMacroType, {200, 0, 150, 150});
    auto& inner = shown(SliderOperator::typeId, {10, 10, 40, 20}, macro.getId());
    auto& a = shown(SliderOperator::typeId, {10, 10, 40, 20});
    auto& b = shown(SliderOperator::typeId, {10, 200, 40, 20});
    relayout();

    // Anchored at the first drag, from an empty spot across a's bottom edge and into the macro's top strip,
    // where inner sits.
    const std::set<int> hits{macro.getId(), inner.getId(), a.getId()};
    struct Case
    {
        const char* name;
        int modifier;
        std::vector<int> before;
        std::set<int> after;
    };
    const Case cases[] = {
        {"alone", 0, {b.getId()}, hits},
        {"with shift",
         juce::ModifierKeys::shiftModifier,
         {b.getId()},
         {macro.getId(), inner.getId(), a.getId(), b.getId()}},
        {"with ctrl", juce::ModifierKeys::ctrlModifier, {a.getId(), b.getId()}, {b.getId()}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        selection.setSelection(c.before);

        drag(overlay(), {5, 100}, {{6, 100}, {100, 60}, {215, 25}}, left(c.modifier));

        const auto& got = selection.getSelectionSubject();
        EXPECT_EQ(std::set<int>(got.begin(), got.end()), c.after);
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
        EXPECT_EQ(overlay().getNumChildComponents(), 0) << "the lasso goes with the release";
    }
}

TEST_F(DashboardOverlayTest, AClickOnTheEmptyCanvasClearsTheSelectionAndMovesTheInsertionPoint)
{
    auto& op = shown(SliderOperator::typeId, {100, 100, 50, 30});
    relayout();
    selection.setSelection({op.getId()});

    drag(overlay(), {303, 207}, {}, left(juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(selection.size(), 1);

    drag(overlay(), {303, 207}, {});
    EXPECT_TRUE(selection.isEmpty());
    EXPECT_EQ(dashboard.getInsertionParent(), 0);
    EXPECT_EQ(dashboard.getInsertionPosition(), juce::Point<int>(300, 210));

    drag(overlay(), {120, 110}, {});
    EXPECT_EQ(dashboard.getInsertionParent(), op.getId());
    EXPECT_EQ(dashboard.getInsertionPosition(), juce::Point<int>(20, 10));
}

TEST_F(DashboardOverlayTest, AnObjectPartlyOutsideItsMacroIsMarkedOverTheHiddenPart)
{
    auto& macro = shown(panelMacroType, {100, 100, 100, 100});
    struct Case
    {
        const char* name;
        juce::Rectangle<int> bounds;
        juce::Rectangle<int> marked;
        bool outlined;
    };
    const Case cases[] = {
        {"inside", {10, 10, 50, 50}, {}, false},
        {"past the right edge", {80, 10, 50, 20}, {200, 110, 30, 20}, true},
        {"past the bottom edge", {10, 90, 20, 30}, {110, 200, 20, 20}, true},
        {"past both", {90, 90, 20, 20}, {190, 190, 20, 20}, true},
        {"wholly outside", {120, 10, 20, 20}, {220, 110, 20, 20}, true},
        {"past the left edge only", {-10, 10, 20, 20}, {}, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto& inner = shown(SliderOperator::typeId, c.bounds, macro.getId());
        relayout();
        const auto& marks = overlay().getOverflowMarks();
        if (c.marked.isEmpty() && !c.outlined)
        {
            EXPECT_TRUE(marks.empty() || marks.front().area.isEmpty());
        }
        else
        {
            ASSERT_EQ(marks.size(), 1u);
            EXPECT_EQ(marks.front().area.getBounds(), c.marked);
            EXPECT_EQ(marks.front().outline.isEmpty(), !c.outlined);
        }
        dynamic_cast<UiOperator&>(inner).getShowUiOnPanel().setValue(false);
        relayout();
    }
}

TEST_F(DashboardOverlayTest, APanelUnlockedWithAnObjectAlreadyOutOfItsMacroMarksItWhereItIs)
{
    // The page puts the canvas away from the window's corner, as the editor does.
    juce::Component page;
    page.setSize(800, 600);
    page.addAndMakeVisible(viewport);
    viewport.setTopLeftPosition(240, 100);
    dashboard.setEditMode(0);
    auto& macro = shown(panelMacroType, {100, 100, 100, 100});
    shown(SliderOperator::typeId, {80, 10, 50, 20}, macro.getId());
    relayout();

    dashboard.setEditMode(1);

    ASSERT_NE(canvas.getOverlay(), nullptr);
    const auto& marks = canvas.getOverlay()->getOverflowMarks();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks.front().area.getBounds(), juce::Rectangle<int>(200, 110, 30, 20));
    page.removeChildComponent(&viewport);
}

namespace
{
/** The texts of a menu's items in order, with "-" for a separator and a "(off)" mark on disabled ones. */
std::vector<juce::String> itemsOf(const juce::PopupMenu& menu)
{
    std::vector<juce::String> texts;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        texts.push_back(item.isSeparator ? juce::String("-") : item.text + (item.isEnabled ? "" : " (off)"));
    }
    return texts;
}
} // namespace

TEST_F(DashboardOverlayTest, TheObjectMenuOffersPasteOnlyOnAMacroAndTheCanvasMenuOnlyWithAPatchClipboard)
{
    auto& macro = shown(panelMacroType, {100, 100, 200, 150});
    auto& slider = shown(SliderOperator::typeId, {10, 10, 100, 30}, macro.getId());
    relayout();
    panel::Dashboard::Overlay::MenuItems items;

    const std::vector<juce::String> sliderMenu{"Add Object From Search",
                                               "-",
                                               "Cut",
                                               "Copy",
                                               "Duplicate",
                                               "-",
                                               "Bring to Front",
                                               "Send to Back",
                                               "-",
                                               "Locate in Graph",
                                               "-",
                                               "Delete",
                                               "-",
                                               "Import...",
                                               "Export..."};
    EXPECT_EQ(itemsOf(overlay().makeObjectMenu(*canvas.getHolder(slider.getId()), items)), sliderMenu);

    auto macroMenu = itemsOf(overlay().makeObjectMenu(*canvas.getHolder(macro.getId()), items));
    EXPECT_NE(std::find(macroMenu.begin(), macroMenu.end(), "Paste (off)"), macroMenu.end());
    clipboardText = "PATCH//<Fragment/>";
    macroMenu = itemsOf(overlay().makeObjectMenu(*canvas.getHolder(macro.getId()), items));
    EXPECT_NE(std::find(macroMenu.begin(), macroMenu.end(), "Paste"), macroMenu.end());

    const auto canvasMenu = itemsOf(overlay().makeCanvasMenu(items));
    // Without building blocks the two separators around them are one.
    EXPECT_EQ(canvasMenu, (std::vector<juce::String>{"Add Object From Search", "-", "Paste", "-", "Import"}));
    clipboardText = "TRACKS//x";
    EXPECT_EQ(itemsOf(overlay().makeCanvasMenu(items))[2], "Paste (off)");
}

TEST_F(DashboardOverlayTest, ARightClickSelectsTheObjectAloneOrWithShiftAddsItAndItsDeleteHidesIt)
{
    auto& a = shown(SliderOperator::typeId, {10, 10, 100, 30});
    auto& b = shown(SliderOperator::typeId, {10, 100, 100, 30});
    relayout();
    selection.setSelection({a.getId()});
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);

    drag(overlay(), {20, 110}, {}, right);
    EXPECT_EQ(selection.getSelectionSubject(), std::vector<int>{b.getId()});
    drag(overlay(), {20, 20}, {},
         juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(selection.size(), 2);
    juce::PopupMenu::dismissAllActiveMenus();

    // Right clicks set the insertion point too: the object's parent at (10, 10) is the menu's target.
    overlay().objectMenuChosen(3, a.getId(), panel::resolveInsertionTarget(dashboard, *patch), {});
    EXPECT_FALSE(a.isShownOnPanel());
    EXPECT_FALSE(b.isShownOnPanel());
    EXPECT_EQ(patch->findOperator(a.getId()), &a);
}
