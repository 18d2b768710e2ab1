/*
 * Exercises the whole graph canvas over a real core: boxes, cables, levels, scrolling, zoom,
 * selection, clipboard, menus and drag and drop. The fixture builds a patch before the canvas
 * exists and passes the canvas pointers to the core's parts; tests then act through mouse events,
 * keys or canvas methods and read both the patch and the canvas. Three coordinate systems meet
 * here: stored positions count from the patch origin, canvas positions are those plus 40000 both
 * ways, and the viewport scrolls over a region of the canvas. A direct edit of the patch reaches
 * the canvas after a broadcast, an attribute's own notice or an explicit update.
 */
#include "RackRig.h"

#include "foundation/files/ClipboardText.h"
#include "foundation/notification/BroadcastFlag.h"
#include "foundation/settings/DefaultCommands.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/NotifyAction.h"
#include "library/LibFolder.h"
#include "library/Library.h"
#include "library/LibraryAddress.h"
#include "operators/MacroOperator.h"
#include "patch/PatchActions.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/operators/SubComponentFactory.h"
#include "patch/pins/Arguments.h"
#include "patch/pins/Pins.h"
#include "patch/settings/RackSettings.h"
#include "root/DocumentParts.h"
#include "root/EditorState.h"
#include "root/PluginProcess.h"
#include "root/RealTimeRuntime.h"
#include "sequencers/MonoStepSequencerOperator.h"
#include "support/HeapCounter.h"
#include "support/PngFile.h"
#include "ui/pages/graph/CableNest.h"
#include "ui/pages/graph/DragSet.h"
#include "ui/pages/graph/Rack.h"
#include "ui/pages/graph/RackLabels.h"
#include "ui/pages/graph/RackMenus.h"
#include "ui/pages/graph/RackModule.h"
#include "ui/pages/graph/RackOverlay.h"
#include "ui/pages/graph/RoutingFrame.h"
#include "ui/window/EditorRig.h"
#include "ui/window/PointerInput.h"
#include "values/attributes/AreaAttribute.h"

#include <gtest/gtest.h>

using pointerinput::mouseAt;

namespace
{

/**
    A real processor core with a patch of 50 modules: 40 at the root in rows,
    chained by cables, and two macros of 4 inner modules each. The canvas sits
    in a viewport of 800 x 600 as the graph page puts it there.
*/
class RackCanvasTest : public rackrig::RackTest
{
protected:
    void customise(RackContext& context) override
    {
        // The patch comes first, so the canvas made from this context finds it complete. The
        // library and the keys are filled here too, since the context keeps pointers to them and
        // not copies of their contents.
        buildPatch();
        blocks.addFolder(library::createBuiltInFolder(blocks));
        keyboard::addCoreCommands(shortcuts);
        keyboard::addProcessCommands(shortcuts);
        auto& state = core->getEditorState();
        auto& parts = core->getDocumentParts();
        // The three orders are handed over as pointers to the runtime's own lists, so an order set
        // later by a test is what the canvas reads for its badges.
        context.setupEventOrder = &core->getRuntime().getResetOrder();
        context.eventSourceOrder = &core->getRuntime().getTickOrder();
        context.eventDestinationOrder = &core->getRuntime().getProcessingOrder();
        context.lanes = &parts.getLanes();
        context.playlist = &parts.getPlaylist();
        context.mappings = &parts.getControllerMappings();
        context.shortcuts = &shortcuts;
        context.clipboard = &state.getClipboard();
        context.library = &blocks;
    }

    /** Adds an operator without broadcasting: the patch is built before the canvas, and tests broadcast
        when they want the canvas to follow. */
    Operator* add(int type, int parent, juce::Rectangle<int> bounds)
    {
        return rackrig::placeOperator(patch(), type, parent, bounds);
    }

    // Adds one cable at most: the first pair of outlet and inlet with equal types that the patch
    // accepts. A refused pair is passed over for the next one, and two modules that do not fit
    // stay unconnected without a failure. The null check also covers the first module of a chain,
    // which has nothing before it.
    static void connect(Patch& p, Operator* from, Operator* to)
    {
        if (from == nullptr || to == nullptr || from->getOutlets() == nullptr || to->getInlets() == nullptr)
            return;
        auto& outs = *from->getOutlets();
        auto& ins = *to->getInlets();
        for (int o = 0; o < outs.size(); ++o)
            for (int i = 0; i < ins.size(); ++i)
                if (outs.getType(o) == ins.getType(i) &&
                    p.addCable({from->getId(), outs.getKey(o), to->getId(), ins.getKey(i), outs.getType(o)}))
                    return;
    }

    void buildPatch()
    {
        auto& p = patch();
        // One type for each of the five rows, eight modules to a row. Index i therefore stands at
        // column i % 8 and row i / 8: rootIds[9] is row 1, column 1, at patch position (150, 110).
        const int types[] = {95, 96, 150, 135, 151};
        // Five chains run through the grid side by side. Module 0 leads to 5, 5 to 8 and 8 to 13,
        // since columns 0 and 5 share a slot and the slots carry over into the next row.
        Operator* previous[5] = {};
        for (int i = 0; i < 40; ++i)
        {
            const int column = i % 8, row = i / 8;
            auto* op = add(types[row], 0, {20 + column * 130, 20 + row * 90, 100, 30});
            ASSERT_NE(op, nullptr) << "type " << types[row];
            connect(p, previous[column % 5], op);
            previous[column % 5] = op;
            rootIds.push_back(op->getId());
        }
        for (int m = 0; m < 2; ++m)
        {
            auto* macro = add(MacroOperator::typeId, 0, {20 + m * 260, 480, 100, 30});
            ASSERT_NE(macro, nullptr);
            macroIds.push_back(macro->getId());
            Operator* last = nullptr;
            for (int k = 0; k < 4; ++k)
            {
                auto* inner = add(95, macro->getId(), {40 + k * 140, 40 + k * 60, 100, 30});
                ASSERT_NE(inner, nullptr);
                connect(p, last, inner);
                last = inner;
            }
        }
        // One broadcast at the end, after which the patch counts as complete.
        p.broadcast();
    }

    size_t cablesOnLevel(int level)
    {
        auto& p = patch();
        size_t count = 0;
        // A cable belongs to the level of its source, looked up after the cable is put into the
        // macro form. The canvas keys its cables in that form as well, and tests turn a key back
        // with toModuleForm() to reach its configuration.
        for (const auto& cable : p.getCables())
            if (auto* source = p.getOperator(p.toMacroForm(cable).getSourceId());
                source && source->getParentId() == level)
                ++count;
        return count;
    }

    void savePicture(const char* name)
    {
        // Pictures are written just when the variable names a folder, so an ordinary run leaves no
        // files behind.
        if (const char* folder = std::getenv("TAV_GRAPH_SHOTS"))
            testsupport::writePng(viewport.createComponentSnapshot(viewport.getLocalBounds()),
                                  juce::File(folder).getChildFile(name));
    }

    keyboard::Shortcuts shortcuts;
    library::Library blocks;
    // Ids in the order of creation, which is also the order of the level's operator list. Inner
    // modules of the macros are not recorded.
    std::vector<int> rootIds, macroIds;
};

} // namespace

TEST_F(RackCanvasTest, ShowsTheRootLevelsBoxesAndCablesOfARealPatch)
{
    EXPECT_EQ(rack->getModules().size(), rootIds.size() + macroIds.size());
    EXPECT_EQ(rack->getCableNest().getCables().size(), cablesOnLevel(0));
    // Equal counts would also hold with no cables at all, so the test asks for a good number of
    // them.
    EXPECT_GT(cablesOnLevel(0), 20u);

    for (const auto& [id, cable] : rack->getCableNest().getCables())
        EXPECT_GE(cable->getPoints().size(), 4u);

    // The region is one screen (less the scroll bar the wide content needs) from the patch origin,
    // grown to what the level holds.
    const juce::Rectangle<int> screen(40000, 40000, viewport.getViewWidth(), viewport.getViewHeight());
    EXPECT_EQ(screen.getHeight(), 600 - viewport.getScrollBarThickness());
    EXPECT_EQ(container->getRegion(), screen.getUnion(rack->getContentBounds()));
    savePicture("graph-root.png");
}

TEST_F(RackCanvasTest, ABoxWithEmptyGraphBoundsTakesNoPartInTheContentOrTheInsertPoint)
{
    const auto before = rack->getContentBounds();
    const auto insertBefore = insertPoint.position;
    // Were this box counted, the content would start at canvas x 37000 and stretch the scrolling
    // area far to the left.
    auto* op = add(95, 0, {-3000, -2000, 0, 0});
    ASSERT_NE(op, nullptr);
    patch().broadcast();

    ASSERT_NE(rack->findModule(op->getId()), nullptr);
    EXPECT_EQ(rack->getContentBounds(), before);
    EXPECT_EQ(insertPoint.position, insertBefore);
    // Neither does a box that is empty in one direction only.
    op->getGraphBounds()->setBounds({-3000, -2000, 0, 50});
    rack->findModule(op->getId())->followGraphBounds();
    EXPECT_EQ(rack->getContentBounds(), before);
}

