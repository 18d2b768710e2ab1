/*
 * Checks the dashboard canvas against the patch: which operators get a holder, where their widgets
 * sit, how they are found, selected and moved, and how large the canvas becomes. Most tests fill
 * the patch through shown(), call relayout() and compare the widgets with numbers worked out from
 * the given rectangles. Where a later change has to reach the widget by itself, the test leaves
 * out the second relayout() on purpose. Selection, edit mode, zoom and snapping are set on the
 * fixture's shared objects, which the canvas was built with.
 */
#include "DashboardRig.h"

#include "operators/panel/RotaryOperators.h"

using namespace panelrig;

namespace
{
class DashboardTest : public DashboardFixture
{
};
} // namespace

TEST(PanelGrid, SnappingGoesToTheNearestTenWithHalvesUpwards)
{
    // A half goes towards the larger number, not away from zero: 15 gives 20, but -15 gives -10
    // and -5 gives 0. std::round would turn -1.5 into -2, so the negative halves are the cases
    // that tell the two rules apart.
    const std::pair<int, int> cases[] = {{15, 20}, {-15, -10}, {14, 10}, {-16, -20},
                                         {0, 0},   {5, 10},    {-5, 0}};
    for (const auto& [value, snapped] : cases)
        EXPECT_EQ(panel::snapToPanelGrid(value), snapped) << value;
}

TEST_F(DashboardTest, ObjectsInAHiddenMacroGetTheirHoldersWithTheMacroInOneResync)
{
    auto& macro = shown(panelMacroType, {20, 20, 200, 100}, 0, false);
    // The slider's own flag is on, so only the hidden macro around it keeps it off the canvas.
    auto& inner = shown(SliderOperator::typeId, {10, 10, 100, 30}, macro.getId());
    relayout();
    EXPECT_EQ(canvas.getHolder(macro.getId()), nullptr);
    EXPECT_EQ(canvas.getHolder(inner.getId()), nullptr);

    dynamic_cast<UiOperator&>(macro).getShowUiOnPanel().setValue(true);
    // Called directly for its return value, the holders made in this pass. The macro has to come
    // before its child, because the child's widget is placed inside the macro's.
    const auto created = canvas.syncControllers();

    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0]->getOperatorId(), macro.getId());
    EXPECT_EQ(created[1]->getOperatorId(), inner.getId());
    EXPECT_EQ(widgetOf(inner).getParentComponent(), &widgetOf(macro));
    // The slider's bounds are relative to the macro, so on the canvas it starts at 20 + 10 = 30 on
    // both axes.
    EXPECT_EQ(canvas.getBoundsInCanvas(*created[1]), juce::Rectangle<int>(30, 30, 100, 30));

    // Through the layout broadcast, the insertion point lands right of the macro only.
    dynamic_cast<UiOperator&>(macro).getShowUiOnPanel().setValue(false);
    relayout();
    EXPECT_EQ(canvas.getHolder(inner.getId()), nullptr);
    dynamic_cast<UiOperator&>(macro).getShowUiOnPanel().setValue(true);
    relayout();
    EXPECT_EQ(dashboard.getInsertionParent(), 0);
    // The macro ends at 20 + 200 = 220, and ten more gives 230; y is the macro's top. The slider,
    // made in the same pass, must not move this point or turn the macro into the insertion parent.
    EXPECT_EQ(dashboard.getInsertionPosition(), juce::Point<int>(230, 20));
}

TEST_F(DashboardTest, TheFirstOfAListIsDrawnBehindTheOthers)
{
    auto& a = shown(SliderOperator::typeId, {0, 0, 100, 30});
    auto& b = shown(SliderOperator::typeId, {0, 0, 100, 30});
    auto& c = shown(SliderOperator::typeId, {0, 0, 100, 30});
    relayout();

    // JUCE paints children in index order, so a lower index lies further back. The three
    // rectangles are the same, which leaves the order in the patch as the only thing that can
    // decide.
    EXPECT_LT(canvas.getIndexOfChildComponent(&widgetOf(a)), canvas.getIndexOfChildComponent(&widgetOf(b)));
    EXPECT_LT(canvas.getIndexOfChildComponent(&widgetOf(b)), canvas.getIndexOfChildComponent(&widgetOf(c)));
}