TEST_F(RackCanvasTest, SwitchingToAMacroAndBackKeepsEachLevelsScrollPosition)
{
    // At double size the content is wider and higher than the view, so that there is a position to
    // scroll to and to remember.
    settings().setZoom(2.0);
    viewport.setViewPosition(300, 200);
    const auto rootPosition = viewport.getViewPosition();

    settings().setLayer(macroIds[0]);
    EXPECT_EQ(rack->getLevel(), macroIds[0]);
    EXPECT_EQ(rack->getModules().size(), 4u);
    // The lowest inner box ends at patch y 250. The insert point goes 20 below it, at the left
    // edge of the leftmost box, x 40.
    EXPECT_EQ(insertPoint.position, juce::Point<int>(40040, 40270));
    // A level not visited before opens at its origin instead of taking over the root's position.
    EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>());
    viewport.setViewPosition(50, 60);
    const auto macroPosition = viewport.getViewPosition();
    // Should the macro have no room to scroll, the position would stay at zero and the comparison
    // at the end would prove nothing.
    ASSERT_NE(macroPosition, juce::Point<int>());
    savePicture("graph-macro.png");

    settings().setLayer(0);
    EXPECT_EQ(viewport.getViewPosition(), rootPosition);
    settings().setLayer(macroIds[0]);
    EXPECT_EQ(viewport.getViewPosition(), macroPosition);
}

TEST_F(RackCanvasTest, ADoubleClickOnEmptyCanvasInsideAMacroGoesUpOneLevelInOneUndoStep)
{
    settings().setLayer(macroIds[1]);
    auto& overlay = rack->getOverlay();
    // The inner boxes end at patch x 560 and y 250, so this point is over none of them.
    const juce::Point<int> empty(40700, 40500);
    overlay.mouseDoubleClick(mouseAt(overlay, empty, empty));
    EXPECT_EQ(settings().getLayer(), 0);
    EXPECT_EQ(rack->getLevel(), 0);

    // Going up was recorded, so a single undo leads back into the macro.
    core->getUndoHandler().undo();
    EXPECT_EQ(rack->getLevel(), macroIds[1]);
}

TEST_F(RackCanvasTest, TheShownMacroLeavingThePatchShowsTheRoot)
{
    settings().setLayer(macroIds[0]);
    ASSERT_EQ(rack->getLevel(), macroIds[0]);

    auto& p = patch();
    // The delete action is wrapped so that the patch broadcasts after it, and again after its undo
    // and redo; the canvas learns of the loss that way.
    ASSERT_TRUE(core->performAction(makeNotifyAction(p, makeDeleteModuleAction(p, macroIds[0])), false));
    EXPECT_EQ(rack->getLevel(), 0);
    EXPECT_EQ(settings().getLayer(), 0);
    // One macro is left beside the root's modules. The deleted one's inner modules were not on
    // this level.
    EXPECT_EQ(rack->getModules().size(), rootIds.size() + 1);

    core->getUndoHandler().undo();
    // The undo brings the macro back as a box of the root; the count shows that the canvas stayed
    // at the root and did not jump back inside.
    EXPECT_EQ(rack->getModules().size(), rootIds.size() + 2);
    core->getUndoHandler().redo();
    EXPECT_EQ(rack->getLevel(), 0);
    EXPECT_EQ(rack->getModules().size(), rootIds.size() + 1);
    savePicture("graph-after-delete.png");
}

TEST_F(RackCanvasTest, DraggingABoxMovesItOnTheGridAsOneUndoStep)
{
    auto& overlay = rack->getOverlay();
    auto* box = rack->findModule(rootIds[0]);
    ASSERT_NE(box, nullptr);
    const auto start = box->getBounds();
    const auto press = start.getCentre();

    overlay.mouseDown(mouseAt(overlay, press, press));
    // The press alone selects the box, before any movement.
    EXPECT_TRUE(selection().contains(rootIds[0]));
    overlay.mouseDrag(mouseAt(overlay, press + juce::Point<int>(24, 13), press));
    overlay.mouseUp(mouseAt(overlay, press + juce::Point<int>(24, 13), press));

    // The grid is 10 pixels, so a drag of (24, 13) moves the box by (20, 10). The stored rectangle
    // below moves by the same amount, less the canvas offset of 40000.
    EXPECT_EQ(box->getBounds(), start + juce::Point<int>(20, 10));
    EXPECT_EQ(patch().getOperator(rootIds[0])->getGraphBounds()->getBounds(),
              start - juce::Point<int>(40000, 40000) + juce::Point<int>(20, 10));

    core->getUndoHandler().undo();
    EXPECT_EQ(box->getBounds(), start);
}

TEST_F(RackCanvasTest, DraggingTheLeftHandlePastTheRightEdgeStopsAtTheMinimumWidth)
{
    auto& overlay = rack->getOverlay();
    auto* box = rack->findModule(rootIds[9]);
    ASSERT_NE(box, nullptr);
    selection().setSelection({rootIds[9]});
    const auto start = box->getBounds();
    // Two pixels left of the box, so the handle has to be found although the pointer is over no
    // box.
    const juce::Point<int> handle(start.getX() - 2, start.getY() + 12); // handle 4 reaches outside the box

    overlay.mouseDown(mouseAt(overlay, handle, handle));
    overlay.mouseDrag(mouseAt(overlay, handle + juce::Point<int>(200, 0), handle));
    overlay.mouseUp(mouseAt(overlay, handle + juce::Point<int>(200, 0), handle));
    // The right edge stays where it was and the width is held at 10. The pointer went 200 pixels
    // on a box 100 wide, which would otherwise turn the rectangle inside out.
    EXPECT_EQ(box->getBounds(),
              juce::Rectangle<int>(start.getRight() - 10, start.getY(), 10, start.getHeight()));
}

TEST_F(RackCanvasTest, ALassoSelectsTheBoxesAndCablesItMeets)
{
    auto& overlay = rack->getOverlay();
    // The band starts where the drag first passes 5 pixels from the press.
    const juce::Point<int> from(40005, 40005), anchor(40010, 40010), to(40270, 40060);
    overlay.mouseDown(mouseAt(overlay, from, from));
    overlay.mouseDrag(mouseAt(overlay, anchor, from));
    // Reaching the anchor starts the band, which has no size yet and so selects nothing.
    EXPECT_TRUE(selection().isEmpty());
    overlay.mouseDrag(mouseAt(overlay, to, from));
    overlay.mouseUp(mouseAt(overlay, to, from));

    // The band covers patch x 10 to 270. The first two boxes span 20 to 120 and 150 to 250; the
    // third starts at 280 and stays out.
    EXPECT_EQ(selection().getSelectionSubject(), (std::vector<int>{rootIds[0], rootIds[1]}));

    // A click on empty canvas empties the selection again.
    const juce::Point<int> empty(40700, 40700);
    overlay.mouseDown(mouseAt(overlay, empty, empty));
    overlay.mouseUp(mouseAt(overlay, empty, empty));
    EXPECT_TRUE(selection().isEmpty());
}

TEST_F(RackCanvasTest, AltWheelZoomsAboutThePointerAndHoldsAtTheLimits)
{
    auto& overlay = rack->getOverlay();
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.25f;
    const juce::Point<int> at(40300, 40200);
    auto event = mouseAt(overlay, at, at, juce::ModifierKeys::altModifier);
    overlay.mouseWheelMove(event, wheel);
    // One wheel step of 0.25 multiplies the zoom by 1.1.
    EXPECT_NEAR(settings().getZoom(), 1.1, 1e-9);

    // Forty more steps would reach nearly 50 without a limit, and forty back from 4.0 would fall
    // below 0.1, so both loops run well into the stops.
    for (int i = 0; i < 40; ++i)
        overlay.mouseWheelMove(event, wheel);
    EXPECT_DOUBLE_EQ(settings().getZoom(), 4.0);
    wheel.deltaY = -0.25f;
    for (int i = 0; i < 40; ++i)
        overlay.mouseWheelMove(event, wheel);
    EXPECT_DOUBLE_EQ(settings().getZoom(), 0.2);
}

TEST_F(RackCanvasTest, ShowingAModuleCentresItOnlyWhenItIsNotWhollyInView)
{
    viewport.setViewPosition(0, 0);
    rack->showModule(rootIds[0]);
    // The first box is wholly in view, so the position must not change.
    EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>(0, 0));

    // Row 0, column 7 lies at patch x 930..1030, half outside an 800-pixel view: centring asks for
    // x 930 - 350, which the viewport holds at the content's right end.
    rack->showModule(rootIds[7]);
    const auto box = rack->findModule(rootIds[7])->getBounds() - container->getRegion().getPosition();
    const int rightEnd = container->getWidth() - viewport.getViewWidth();
    // The box is 100 wide in a view of 800, so centring puts 350 pixels to its left: 930 - 350 =
    // 580, unless the content ends sooner.
    EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>(juce::jmin(580, rightEnd), 0));
    EXPECT_TRUE(viewport.getViewArea().contains(box));
}

TEST_F(RackCanvasTest, ALockedCanvasDrawsNoGrid)
{
    auto gridPixel = [this]
    {
        auto image = rack->createComponentSnapshot({40001, 40400, 100, 40}, false);
        return image.getPixelAt(48, 10); // the line at canvas x 40050 covers x 40049
    };
    const auto unlocked = gridPixel();
    settings().setEditMode(0);
    const auto locked = gridPixel();
    EXPECT_NE(unlocked, locked);
    // A locked canvas leaves the pixel fully transparent, so it paints no background of its own
    // there either.
    EXPECT_EQ(locked.getAlpha(), 0);
}

TEST_F(RackCanvasTest, TheFrameTickRepaintsABoxOnlyWhenItsErrorMarkChanges)
{
    auto* op = patch().getOperator(rootIds[3]);
    op->markError(1);
    // The mark alone draws nothing; the frame tick compares it with what the box last showed. The
    // snapshot covers the upper right part of the box, where any pixel in the error colour is
    // enough.
    rack->onFrame();
    auto image = rack->findModule(rootIds[3])->createComponentSnapshot({80, 5, 20, 20});
    bool red = false;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            red = red || image.getPixelAt(x, y) == juce::Colour(0xffe74c3c);
    EXPECT_TRUE(red);
}

TEST_F(RackCanvasTest, ThePageOpensAtTheShownLevelsStoredScrollPosition)
{
    // The position is stored before the page is made, since the page reads it while opening.
    patch().setViewPosition(0, {120, 0});
    types::BroadcastFlag transaction;
    auto page = std::make_unique<RightPane>(*services, insertPoint, transaction);
    page->setSize(800, 600);
    EXPECT_EQ(page->getViewport().getViewPosition(), juce::Point<int>(120, 0));
    page->getViewport().setViewPosition(200, 0);
    // The patch is read after the page is gone, so the last scroll position has to survive the
    // page.
    page.reset();
    EXPECT_EQ(patch().getViewPosition(0), juce::Point<int>(200, 0));
}

TEST_F(RackCanvasTest, DraggingANodeOfAnAutomaticCableMakesItManualAndUndoMakesItAutomaticAgain)
{
    const auto& comps = rack->getCableNest().getCables();
    ASSERT_FALSE(comps.empty());
    const auto cable = comps.begin()->first;
    const auto before = comps.begin()->second->getPoints();
    // An automatic route of four points has two inner nodes, indices 1 and 2. The expected stored
    // points below rely on that.
    ASSERT_EQ(before.size(), 4u);
    auto& config = patch().getCableConfig(patch().toModuleForm(cable));
    ASSERT_TRUE(config.isAutomatic());

    DragSet drag(*rack);
    // Drags node 1 of the cable with no module in the drag, so neither end of the cable moves.
    drag.begin({}, {{cable, 1}}, 0);
    drag.moveBy(20, 10);
    auto action = drag.finish();
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(core->performAction(action, false));

    EXPECT_FALSE(config.isAutomatic());
    // Becoming manual stores both inner points of the route, the dragged one shifted by (20, 10)
    // and the other as it was, each less the canvas offset. The ends are left out because they
    // follow the pins.
    EXPECT_EQ(config.getPoints(),
              (patch::CableConfig::Points{before[1] + juce::Point<int>(20 - 40000, 10 - 40000),
                                          before[2] - juce::Point<int>(40000, 40000)}));
    EXPECT_EQ(comps.at(cable)->getPoints()[1], before[1] + juce::Point<int>(20, 10));

    core->getUndoHandler().undo();
    EXPECT_TRUE(config.isAutomatic());
    // The undo also restores the computed route on the canvas, not just the flag in the
    // configuration.
    EXPECT_EQ(comps.at(cable)->getPoints(), before);
}

TEST_F(RackCanvasTest, ANodeOfAnAutomaticCableWhoseEndMovesWithTheDragStaysAutomatic)
{
    const auto& comps = rack->getCableNest().getCables();
    const auto cable = comps.begin()->first;
    DragSet drag(*rack);
    // The cable's source module is dragged together with the node. The route is then computed
    // afresh from the moved outlet, so the node needs no position of its own.
    drag.begin({cable.getSourceId()}, {{cable, 1}}, 0);
    // moveBy() returns what the cable layer needs to reroute the cables that the drag touches.
    rack->getCableNest().updateRoutesOf(drag.moveBy(30, 0));
    ASSERT_TRUE(core->performAction(drag.finish(), false));
    EXPECT_TRUE(patch().getCableConfig(patch().toModuleForm(cable)).isAutomatic());
    // The route followed its moved outlet.
    EXPECT_EQ(comps.at(cable)->getPoints().front(),
              rack->findModule(cable.getSourceId())->getOutletAnchor(cable.getOutlet()));
}

TEST_F(RackCanvasTest, TheChosenOrderShowsAsABadgeOnEachBoxItHolds)
{
    auto badgeShown = [this]
    {
        // Looks for the badge's background colour in the right 40 pixels of the box, where the
        // badge stands. One matching pixel will do.
        auto image = rack->findModule(rootIds[0])->createComponentSnapshot({60, 0, 40, 30});
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt(x, y) == juce::Colour(0xff3493ec))
                    return true;
        return false;
    };
    // The order already holds the box, yet no badge shows until the mode is chosen: the canvas
    // picks the list by the mode in the settings.
    core->getRuntime().getProcessingOrder().setOrder({rootIds[1], rootIds[0]});
    EXPECT_FALSE(badgeShown());
    settings().setShowOrderMode(RackSettings::ShowOrderMode::eventDestination);
    EXPECT_TRUE(badgeShown());
    settings().setShowOrderMode(RackSettings::ShowOrderMode::none);
    EXPECT_FALSE(badgeShown());
}

TEST_F(RackCanvasTest, RestingOnABoxNamesItsPinsAfterADelayUnlessTheGraphIsLocked)
{
    auto& overlay = rack->getOverlay();
    auto& labels = rack->getLabels();
    RackModule* box = nullptr;
    size_t named = 0;
    // Finds the first box with a named pin, inlet or outlet, and keeps the number of names as the
    // count of labels to expect.
    for (int id : rootIds)
    {
        box = rack->findModule(id);
        named = 0;
        for (const auto* pins : {&box->getInlets(), &box->getOutlets()})
            for (const auto& pin : *pins)
                named += pin.name.isNotEmpty() ? 1 : 0;
        if (named > 0)
            break;
    }
    ASSERT_GT(named, 0u);

    const auto centre = box->getBounds().getCentre();
    overlay.mouseMove(mouseAt(overlay, centre, centre, {}));
    // Labels are made at once but wait: they count as pending until the delay is over and as shown
    // afterwards.
    EXPECT_EQ(labels.getNumPending(), (int)named);
    EXPECT_EQ(labels.getNumShown(), 0);
    // Moving within the same box queues nothing new.
    overlay.mouseMove(mouseAt(overlay, centre + juce::Point<int>(3, 0), centre, {}));
    EXPECT_EQ(labels.getLabels().size(), named);

    // The delay runs on a timer, so the message loop must turn for it; 1100 milliseconds are
    // enough for it to end.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(1100);
    EXPECT_EQ(labels.getNumShown(), (int)named);
    savePicture("graph-labels.png");

    // Out to a pin just below the box (the cable layer's) and back onto the box: named again.
    const auto below = box->getBounds().getBottomLeft() + juce::Point<int>(5, 1);
    overlay.mouseExit(mouseAt(overlay, below, below, {}));
    EXPECT_TRUE(labels.getLabels().empty());
    overlay.mouseEnter(mouseAt(overlay, centre, centre, {}));
    overlay.mouseMove(mouseAt(overlay, centre, centre, {}));
    EXPECT_EQ(labels.getNumPending(), (int)named);

    settings().setEditMode(0);
    // Takes a box other than the hovered one, so that the pointer really enters a new box. Locked,
    // that clears the labels and makes no new ones.
    const auto other = rack->findModule(rootIds[0] == box->getOperatorId() ? rootIds[1] : rootIds[0])
                           ->getBounds()
                           .getCentre();
    overlay.mouseMove(mouseAt(overlay, other, other, {}));
    EXPECT_TRUE(labels.getLabels().empty());
}

TEST_F(RackCanvasTest, HostileGraphBoundsNeitherLeaveTheCanvasNorStretchItWithoutBound)
{
    auto* op = patch().getOperator(rootIds[5]);
    // Far beyond any sensible patch. The position is held at 20000 from the origin and the width
    // at 4000, while the height of 30 is kept.
    op->getGraphBounds()->setBounds({1000000000, 1000000000, 1000000000, 30});
    patch().broadcast();
    const auto box = rack->findModule(rootIds[5])->getBounds();
    EXPECT_EQ(box, juce::Rectangle<int>(60000, 60000, 4000, 30));
    rack->updateArea();
    // 60000 + 4000 is the furthest a box can reach, so the region ends at 64000 at the latest.
    EXPECT_LE(container->getRegion().getRight(), 64000);
    EXPECT_LE(container->getRegion().getBottom(), 64000);
}

TEST_F(RackCanvasTest, TheCableLayerTakesClicksOnlyOnCablesOutsideBoxesWhileEditableAndAltIsUp)
{
    auto& layer = rack->getCableNest();
    const auto& [cable, comp] = *layer.getCables().begin();
    // The route's second point lies 7 pixels below the outlet, outside its box.
    const auto onCable = comp->getPoints()[1] + juce::Point<int>(0, 1);
    // The checks below mean something just when no box covers the point, since boxes go before
    // cables.
    ASSERT_EQ(rack->findModuleUnder(onCable), nullptr);
    EXPECT_EQ(layer.findCableAt(onCable), cable);
    EXPECT_TRUE(layer.hitTest(onCable.x, onCable.y));

    // The modifier state is global to the process. It is saved and put back so that the checks
    // after this one see the real state again.
    const auto saved = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
    EXPECT_FALSE(layer.hitTest(onCable.x, onCable.y));
    juce::ModifierKeys::currentModifiers = saved;

    settings().setEditMode(0);
    EXPECT_FALSE(layer.hitTest(onCable.x, onCable.y));
    settings().setEditMode(1);

    // Just above an inlet, outside its box, the pin takes the click.
    auto* box = rack->findModule(rootIds[0]);
    ASSERT_FALSE(box->getInlets().empty());
    // The inlet anchor lies 2 pixels inside the top edge, so 4 above it is 2 pixels outside the
    // box and within the tolerance of 5.
    const auto abovePin = box->getInletAnchor(box->getInlets()[0].key) - juce::Point<int>(0, 4);
    ASSERT_EQ(rack->findModuleUnder(abovePin), nullptr);
    EXPECT_TRUE(layer.findPinAt(abovePin, 5.0f, false).has_value());
    EXPECT_TRUE(layer.hitTest(abovePin.x, abovePin.y));

    // Where a cable runs over a box, the box wins.
    const auto outlet = comp->getPoints().front();
    EXPECT_NE(rack->findModuleUnder(outlet), nullptr);
    EXPECT_FALSE(layer.hitTest(outlet.x, outlet.y));

    // The test runs on every pointer move: over a box or a pin it asks the heap for nothing.
    if (HeapCounter::isAvailable())
    {
        HeapCounter counter;
        layer.hitTest(outlet.x, outlet.y);
        layer.hitTest(abovePin.x, abovePin.y);
        EXPECT_EQ(counter.allocations(), 0);
    }
}