TEST_F(DashboardTest, ASelectedObjectBelowThreePixelsHasOnlyItsCornerHandles)
{
    struct Case
    {
        juce::Rectangle<int> bounds;
        std::size_t handles;
    };
    // One side of two pixels is enough to drop to four handles, whichever side it is; at three by
    // three all eight are there.
    for (const auto& c : {Case{{0, 0, 2, 40}, 4u}, Case{{0, 0, 40, 2}, 4u}, Case{{0, 0, 3, 3}, 8u}})
    {
        SCOPED_TRACE(c.bounds.toString());
        auto& op = shown(SliderOperator::typeId, c.bounds);
        relayout();
        auto& holder = *canvas.getHolder(op.getId());
        EXPECT_TRUE(holder.getHandles().empty());

        selection.setSelection({op.getId()});
        EXPECT_TRUE(holder.isSelected());
        EXPECT_EQ(holder.getHandles().size(), c.handles);
        // Handle 9 is the bottom right one, an 8 x 8 square centred on the corner. For the 2 x 40
        // object it starts at (-2, 36), so its centre is (2, 40). It is looked up in each case, as
        // a corner handle remains even on the smallest object.
        EXPECT_EQ(holder.getHandles().at(9),
                  juce::Rectangle<int>(c.bounds.getWidth() - 4, c.bounds.getHeight() - 4, 8, 8));
        // The outline reaches six pixels past each edge, which adds twelve to both width and
        // height: 3 x 3 becomes 15 x 15.
        EXPECT_EQ(holder.getOutline(),
                  juce::Rectangle<int>(-6, -6, c.bounds.getWidth() + 12, c.bounds.getHeight() + 12));
    }
}

TEST_F(DashboardTest, ArrowKeysMoveTheSelectionByTheGridAndNeverLeftOfZero)
{
    struct Case
    {
        bool snap;
        int key;
        bool shift;
        juce::Point<int> to;
    };
    // Each case starts at (5, 50). With snapping on, a press moves by 10, or by 100 with shift;
    // with it off, by 1, or by 10 with shift. The step is added to the position as it is, so 5
    // becomes 105 and not 100. The last case would reach 5 - 10 = -5 and is held at 0.
    const Case cases[] = {{true, juce::KeyPress::rightKey, true, {105, 50}},
                          {true, juce::KeyPress::downKey, false, {5, 60}},
                          {false, juce::KeyPress::rightKey, true, {15, 50}},
                          {false, juce::KeyPress::upKey, false, {5, 49}},
                          {true, juce::KeyPress::leftKey, false, {0, 50}}};
    dashboard.setEditMode(1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.to.toString());
        // Operators of earlier cases stay in the patch at the same place; selecting just the new
        // one keeps them out of the move.
        auto& op = shown(SliderOperator::typeId, {5, 50, 100, 30});
        relayout();
        selection.setSelection({op.getId()});
        dashboard.setSnapToGrid(c.snap);
        const int before = history.steps();

        EXPECT_TRUE(pressKey(c.key, c.shift));

        EXPECT_EQ(op.getPanelBounds()->getBounds().getPosition(), c.to);
        EXPECT_EQ(widgetOf(op).getPosition(), c.to);
        EXPECT_EQ(history.steps(), before + 1);
        ASSERT_TRUE(undo());
        EXPECT_EQ(widgetOf(op).getPosition(), juce::Point<int>(5, 50));
        // Moves the clock past the meld window, so that the next case's press counts as a step of
        // its own.
        later();
    }

    selection.clear();
    const int before = history.steps();
    // With nothing selected the key is still taken, but no empty step may land in the history.
    EXPECT_TRUE(pressKey(juce::KeyPress::rightKey));
    EXPECT_EQ(history.steps(), before);

    dashboard.setEditMode(0);
    // When locked the canvas refuses the key, which leaves it free for others to handle.
    EXPECT_FALSE(pressKey(juce::KeyPress::rightKey));
}

TEST_F(DashboardTest, AMacroMovedWithItsChildrenCarriesThemAlone)
{
    dashboard.setEditMode(1);
    auto& macro = shown(panelMacroType, {20, 20, 200, 100});
    auto& inner = shown(SliderOperator::typeId, {10, 10, 100, 30}, macro.getId());
    relayout();
    // The child is put before its macro, so the result must not depend on the macro being handled
    // first.
    selection.setSelection({inner.getId(), macro.getId()});

    pressKey(juce::KeyPress::rightKey);

    EXPECT_EQ(macro.getPanelBounds()->getBounds().getX(), 30);
    // The child's position is relative to the macro and stays at 10; on the canvas it still
    // travels along, to 30 + 10 = 40. If it were moved as well, it would end at 50.
    EXPECT_EQ(inner.getPanelBounds()->getBounds().getX(), 10);
    EXPECT_EQ(canvas.getBoundsInCanvas(*canvas.getHolder(inner.getId())).getX(), 40);
}