TEST_F(RackCanvasTest, TheMiddleButtonPansTheViewWithThePointer)
{
    auto& overlay = rack->getOverlay();
    viewport.setViewPosition(100, 0);
    const juce::Point<int> press(40300, 40300);
    const auto middle = juce::ModifierKeys(juce::ModifierKeys::middleButtonModifier);
    overlay.mouseDown(mouseAt(overlay, press, press, middle));
    overlay.mouseDrag(mouseAt(overlay, press + juce::Point<int>(60, 0), press, middle));
    // The content follows the pointer: 60 pixels to the right take the view from 100 to 40.
    EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>(40, 0));
    overlay.mouseUp(mouseAt(overlay, press + juce::Point<int>(60, 0), press, middle));
    EXPECT_TRUE(selection().isEmpty());

    // Pressed on a cable, the layer hands the pan to the overlay's tools and back at the release.
    auto& layer = rack->getCableNest();
    const auto onCable = layer.getCables().begin()->second->getPoints()[1] + juce::Point<int>(0, 1);
    viewport.setViewPosition(100, 0);
    layer.mouseDown(mouseAt(layer, onCable, onCable, middle));
    layer.mouseDrag(mouseAt(layer, onCable + juce::Point<int>(60, 0), onCable, middle));
    EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>(40, 0));
    layer.mouseUp(mouseAt(layer, onCable + juce::Point<int>(60, 0), onCable, middle));
    // Kind 0 and index -1 mean that no tool is active and no pointer is tracked. A pan left
    // running after the release would swallow the next press.
    EXPECT_EQ(overlay.getActiveKind(), 0);
    EXPECT_EQ(rack->getPointerFilter().getTrackedIndex(), -1);
}

TEST_F(RackCanvasTest, BoxesStackInTheLevelsOperatorOrderAndFollowItsChanges)
{
    // Walks the level's operator list and asks for strictly rising child indices, so a box later
    // in the list lies in front. Other children of the canvas may stand between them.
    auto stackedInListOrder = [this]
    {
        int previous = -1;
        for (auto* op : rack->getOperatorsInLevel())
        {
            const int index = rack->getIndexOfChildComponent(rack->findModule(op->getId()));
            if (index <= previous)
                return false;
            previous = index;
        }
        return true;
    };
    EXPECT_TRUE(stackedInListOrder());

    auto& p = patch();
    const int size = p.getOperatorsIn(0).size();
    // Moves the module to the end of the list, index size, which is the front. The action notifies
    // the z-order broadcaster and not the patch, so the canvas must listen to both.
    ASSERT_TRUE(core->performAction(
        makeNotifyAction(p.getZOrderBroadcaster(), makeSetOpsZAction(p, {rootIds[0]}, 0, size)), false));
    ASSERT_EQ(rack->getOperatorsInLevel().back()->getId(), rootIds[0]);
    EXPECT_TRUE(stackedInListOrder());
    EXPECT_EQ(rack->findModuleUnder(rack->findModule(rootIds[0])->getBounds().getCentre()),
              rack->findModule(rootIds[0]));

    core->getUndoHandler().undo();
    EXPECT_TRUE(stackedInListOrder());
}

namespace
{

/** Makes a plain label for graph texts and nothing for any other kind. */
class TextOnlyFactory : public SubComponentFactory
{
public:
    // Owns the label it hands out, so the label lives as long as the controller.
    struct Controller : SubComponentController
    {
        juce::Label label;
        juce::Component* getComponent() override { return &label; }
    };

    std::unique_ptr<SubComponentController> createGraphTextController(GraphMultiLineText&) override
    {
        ++made;
        return std::make_unique<Controller>();
    }
    std::unique_ptr<SubComponentController> createSequencerController(Operator&) override { return {}; }
    std::unique_ptr<SubComponentController> createArpeggiatorController(Operator&) override { return {}; }
    std::unique_ptr<SubComponentController> createXyPadController(XyPad1Operator&) override { return {}; }
    std::unique_ptr<SubComponentController> createSliderController(SliderOperator&) override { return {}; }
    std::unique_ptr<SubComponentController> createComboController(ComboOperator&) override { return {}; }
    std::unique_ptr<SubComponentController> createGridController(GridOperator&) override { return {}; }
    // Counts the request and returns a working control instead of nothing. If the canvas asked for
    // a macro's control, both the count and the box's embedded control would give it away.
    std::unique_ptr<SubComponentController> createMacroController(MacroOperator&) override
    {
        ++asked;
        return std::make_unique<Controller>();
    }
    std::unique_ptr<SubComponentController> createKeyboardController(MidiKeyboardOperator&) override
    {
        return {};
    }
    std::unique_ptr<SubComponentController> createDataController(ConstantTypeOperator&) override
    {
        return {};
    }
    std::unique_ptr<SubComponentController> createTemplateController(TemplateOperator&) override
    {
        return {};
    }
    std::unique_ptr<SubComponentController> createGraphLabelController(GraphSingleLineText&) override
    {
        return {};
    }
    std::unique_ptr<SubComponentController> createPanelTextController(PanelMultiLineText&) override
    {
        return {};
    }
    std::unique_ptr<SubComponentController> createPanelLabelController(PanelSingleLineText&) override
    {
        return {};
    }
    std::unique_ptr<SubComponentController> createToggleButtonController(ToggleButtonOperator&) override
    {
        return {};
    }
    std::unique_ptr<SubComponentController> createTriggerButtonController(SignalButtonOperator&) override
    {
        return {};
    }
    std::unique_ptr<SubComponentController> createRotaryController(RotaryOperator&) override { return {}; }
    std::unique_ptr<SubComponentController> createNumericValueController(NumericValueOperator&) override
    {
        return {};
    }
    std::unique_ptr<SubComponentController> createTableController(TableOperator&) override { return {}; }
    std::unique_ptr<SubComponentController> createUiRectController(UiRect&) override { return {}; }
    std::unique_ptr<SubComponentController> createLedModuleController(LedModule&) override { return {}; }
    std::unique_ptr<SubComponentController> createCheckboxController(CheckboxOperator&) override
    {
        return {};
    }

    // How often a graph text's control was made and how often a macro's was asked for.
    int made = 0, asked = 0;
};

} // namespace

TEST_F(RackCanvasTest, AGraphTextEmbedsItsControlInsetInTheFrameAndOtherBoxesEmbedNone)
{
    TextOnlyFactory factory;
    // A copy of the services with another factory serves a second canvas, and the fixture's own
    // canvas stays as it is. The text is added before that canvas is built, so it needs no
    // broadcast.
    auto withControls = *services;
    withControls.controls = &factory;
    auto* text = add(38, 0, {20, 560, 200, 60});
    ASSERT_NE(text, nullptr);

    RackInsertPoint point;
    Rack canvas(withControls, point);
    auto* box = canvas.findModule(text->getId());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->hasEmbeddedControl());
    EXPECT_EQ(factory.made, 1);
    // A macro's control is the panel's: the graph never asks for it.
    EXPECT_EQ(factory.asked, 0);
    EXPECT_FALSE(canvas.findModule(macroIds[0])->hasEmbeddedControl());

    ASSERT_EQ(box->getNumChildComponents(), 1);
    // With a header band the control is kept clear of the two 5-pixel rails, 60 - 10 = 50 high;
    // without one it fills the box.
    const auto inset = text->hasGraphFlag(Operator::drawsHeaderBand) ? juce::Rectangle<int>(0, 5, 200, 50)
                                                                     : juce::Rectangle<int>(0, 0, 200, 60);
    EXPECT_EQ(box->getChildComponent(0)->getBounds(), inset);
}

TEST_F(RackCanvasTest, InNodeEditModeALassoSelectsRouteNodesAndCtrlTakesThemAwayKeepingTheCables)
{
    const auto& [cable, comp] = *rack->getCableNest().getCables().begin();
    const auto node = comp->getPoints()[1];
    // In this mode the lasso picks the nodes of routes, whereas in the normal mode it picks boxes
    // and cables.
    settings().setCableEditMode(1);
    auto& overlay = rack->getOverlay();
    // The first drag of 6 pixels both ways passes the distance that starts the band; the second
    // takes its corner 3 pixels past the node.
    auto lasso = [&](juce::ModifierKeys mods)
    {
        const auto from = node - juce::Point<int>(20, 20);
        overlay.mouseDown(mouseAt(overlay, from, from, mods));
        overlay.mouseDrag(mouseAt(overlay, from + juce::Point<int>(6, 6), from, mods));
        overlay.mouseDrag(mouseAt(overlay, node + juce::Point<int>(3, 3), from, mods));
        overlay.mouseUp(mouseAt(overlay, node + juce::Point<int>(3, 3), from, mods));
    };
    auto& selected = core->getEditorState().getSelectedCables();

    lasso(juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ(selected.getNodes().count({cable, 1}), 1u);
    EXPECT_TRUE(selected.containsCable(cable));

    lasso(juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    // Control takes nodes out of the selection. The cable itself stays selected, so its other
    // nodes remain in reach.
    EXPECT_EQ(selected.getNodes().count({cable, 1}), 0u);
    EXPECT_TRUE(selected.containsCable(cable));
}

TEST_F(RackCanvasTest, CrossingCablesAreBothDrawnAndASelectedOneShowsItsOrangeStroke)
{
    auto& layer = rack->getCableNest();
    ASSERT_GE(layer.getCables().size(), 2u);
    auto it = layer.getCables().begin();
    const auto across = it->first;
    const auto down = (++it)->first;
    // Writes the points straight into the configuration, without an action or an undo step. The
    // layer does not learn of it by itself, which is why cablesChanged() follows.
    auto route = [this](const patch::CableId& cable, patch::CableConfig::Points points)
    {
        auto& config = patch().getCableConfig(patch().toModuleForm(cable));
        config.setAutomatic(false);
        config.setPoints(points);
    };
    // Through empty canvas: one runs across y 800, the other down x 600.
    route(across, {{500, 800}, {700, 800}});
    route(down, {{600, 700}, {600, 900}});
    layer.cablesChanged({patch().toModuleForm(across), patch().toModuleForm(down)});

    auto pixel = [this](int x, int y) {
        return rack->createComponentSnapshot({x, y, 1, 1}, false).getPixelAt(0, 0);
    };
    // Edge smoothing leaves a pixel that a stroke covers a shade short of its colour.
    auto near = [](juce::Colour a, juce::Colour b)
    {
        return std::abs(a.getRed() - b.getRed()) <= 3 && std::abs(a.getGreen() - b.getGreen()) <= 3 &&
               std::abs(a.getBlue() - b.getBlue()) <= 3 && std::abs(a.getAlpha() - b.getAlpha()) <= 3;
    };
    // Which cable lies in front is left open; the point is that the crossing shows one of the two
    // colours and not a gap or a mixture.
    const auto crossing = pixel(40600, 40800);
    EXPECT_TRUE(near(crossing, layer.getCables().at(across)->getColour()) ||
                near(crossing, layer.getCables().at(down)->getColour()))
        << crossing.toDisplayString(true);

    core->getEditorState().getSelectedCables().setSelection({across});
    // Sampled 40 pixels left of the crossing, so the other cable plays no part in the colour.
    EXPECT_TRUE(near(pixel(40560, 40799), juce::Colour(0xffff7043)));
    // The 3-pixel dark stroke shows half a pixel on each side of the orange one.
    EXPECT_LT(pixel(40560, 40798).getBrightness(), 0.5f);
    // The unselected cable keeps its own colour 50 pixels above the crossing.
    EXPECT_TRUE(near(pixel(40600, 40750), layer.getCables().at(down)->getColour()));
}

TEST_F(RackCanvasTest, ABoxDrawsItsKindsIconAndAStepSequencersNameOnAPillOfItsColour)
{
    auto* box = rack->findModule(rootIds[0]);
    ASSERT_NE(rack->getModuleIcon(box->getOperator().getIconNumber()), nullptr);
    auto dark = [](const juce::Image& image, juce::Rectangle<int> area)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
            for (int y = area.getY(); y < area.getBottom(); ++y)
                if (image.getPixelAt(x, y).getBrightness() < 0.3f)
                    return true;
        return false;
    };
    // The icon stands in a square of 16 pixels near the left edge of the box; a dark pixel there
    // shows that it was drawn.
    EXPECT_TRUE(dark(box->createComponentSnapshot(box->getLocalBounds()), {4, 7, 16, 16}));

    auto* sequencer = add(MonoStepSequencerOperator::typeId, 0, {20, 700, 200, 30});
    ASSERT_NE(sequencer, nullptr);
    patch().broadcast();
    auto* seqBox = rack->findModule(sequencer->getId());
    ASSERT_NE(seqBox, nullptr);
    ASSERT_NE(seqBox->getColourAttribute(), nullptr);

    // The colour change reaches the box through its attribute relay, without a patch broadcast.
    seqBox->getColourAttribute()->setColour(juce::Colour(0xff202080));
    // The pill starts after the icon if the module has one, otherwise near the left edge of the
    // box.
    const int pillX = sequencer->getIconNumber() != 0 ? 25 : 6;
    auto image = seqBox->createComponentSnapshot(seqBox->getLocalBounds());
    // Two pixels into the pill at half the height of the box lies before the text, so the pixel
    // shows the plain pill colour.
    EXPECT_EQ(image.getPixelAt(pillX + 2, 15), juce::Colour(0xff202080));
    // The pill is dark, so the name has to be drawn light. The search starts 4 pixels into the
    // pill and asks for one bright pixel.
    bool lightText = false;
    for (int x = pillX + 4; x < pillX + 40; ++x)
        for (int y = 9; y < 22; ++y)
            lightText = lightText || image.getPixelAt(x, y).getBrightness() > 0.8f;
    EXPECT_TRUE(lightText);

    // So does a move of its stored rectangle.
    sequencer->getGraphBounds()->setBounds({40, 720, 200, 30});
    EXPECT_EQ(seqBox->getBounds(), juce::Rectangle<int>(40040, 40720, 200, 30));
}

TEST_F(RackCanvasTest, DrawingFromAnOutletToAMatchingInletAddsOneCableAndAnythingElseAddsNone)
{
    auto* from = patch().getOperator(rootIds[0]);
    auto* to = patch().getOperator(rootIds[2]);
    auto* boxFrom = rack->findModule(from->getId());
    auto* boxTo = rack->findModule(to->getId());
    auto& layer = rack->getCableNest();
    const auto cablesBefore = patch().getCables().size();

    // Press, one drag, release, all sent to the cable layer. The start goes into the drag event as
    // well, since the event tells where the button went down.
    auto draw = [&](juce::Point<int> start, juce::Point<int> end)
    {
        layer.mouseDown(mouseAt(layer, start, start));
        layer.mouseDrag(mouseAt(layer, end, start));
        layer.mouseUp(mouseAt(layer, end, start));
    };
    const auto outlet = boxFrom->getOutletAnchor(boxFrom->getOutlets()[0].key);
    const auto inlet = boxTo->getInletAnchor(boxTo->getInlets()[0].key);
    // Checks that the pair can be joined at all; otherwise a refusal further down would look like
    // a fault of the drawing.
    ASSERT_TRUE(layer.canConnect(boxFrom->getOutlets()[0].type, from->getId(), boxFrom->getOutlets()[0].key,
                                 boxTo->getInlets()[0].type, to->getId(), boxTo->getInlets()[0].key));

    // Released over empty canvas: nothing.
    draw(outlet, {40600, 40900});
    EXPECT_EQ(patch().getCables().size(), cablesBefore);
    // After a failed attempt the layer has to return to hovering, or the next press would meet a
    // half-finished cable.
    EXPECT_EQ(layer.getStateKind(), CableNest::StateKind::hover);

    // Within 15 pixels of the inlet: one cable, one undo step.
    draw(outlet, inlet + juce::Point<int>(6, -8));
    EXPECT_EQ(patch().getCables().size(), cablesBefore + 1);
    const patch::CableId added(from->getId(), boxFrom->getOutlets()[0].key, to->getId(),
                               boxTo->getInlets()[0].key, boxFrom->getOutlets()[0].type);
    EXPECT_EQ(patch().getCables().count(added), 1u);
    // The cable must show on the canvas too, with no broadcast from the test.
    EXPECT_EQ(layer.getCables().count(added), 1u);

    // The same cable again, drawn backwards from the inlet: refused.
    draw(inlet, outlet);
    EXPECT_EQ(patch().getCables().size(), cablesBefore + 1);

    core->getUndoHandler().undo();
    EXPECT_EQ(patch().getCables().size(), cablesBefore);
    // Backwards from the inlet it is the same cable as forwards.
    draw(inlet, outlet + juce::Point<int>(0, 5));
    // The set holds the cable under the same id as before: source and destination do not depend on
    // the end where the drawing began.
    EXPECT_EQ(patch().getCables().count(added), 1u);
}

TEST_F(RackCanvasTest, AFreeCableEndTakesTheNearestPinOfAllNearbyBoxes)
{
    // Two "print" boxes, the lower id above: its inlet 8 pixels away, the other's 4.
    auto* upper = add(10, 0, {1000, 1000, 100, 30});
    auto* lower = add(10, 0, {1000, 1012, 100, 30});
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    // The ids have to be in this order for the first case to tell the nearest pin from the first
    // one found.
    ASSERT_LT(upper->getId(), lower->getId());
    patch().broadcast();
    auto& layer = rack->getCableNest();
    struct Case
    {
        juce::Point<int> point;
        float tolerance;
        int expected; // 0: no pin
    };
    // The two inlets lie at canvas y 41002 and 41014. At y 41010 the distances are 8 and 4 and the
    // lower box wins; at 41005 they are 3 and 9 and the upper one does. At 41008 both are 6 away,
    // outside a tolerance of 5.
    const Case cases[] = {
        {{41005, 41010}, 15.0f, lower->getId()},
        {{41005, 41005}, 15.0f, upper->getId()},
        {{41005, 41008}, 5.0f, 0},
        {{41005, 41010}, 5.0f, lower->getId()},
    };
    for (const auto& c : cases)
    {
        const auto pin = layer.findPinAt(c.point, c.tolerance, false);
        EXPECT_EQ(pin.has_value() ? pin->operatorId : 0, c.expected)
            << c.point.toString() << " " << c.tolerance;
    }
}

TEST_F(RackCanvasTest, CanConnectRefusesOtherTypesDuplicatesAndASecondCableIntoAMemoryInlet)
{
    auto& layer = rack->getCableNest();
    const auto& [existing, comp] = *layer.getCables().begin();
    struct Case
    {
        int outletType, source, outlet, inletType, destination, inlet;
        bool expected;
    };
    const int s = existing.getSourceId(), d = existing.getDestinationId();
    // The new pair uses pin keys 100 above the existing ones, and the last row uses module ids
    // that stand for no module of the test. The answer thus rests on types and existing cables,
    // not on whether the pins exist.
    const Case cases[] = {
        {0, s, existing.getOutlet(), 1, d, 77, false}, // types differ
        {existing.getKind(), s, existing.getOutlet(), existing.getKind(), d, existing.getInlet(),
         false},                                                                   // duplicate
        {0, s, existing.getOutlet() + 100, 0, d, existing.getInlet() + 100, true}, // a new pair
        {2, 999, 1, 2, 998, 1, true},                                              // a free memory inlet
    };
    for (const auto& c : cases)
        EXPECT_EQ(layer.canConnect(c.outletType, c.source, c.outlet, c.inletType, c.destination, c.inlet),
                  c.expected);
}

TEST_F(RackCanvasTest, DeletingWithNodesSelectedTakesOnlyTheNodesAndNothingSelectedTakesNothing)
{
    auto& layer = rack->getCableNest();
    const auto& [cable, comp] = *layer.getCables().begin();
    ASSERT_EQ(comp->getPoints().size(), 4u);
    auto& config = patch().getCableConfig(patch().toModuleForm(cable));
    ASSERT_TRUE(config.isAutomatic());
    // A module is selected as well, to show that given nodes take precedence and the module
    // survives.
    selection().setSelection({rootIds[0]});
    const auto modulesBefore = patch().getAllOperators().size();
    const int undoBefore = undoSteps();

    rack->deleteSelection(rack->getSelectionInLevel(), {}, {{cable, 1}});
    EXPECT_EQ(patch().getAllOperators().size(), modulesBefore);
    EXPECT_FALSE(config.isAutomatic());
    // The automatic route had two inner nodes. Removing one turns the cable manual and leaves the
    // other as its single stored point.
    EXPECT_EQ(config.getPoints().size(), 1u);
    EXPECT_EQ(config.getPoints()[0], comp->getPoints()[1] - juce::Point<int>(40000, 40000));
    EXPECT_TRUE(selection().contains(rootIds[0]));
    EXPECT_EQ(undoSteps(), undoBefore + 1);

    core->getEditorState().getSelectedCables().setSelection({});
    selection().clear();
    // With nothing to delete no action is performed, so the number of undo steps stays the same.
    rack->deleteSelection({}, {}, {});
    EXPECT_EQ(undoSteps(), undoBefore + 1);
}

TEST_F(RackCanvasTest, ModulesGoWithTheirCablesInOneStepAndCopyPasteStacksDownwards)
{
    const auto modulesBefore = patch().getAllOperators().size();
    const auto cablesBefore = patch().getCables().size();
    auto* op = patch().getOperator(rootIds[9]);
    op->getGraphBounds()->setBounds({100, 200, 300, 80});

    rack->copySelection({rootIds[9]});
    // The copied box ends at patch y 200 + 80, and the insert point goes 20 below it, in line with
    // its left edge. The next paste therefore lands under the original and not on it.
    EXPECT_EQ(insertPoint.position, juce::Point<int>(40100, 40300));
    EXPECT_TRUE(core->getEditorState().getClipboard().startsWith("PATCH//"));

    rack->paste();
    ASSERT_EQ(patch().getAllOperators().size(), modulesBefore + 1);
    const auto firstPaste = insertPoint.position;
    rack->paste();
    ASSERT_EQ(patch().getAllOperators().size(), modulesBefore + 2);
    // Each paste moves the insert point down again, so repeated pastes form a column.
    EXPECT_GT(insertPoint.position.y, firstPaste.y);

    // A clipboard of another kind, or junk after "PATCH//", changes nothing.
    core->getEditorState().getClipboard() = "ARRANGE//whatever";
    rack->paste();
    core->getEditorState().getClipboard() = "PATCH//<Fragment><<<";
    rack->paste();
    EXPECT_EQ(patch().getAllOperators().size(), modulesBefore + 2);

    // Two undos for the two pastes. The junk attempts recorded nothing, or the counts below would
    // be off.
    core->getUndoHandler().undo();
    core->getUndoHandler().undo();
    const int undoBefore = undoSteps();
    rack->deleteSelection({rootIds[9]}, {}, {});
    EXPECT_EQ(patch().getAllOperators().size(), modulesBefore - 1);
    // The cables at the module go with it in the same step, and the single undo below brings back
    // both.
    EXPECT_LT(patch().getCables().size(), cablesBefore);
    EXPECT_EQ(rack->findModule(rootIds[9]), nullptr);
    EXPECT_EQ(undoSteps(), undoBefore + 1);
    core->getUndoHandler().undo();
    EXPECT_EQ(patch().getCables().size(), cablesBefore);
    EXPECT_NE(rack->findModule(rootIds[9]), nullptr);
}

TEST_F(RackCanvasTest, DuplicateLandsTenPixelsRightAndArrowNudgesMeldIntoOneStep)
{
    auto* op = patch().getOperator(rootIds[4]);
    op->getGraphBounds()->setBounds({0, 0, 90, 30});
    patch().broadcast();
    const auto before = patch().getAllOperators().size();
    rack->duplicateSelection({rootIds[4]});
    ASSERT_EQ(patch().getAllOperators().size(), before + 1);
    const auto ids = selection().getSelectionSubject();
    ASSERT_EQ(ids.size(), 1u);
    // The original spans x 0 to 90, so 10 pixels to the right of its edge is x 100.
    EXPECT_EQ(patch().getOperator(ids[0])->getGraphBounds()->getBounds().getPosition(),
              juce::Point<int>(100, 0));

    selection().setSelection({rootIds[4]});
    const int undoBefore = undoSteps();
    // An arrow key moves by 10 and with shift by 100, so two steps to the right and one down make
    // (110, 10). Three key presses still count as one undo step.
    EXPECT_TRUE(rack->keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_TRUE(
        rack->keyPressed(juce::KeyPress(juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE(rack->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(op->getGraphBounds()->getBounds().getPosition(), juce::Point<int>(110, 10));
    EXPECT_EQ(undoSteps(), undoBefore + 1);

    // Locked, the editing keys travel on.
    settings().setEditMode(0);
    // Returning false lets the key go on to whoever is next in line for it.
    EXPECT_FALSE(rack->keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
}

TEST_F(RackCanvasTest, InNodeEditModeSelectedCablesShowTheirNodesAndAClickOnTheMarkerInsertsOne)
{
    auto& layer = rack->getCableNest();
    const auto& [cable, comp] = *layer.getCables().begin();
    auto& config = patch().getCableConfig(patch().toModuleForm(cable));
    config.setAutomatic(false);
    config.setPoints({{500, 800}, {700, 800}});
    layer.cablesChanged({patch().toModuleForm(cable)});

    settings().setCableEditMode(1);
    core->getEditorState().getSelectedCables().setSelection({cable});
    EXPECT_TRUE(comp->isShowingNodes());

    // Between the two nodes, on the straight piece: the marker, then the node on release.
    const juce::Point<int> on(40600, 40800);
    // The marker is made by the move before the press. A press without it would have no place for
    // the new node.
    layer.mouseMove(mouseAt(layer, on, on, {}));
    ASSERT_TRUE(comp->getMarker().has_value());
    layer.mouseDown(mouseAt(layer, on, on));
    layer.mouseUp(mouseAt(layer, on, on));
    // The new point goes between its neighbours on the path, not at the end of the list, because
    // the order of the points is the order of the route.
    EXPECT_EQ(config.getPoints(), (patch::CableConfig::Points{{500, 800}, {600, 800}, {700, 800}}));

    // Released 15 pixels away: nothing.
    layer.mouseMove(mouseAt(layer, {40550, 40800}, {40550, 40800}, {}));
    ASSERT_TRUE(comp->getMarker().has_value());
    layer.mouseDown(mouseAt(layer, {40550, 40800}, {40550, 40800}));
    layer.mouseDrag(mouseAt(layer, {40550, 40815}, {40550, 40800}));
    layer.mouseUp(mouseAt(layer, {40550, 40815}, {40550, 40800}));
    EXPECT_EQ(config.getPoints().size(), 3u);

    // The distance counts from where the pointer pressed, not from the marker on the path: pressed 5
    // pixels below the path, released 11 further down (16 from the marker) still inserts.
    const juce::Point<int> below(40650, 40805), further(40650, 40816);
    layer.mouseMove(mouseAt(layer, below, below, {}));
    // The marker is the nearest point on the path, 5 pixels above the pointer.
    ASSERT_EQ(comp->getMarker(), std::optional<juce::Point<int>>(juce::Point<int>(40650, 40800)));
    layer.mouseDown(mouseAt(layer, below, below));
    layer.mouseDrag(mouseAt(layer, further, below));
    layer.mouseUp(mouseAt(layer, further, below));
    EXPECT_EQ(config.getPoints(),
              (patch::CableConfig::Points{{500, 800}, {600, 800}, {650, 800}, {700, 800}}));

    settings().setCableEditMode(0);
    // The cable is still selected, so nodes show just when selection and node edit mode come
    // together.
    EXPECT_FALSE(comp->isShowingNodes());
}

TEST_F(RackCanvasTest, ABuildingBlockChosenInTheSearchIsCreatedAtItsPointInTheShownLevelAndSelected)
{
    // The first block that the root takes: the first category's first module.
    const library::LibFragment* block = nullptr;
    for (int f = 0; f < blocks.getNumFolders() && block == nullptr; ++f)
        for (int c = 0; c < blocks.getFolder(f)->getNumFolders() && block == nullptr; ++c)
        {
            auto* category = blocks.getFolder(f)->getFolder(c);
            for (int i = 0; i < category->getNumFragments() && block == nullptr; ++i)
                if (category->getFragment(i)->canCreateIn(0))
                    block = category->getFragment(i);
        }
    ASSERT_NE(block, nullptr);

    const auto before = patch().getAllOperators().size();
    rack->addFromSearch(block, 0, {40300, 40700});
    ASSERT_EQ(patch().getAllOperators().size(), before + 1);
    ASSERT_EQ(selection().size(), 1);
    auto* made = patch().getOperator(selection().get(0));
    // The search passes a canvas point and the patch stores it less 40000, with no snapping
    // visible for a point already on the grid.
    EXPECT_EQ(made->getGraphBounds()->getBounds().getPosition(), juce::Point<int>(300, 700));
    EXPECT_NE(rack->findModule(made->getId()), nullptr);
}

namespace
{

/** The top level of a menu as (id, text, enabled), separators and submenus left out. */
std::vector<std::tuple<int, juce::String, bool>> itemsOf(const juce::PopupMenu& menu)
{
    std::vector<std::tuple<int, juce::String, bool>> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (!item.isSeparator && item.subMenu == nullptr)
            items.emplace_back(item.itemID, item.text, item.isEnabled);
    }
    return items;
}

} // namespace

TEST_F(RackCanvasTest, TheModuleMenuOffersTheBoxsActionsOnlyWhenItAloneIsSelectedThenTheEdits)
{
    using Item = std::tuple<int, juce::String, bool>;
    // In the order in which the menu shows them, which is not that of their ids.
    const std::vector<Item> edits{
        {1, "Cut", true},          {2, "Copy", true},   {5, "Duplicate", true}, {6, "Bring to Front", true},
        {7, "Send to Back", true}, {3, "Delete", true}, {4, "Export...", true}};
    auto* macroBox = rack->findModule(macroIds[0]);
    selection().setSelection({macroIds[0]});
    auto withOpen = edits;
    // The box's own actions come before the edits and start at id 8.
    withOpen.insert(withOpen.begin(), Item{8, "Open", true});
    EXPECT_EQ(itemsOf(rack::menus::makeModuleMenu(*rack, *macroBox)), withOpen);

    selection().setSelection({macroIds[0], rootIds[0]});
    EXPECT_EQ(itemsOf(rack::menus::makeModuleMenu(*rack, *macroBox)), edits);

    // Choosing "Open" of the macro alone shows its inside as one undo step.
    selection().setSelection({macroIds[0]});
    rack::menus::moduleMenuChosen(*rack, 8, macroIds[0]);
    EXPECT_EQ(rack->getLevel(), macroIds[0]);
    core->getUndoHandler().undo();
    EXPECT_EQ(rack->getLevel(), 0);

    // "Bring to Front" puts the module last in its level's list, in one step.
    selection().clear();
    // Nothing is selected here. The command applies to the module passed along, the one the menu
    // was opened for.
    rack::menus::moduleMenuChosen(*rack, 6, rootIds[0]);
    EXPECT_EQ(patch().getOperatorsIn(0).get(patch().getOperatorsIn(0).size() - 1)->getId(), rootIds[0]);
    core->getUndoHandler().undo();
    // The undo returns the module to its former place at the head of the list, not just somewhere
    // behind the others.
    EXPECT_EQ(patch().getOperatorsIn(0).get(0)->getId(), rootIds[0]);
}

TEST_F(RackCanvasTest, TheCanvasMenuEnablesPasteOnlyWithGraphContentOnTheClipboard)
{
    rack::menus::Fragments fragments;
    // Builds the menu anew on each call, since the enabled state is fixed when the menu is made,
    // and returns the state of the item with id 1. A menu without that item counts as a failure of
    // its own.
    auto paste = [&]
    {
        fragments.clear();
        for (const auto& [id, text, enabled] : itemsOf(rack::menus::makeGraphMenu(*rack, fragments)))
            if (id == 1)
                return enabled;
        ADD_FAILURE() << "no Paste";
        return false;
    };
    auto& clipboard = core->getEditorState().getClipboard();
    clipboard.clear();
    EXPECT_FALSE(paste());
    // Text with the prefix of another page must not enable the item: the test is on the kind of
    // content, not on the clipboard being filled.
    clipboard = "ARRANGE//x";
    EXPECT_FALSE(paste());
    rack->copySelection({rootIds[1]});
    EXPECT_TRUE(paste());

    const auto items = itemsOf(rack::menus::makeGraphMenu(*rack, fragments));
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items.front(), std::make_tuple(3, juce::String("Add Object From Search"), true));
    EXPECT_EQ(items.back(), std::make_tuple(2, juce::String("Import"), true));
}

namespace
{

/** Every library item of a menu and its submenus, depth first, with the titles of the submenus met. */
struct LibraryItems
{
    std::vector<std::tuple<int, juce::String, bool>> items;
    juce::StringArray subMenus;
};

// The fixed entries of the canvas menu have ids below 100, so the id tells library items from
// them; -1 marks a library item that is disabled. Submenus are entered at the point where they
// stand, which keeps the order the ids are expected to follow.
void collectLibraryItems(const juce::PopupMenu& menu, LibraryItems& into)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
        {
            into.subMenus.add(item.text);
            collectLibraryItems(*item.subMenu, into);
        }
        else if (!item.isSeparator && (item.itemID >= 100 || item.itemID == -1))
            into.items.emplace_back(item.itemID, item.text, item.isEnabled);
    }
}

} // namespace

TEST_F(RackCanvasTest, TheCanvasMenusLibraryItemsRunFromAHundredOverTheEnabledOnesAndCreateAtTheInsertPoint)
{
    struct LevelCase
    {
        int level;
        bool dataInletEnabled;
    };
    // The data inlet is the item that differs between the levels: disabled at the root and enabled
    // inside a macro.
    for (const auto& c : {LevelCase{0, false}, LevelCase{macroIds[0], true}})
    {
        settings().setLayer(c.level);
        rack::menus::Fragments fragments;
        LibraryItems found;
        collectLibraryItems(rack::menus::makeGraphMenu(*rack, fragments), found);
        ASSERT_FALSE(found.items.empty());
        EXPECT_EQ(found.subMenus[0], "Add " + blocks.getFolder(0)->getName());
        EXPECT_FALSE(found.subMenus[1].startsWith("Add ")) << "only the top-level folders say Add";

        // Enabled items are numbered from 100 without gaps. A disabled one gets -1 and uses up no
        // number, so the same block can have different ids on two levels.
        int next = 100;
        bool sawDataInlet = false;
        for (const auto& [id, text, enabled] : found.items)
        {
            if (text == "data inlet")
            {
                sawDataInlet = true;
                EXPECT_EQ(enabled, c.dataInletEnabled) << c.level;
            }
            if (!enabled)
            {
                EXPECT_EQ(id, -1) << text;
                continue;
            }
            EXPECT_EQ(id, next) << text;
            ASSERT_EQ(fragments.count(id), 1u) << text;
            EXPECT_EQ(fragments.at(id)->getName(), text);
            ++next;
        }
        EXPECT_TRUE(sawDataInlet);
        // The map holds the enabled items and nothing more, and it is what turns a chosen id back
        // into a block.
        EXPECT_EQ(fragments.size(), (size_t)(next - 100));
    }

    // A chosen item goes where the menu was opened, as the search's choice would.
    settings().setLayer(0);
    rack::menus::Fragments fragments;
    rack::menus::makeGraphMenu(*rack, fragments);
    // The insert point is set after the menu was made, so the position is read when the item is
    // chosen.
    insertPoint.position = {40250, 40650};
    const auto before = patch().getAllOperators().size();
    rack->graphMenuChosen(100, fragments);
    ASSERT_EQ(patch().getAllOperators().size(), before + 1);
    ASSERT_EQ(selection().size(), 1);
    EXPECT_EQ(patch().getOperator(selection().get(0))->getGraphBounds()->getBounds().getPosition(),
              juce::Point<int>(250, 650));
    // An id that is not in the map creates nothing, nor does 0, which JUCE returns for a menu
    // closed without a choice.
    rack->graphMenuChosen(99999, fragments);
    rack->graphMenuChosen(0, fragments);
    EXPECT_EQ(patch().getAllOperators().size(), before + 1);
}

TEST_F(RackCanvasTest, ACopyAboveSixteenMebibytesIsRefusedAndACutOfItRemovesNothing)
{
    auto& clipboard = core->getEditorState().getClipboard();
    // Known text on the clipboard, to show that a refused copy leaves the earlier content alone.
    clipboard = "PATCH//kept";
    const auto insertBefore = insertPoint.position;
    // A name of 17 x 1048576 characters takes the copied text above 16 MiB all by itself.
    patch()
        .getOperator(rootIds[2])
        ->getNameAttribute()
        ->setValue(juce::String::repeatedString("n", 17 << 20));
    const auto before = patch().getAllOperators().size();

    EXPECT_FALSE(rack->copySelection({rootIds[2]}));
    // A cut is a copy followed by a delete. With the copy refused the delete must not happen, or
    // the module would be lost to the clipboard and the patch alike.
    rack->cutSelection({rootIds[2]});
    EXPECT_EQ(clipboard, "PATCH//kept");
    EXPECT_EQ(insertPoint.position, insertBefore);
    EXPECT_EQ(patch().getAllOperators().size(), before);
    // Closes any message box the refusals opened, so that it does not stay modal for the tests
    // that follow.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
}

TEST_F(RackCanvasTest, ImportingAFragmentFileTakesAGoodOneAndRefusesOneAboveSixteenMebibytesUnread)
{
    rack->copySelection({rootIds[3]});
    // The text without its "PATCH//" prefix, which is the form an exported file holds.
    const auto fragment = clipboard::getPayload(core->getEditorState().getClipboard());
    // createTempFile() just finds an unused name; the directory is made by the next line.
    const auto folder = juce::File::createTempFile("frag");
    folder.createDirectory();
    const auto good = folder.getChildFile("one.frag");
    ASSERT_TRUE(good.replaceWithText(fragment));
    const auto before = patch().getAllOperators().size();

    rack->importFragmentFrom(good, {40500, 40900});
    ASSERT_EQ(patch().getAllOperators().size(), before + 1);
    EXPECT_EQ(patch().getOperator(selection().get(0))->getGraphBounds()->getBounds().getPosition(),
              juce::Point<int>(500, 900));

    // Far above the cap: refused by its size, before its text is taken into memory.
    const auto huge = folder.getChildFile("huge.frag");
    {
        // The stream lives in its own block, so the file is written out and closed before the
        // import looks at its size.
        juce::FileOutputStream out(huge);
        ASSERT_TRUE(out.openedOk());
        out.writeText(fragment, false, false, nullptr);
        // Spaces after a valid fragment leave the content importable in itself, so that the size
        // is the reason for the refusal.
        out.writeRepeatedByte(' ', 20 << 20);
    }
    rack->importFragmentFrom(huge, {40500, 41000});
    // A file that does not exist takes the same way out: no module and no exception.
    rack->importFragmentFrom(folder.getChildFile("missing.frag"), {40500, 41000});
    EXPECT_EQ(patch().getAllOperators().size(), before + 1);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    folder.deleteRecursively();
}

TEST_F(RackCanvasTest, APaletteBlockDroppedOnTheCanvasLandsWhereItsIndicatorShowedAndALockedCanvasRefusesIt)
{
    const library::LibFragment* block = nullptr;
    for (int c = 0; c < blocks.getFolder(0)->getNumFolders() && block == nullptr; ++c)
        for (int i = 0; i < blocks.getFolder(0)->getFolder(c)->getNumFragments() && block == nullptr; ++i)
            if (blocks.getFolder(0)->getFolder(c)->getFragment(i)->canCreateIn(0))
                block = blocks.getFolder(0)->getFolder(c)->getFragment(i);
    ASSERT_NE(block, nullptr);
    const auto url = library::makeUrl(blocks, *block);
    // The drag carries nothing but this address, so it has to lead back to the very same block.
    ASSERT_EQ(library::findFragment(blocks, url), block) << url;
    const juce::DragAndDropTarget::SourceDetails over(url, nullptr, {40317, 40724});

    // An address that names no block is turned away before any indicator is made.
    EXPECT_FALSE(rack->isInterestedInDragSource({"lib://Library/nothing here", nullptr, {40317, 40724}}));
    ASSERT_TRUE(rack->isInterestedInDragSource(over));
    rack->itemDragEnter(over);
    ASSERT_NE(rack->getDropIndicator(), nullptr);
    const auto size = block->getGraphSize();
    // The indicator snaps to the nearest grid point, 40317 to 40320 and 40724 to 40720, and takes
    // the size the new box will have.
    EXPECT_EQ(rack->getDropIndicator()->getBounds(),
              juce::Rectangle<int>(40320, 40720, size.width, size.height));

    const auto before = patch().getAllOperators().size();
    rack->itemDropped(over);
    // The drop removes the indicator itself, and the module then lands exactly on the snapped
    // position it showed.
    EXPECT_EQ(rack->getDropIndicator(), nullptr);
    ASSERT_EQ(patch().getAllOperators().size(), before + 1);
    EXPECT_EQ(patch().getOperator(selection().get(0))->getGraphBounds()->getBounds().getPosition(),
              juce::Point<int>(320, 720));

    // An exit that comes after the drop finds no indicator and has to cope with that.
    rack->itemDragExit(over);
    settings().setEditMode(0);
    EXPECT_FALSE(rack->isInterestedInDragSource(over));
}

TEST_F(RackCanvasTest, ACableIsDescribedByItsEndsAndAPinJustOutsideItsBoxIsNamedOnHover)
{
    auto& layer = rack->getCableNest();
    const auto& [cable, comp] = *layer.getCables().begin();
    auto* from = rack->findModule(cable.getSourceId());
    auto* to = rack->findModule(cable.getDestinationId());
    // The expected text is source, outlet, "to", destination, inlet. Pins without a name are
    // dropped before joining, so no double spaces arise.
    juce::StringArray expected{from->getOperator().getName()};
    for (const auto& pin : from->getOutlets())
        if (pin.key == cable.getOutlet())
            expected.add(pin.name);
    expected.add("to");
    expected.add(to->getOperator().getName());
    for (const auto& pin : to->getInlets())
        if (pin.key == cable.getInlet())
            expected.add(pin.name);
    expected.removeEmptyStrings();
    EXPECT_EQ(layer.describeCable(*comp), expected.joinIntoString(" "));
    // A cable whose source is missing has no description, not half of one.
    EXPECT_EQ(layer.describeCable(CableComp({-1, -1, to->getOperatorId(), cable.getInlet(), 0}, false)), "");

    // Just above a named inlet where no cable runs (a cable there would be named instead).
    RackModule* named = nullptr;
    juce::Point<int> abovePin;
    for (const auto& [id, box] : rack->getModules())
        if (!box->getInlets().empty() && box->getInlets()[0].name.isNotEmpty())
        {
            // Four pixels above the anchor is 2 pixels outside the box, where the cable layer gets
            // the pointer and has to name the pin itself.
            const auto point = box->getInletAnchor(box->getInlets()[0].key) - juce::Point<int>(0, 4);
            if (!layer.findCableAt(point).has_value())
            {
                named = box.get();
                abovePin = point;
            }
        }
    ASSERT_NE(named, nullptr);
    layer.mouseMove(mouseAt(layer, abovePin, abovePin, {}));
    const auto labels = rack->getLabels().getLabels();
    // A single label: from outside, one pin is named, whereas resting on the box names them all.
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->getText(), named->getInlets()[0].name);
}

TEST_F(RackCanvasTest, ACableFromAMacrosDataInletCopiesItsArgumentTextInTheSameStep)
{
    auto* dataInlet = add(15, macroIds[1], {40, 400, 100, 30});
    // A module of the fixture's kinds that has an argument, made inside the macro.
    int withArgument = 0;
    // Types differ in whether they take arguments, so the test picks one from the fixture's own
    // modules instead of relying on a number.
    for (int id : rootIds)
        if (patch().getOperator(id)->getArguments().getNumArguments() > 0)
            withArgument = patch().getOperator(id)->getType();
    ASSERT_NE(withArgument, 0);
    auto* check = add(withArgument, macroIds[1], {40, 500, 100, 30});
    ASSERT_NE(dataInlet, nullptr);
    ASSERT_NE(check, nullptr);
    ASSERT_GT(dataInlet->getArguments().getNumArguments(), 0);
    auto& source = dataInlet->getArguments();
    source.getTextAttribute(source.getInletAt(0))->setValue("5");
    patch().broadcast();
    // The canvas must show the macro's inside before the cable is added between two of its
    // modules.
    settings().setLayer(macroIds[1]);

    auto& layer = rack->getCableNest();
    const auto& outs = *dataInlet->getOutlets();
    ASSERT_GT(check->getArguments().getNumArguments(), 0);
    const int inlet = check->getArguments().getInletAt(0);
    const patch::CableId cable(dataInlet->getId(), outs.getKey(0), check->getId(), inlet, 0);
    const auto before = check->getArguments().getArgumentText(inlet);
    // If the text were "5" already, the copy could not be seen.
    ASSERT_NE(before, "5");

    // Adding through the layer, not through the patch, is what brings the argument text along.
    layer.addCable(cable);
    EXPECT_EQ(patch().getCables().count(cable), 1u);
    EXPECT_EQ(check->getArguments().getArgumentText(inlet), "5");
    core->getUndoHandler().undo();
    EXPECT_EQ(patch().getCables().count(cable), 0u);
    // Cable and text went in as one step, so a single undo takes back both.
    EXPECT_EQ(check->getArguments().getArgumentText(inlet), before);
}

TEST_F(RackCanvasTest, TheCableMenuNamesTheKeysOfItsCommands)
{
    ASSERT_FALSE(shortcuts.getKeyDescription("edit--delete").isEmpty());
    // If the command has no default key, one is added. Otherwise the comparison of descriptions
    // below would hold between two empty texts.
    if (shortcuts.getNumKeys("graph--cable-auto-route") == 0)
        shortcuts.addKey("graph--cable-auto-route", juce::KeyPress('r', juce::ModifierKeys::altModifier, 0));
    // The flag governs the second item alone; "Delete" stays enabled either way.
    for (const bool canRoute : {true, false})
    {
        auto menu = rack::menus::makeCableMenu(*rack, canRoute);
        std::vector<juce::PopupMenu::Item> items;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (!it.getItem().isSeparator)
                items.push_back(it.getItem());
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].itemID, 1);
        EXPECT_EQ(items[0].text, "Delete");
        EXPECT_EQ(items[0].shortcutKeyDescription, shortcuts.getKeyDescription("edit--delete"));
        EXPECT_TRUE(items[0].isEnabled);
        EXPECT_EQ(items[1].itemID, 2);
        EXPECT_EQ(items[1].text, "Route Cable Automatically");
        EXPECT_EQ(items[1].shortcutKeyDescription, shortcuts.getKeyDescription("graph--cable-auto-route"));
        EXPECT_EQ(items[1].isEnabled, canRoute);
    }
}