TEST_F(DashboardTest, TheCanvasFitsItsContentWhenLockedAndFillsTheViewWhenEditing)
{
    struct Case
    {
        int editMode;
        double zoom;
        bool content;
        juce::Rectangle<int> size;
    };
    // Locked, the canvas ends ten pixels past the content: 20 + 100 + 10 = 130 wide and 50 + 30 +
    // 10 = 90 high. While editing it is the view divided by the zoom, so 400 x 300 at zoom 2 gives
    // 200 x 150 and at 0.2 gives 2000 x 1500. Locked with nothing shown, it falls back to the
    // view's size.
    const Case cases[] = {{0, 1.0, true, {0, 0, 130, 90}},   {1, 1.0, true, {0, 0, 400, 300}},
                          {1, 2.0, true, {0, 0, 200, 150}},  {0, 1.0, false, {0, 0, 400, 300}},
                          {1, 0.5, false, {0, 0, 800, 600}}, {1, 0.2, true, {0, 0, 2000, 1500}}};
    auto& op = shown(SliderOperator::typeId, {20, 50, 100, 30});
    // Hidden, so it must not count as content although it lies far outside the view.
    auto& inner = shown(SliderOperator::typeId, {500, 500, 10, 10}, 0, false);
    juce::ignoreUnused(inner);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.editMode * 10 + c.zoom);
        dynamic_cast<UiOperator&>(op).getShowUiOnPanel().setValue(c.content);
        dashboard.setEditMode(c.editMode);
        dashboard.setZoom(c.zoom);
        relayout();
        EXPECT_EQ(canvas.getLocalBounds(), c.size);
    }
}

TEST_F(DashboardTest, TheGridOnBlackIsGrey172AtAQuarterAlpha)
{
    dashboard.setEditMode(1);
    dashboard.setBackgroundColour(juce::Colours::black);
    canvas.setSize(120, 120);

    // Cleared to transparent first, so the black read back below was painted by the canvas.
    juce::Image image(juce::Image::ARGB, 120, 120, true);
    {
        juce::Graphics g(image);
        canvas.paint(g);
    }
    // Column 49 and row 99 carry grid lines, and (10, 10) lies between them. A quarter of 172 over
    // black comes to about 43; the tolerance of one allows for rounding in the blend.
    const auto line = image.getPixelAt(49, 10);
    const auto expected = juce::Colours::black.overlaidWith(juce::Colour(172, 172, 172).withAlpha(0.25f));
    EXPECT_NEAR(line.getRed(), expected.getRed(), 1);
    EXPECT_EQ(image.getPixelAt(10, 99), line);
    EXPECT_EQ(image.getPixelAt(10, 10), juce::Colour(juce::Colours::black));

    dashboard.setEditMode(0);
    juce::Image locked(juce::Image::ARGB, 120, 120, true);
    {
        juce::Graphics g(locked);
        canvas.paint(g);
    }
    EXPECT_EQ(locked.getPixelAt(49, 10), juce::Colour(juce::Colours::black));
}

TEST_F(DashboardTest, ALockedClickSelectsTheInnermostObjectTouched)
{
    dashboard.setEditMode(0);
    auto& macro = shown(panelMacroType, {0, 0, 300, 200});
    auto& inner = shown(RotaryOperator::typeId, {10, 10, 80, 80}, macro.getId());
    relayout();
    testsupport::ignoreXErrors();
    // Puts the canvas in a real window, as clickOnScreen() needs a peer to send its events
    // through.
    viewport.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    viewport.setVisible(true);

    clickOnScreen(widgetOf(inner), {40, 40});
    EXPECT_EQ(selection.getSelectionSubject(), std::vector<int>{inner.getId()});

    // The macro's own surface is not a control: its inner objects carry the listening.
    clickOnScreen(widgetOf(macro), {250, 150});
    EXPECT_EQ(selection.getSelectionSubject(), std::vector<int>{inner.getId()});

    // Editing: the tool layer takes the clicks, not the widgets.
    dashboard.setEditMode(1);
    ASSERT_NE(canvas.getOverlay(), nullptr);
    // The point (50, 50) is over the rotary, yet the overlay is what the hit test finds there.
    EXPECT_EQ(canvas.getComponentAt(juce::Point<int>(50, 50)), canvas.getOverlay());
    viewport.removeFromDesktop();
}

TEST_F(DashboardTest, TheFrontMostDeepestObjectIsFoundAndARectangleFindsEveryOverlap)
{
    auto& macro = shown(panelMacroType, {100, 100, 200, 200});
    auto& inner = shown(SliderOperator::typeId, {10, 10, 50, 50}, macro.getId());
    auto& back = shown(SliderOperator::typeId, {0, 0, 50, 50});
    auto& front = shown(SliderOperator::typeId, {20, 20, 50, 50});
    relayout();

    // On the canvas the inner slider covers 110 to 160, so (120, 120) hits both it and the macro,
    // and the deeper one wins. With the last argument true only macros are found: the same point
    // gives the macro, and (5, 5), which lies on a plain slider, gives 0.
    EXPECT_EQ(canvas.findObjectAt({120, 120}, 0, false), inner.getId());
    EXPECT_EQ(canvas.findObjectAt({120, 120}, 0, true), macro.getId());
    // Both loose sliders cover (30, 30), and the one added later is in front.
    EXPECT_EQ(canvas.findObjectAt({30, 30}, 0, false), front.getId());
    EXPECT_EQ(canvas.findObjectAt({5, 5}, 0, false), back.getId());
    EXPECT_EQ(canvas.findObjectAt({5, 5}, 0, true), 0);
    EXPECT_EQ(canvas.findObjectAt({390, 390}, 0, false), 0);

    // The rectangle spans 60 to 110. It overlaps the macro from 100 and the front slider up to 70;
    // the back slider ends at 50, and the inner one starts at 110, where the rectangle has already
    // ended.
    EXPECT_EQ(canvas.getObjectsIn({60, 60, 50, 50}), (std::set<int>{macro.getId(), front.getId()}));
}

TEST_F(DashboardTest, AMovedOrRemovedOperatorMovesOrTakesItsWidget)
{
    auto& macro = shown(panelMacroType, {0, 0, 300, 200});
    auto& inner = shown(SliderOperator::typeId, {10, 10, 80, 30}, macro.getId());
    relayout();

    // No relayout follows: the change of bounds alone has to move the widget.
    macro.getPanelBounds()->setBounds({40, 40, 300, 200});
    EXPECT_EQ(widgetOf(macro).getPosition(), juce::Point<int>(40, 40));

    // The ids are read before the deletion, because the operators must not be touched after it.
    const int macroId = macro.getId(), innerId = inner.getId();
    patch->deleteOperator(macroId);
    EXPECT_EQ(canvas.getHolder(macroId), nullptr);
    EXPECT_EQ(canvas.getHolder(innerId), nullptr);
    // The tool layer may be the one child left; any other would be a widget that outlived its
    // operator.
    EXPECT_EQ(canvas.getNumChildComponents(), canvas.getOverlay() != nullptr ? 1 : 0);
}

TEST_F(DashboardTest, PanelBoundsFromAFileAreHeldToWhatAWidgetCanTake)
{
    struct Case
    {
        juce::Rectangle<int> stored;
        juce::Rectangle<int> shown;
    };
    // Positions are held to 0 to 16000 and sizes to 1 to 16000. So -50 becomes 0, a width of 0 and
    // a height of -5 both become 1, and values already in range pass through unchanged.
    const Case cases[] = {{{-50, -20, 0, -5}, {0, 0, 1, 1}},
                          {{1000000000, 1000000000, 1000000000, 1000000000}, {16000, 16000, 16000, 16000}},
                          {{30, 40, 100, 20}, {30, 40, 100, 20}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored.toString());
        auto& op = shown(SliderOperator::typeId, {0, 0, 10, 10});
        relayout();
        juce::XmlElement xml("PanelBounds");
        for (const auto& [name, value] : {std::pair<const char*, int>{"X", c.stored.getX()},
                                          {"Y", c.stored.getY()},
                                          {"Width", c.stored.getWidth()},
                                          {"Height", c.stored.getHeight()}})
            xml.createNewChildElement(name)->addTextElement(juce::String(value));
        // The widget has to follow the loaded bounds by itself, as there is no relayout after
        // this.
        ASSERT_TRUE(op.getPanelBounds()->loadFromXml(xml));

        EXPECT_EQ(widgetOf(op).getBounds(), c.shown);
    }
}
