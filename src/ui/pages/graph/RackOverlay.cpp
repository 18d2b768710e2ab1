/*
 * Turns pointer events over the graph canvas into gestures by passing them to one active tool at a
 * time. A press that the pointer filter accepts normally lands on the hover tool, which picks the
 * tool for the gesture, activates it and prepares it or hands the press on. A drag may switch
 * again, from hover to lasso or from selector to mover. The release goes to the tool active by
 * then, after which the overlay returns to slot 0. The tools meet through the rack's selection,
 * hovered item and insert point.
 */
#include "ui/pages/graph/RackOverlay.h"

#include "foundation/text/NumericHelpers.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "foundation/undo/NotifyAction.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/RackSettings.h"
#include "ui/pages/graph/ArgPanel.h"
#include "ui/pages/graph/ArgTool.h"
#include "ui/pages/graph/CableNest.h"
#include "ui/pages/graph/DragSet.h"
#include "ui/pages/graph/ModuleGeometry.h"
#include "ui/pages/graph/RackGeometry.h"
#include "ui/pages/graph/RackLabels.h"
#include "ui/pages/graph/RackMenus.h"
#include "ui/pages/graph/RackModule.h"
#include "ui/pages/graph/ToolRules.h"
#include "values/actions/SetAreaAction.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "widgets/lookandfeel/Theme.h"

#include <map>
#include <set>

namespace
{

using rack::tools::ToolKind;

constexpr int kindOf(ToolKind kind)
{
    return (int)kind;
}

// Lists the entries for the hit test in the order of getOperatorsInLevel. An operator without a
// box or without graphBounds is left out, so the pointer can't hit it.
std::vector<rack::tools::BoxEntry> boxEntries(Rack& rack)
{
    std::vector<rack::tools::BoxEntry> entries;
    auto& selection = rack.getServices().selection;
    for (auto* op : rack.getOperatorsInLevel())
    {
        auto* box = rack.findModule(op->getId());
        if (box == nullptr || op->getGraphBounds() == nullptr)
            continue;
        entries.push_back({op->getId(),
                           box->getBounds() - juce::Point<int>(rack::canvasOffset, rack::canvasOffset),
                           selection.contains(op->getId()), !box->hasEmbeddedControl()});
    }
    return entries;
}

// The result of a hit test. The box is null when nothing is hit; handle 0 stands for the box
// itself and 1 to 8 for its resize handles, the numbering HoverTool's cursor table follows.
struct Hit
{
    RackModule* box = nullptr;
    int handle = 0;
};

Hit findModuleAt(Rack& rack, juce::Point<int> point)
{
    const auto hit = rack::tools::findModuleAt(boxEntries(rack), point);
    if (!hit.id.has_value())
        return {};
    return {rack.findModule(*hit.id), hit.handle};
}

/** The argument field under a canvas point: boxes in ascending operator id, only those whose panel shows. */
std::optional<ArgPanel::Hit> findArgumentAt(Rack& rack, juce::Point<int> point)
{
    for (const auto& [id, box] : rack.getModules())
    {
        auto* panel = box->getArgPanel();
        if (panel == nullptr || !box->isArgPanelShown())
            continue;
        // The panel is a child of the overlay, so subtracting its position makes the canvas point
        // local to it. This holds only while the overlay's origin lies on the rack's.
        if (auto hit = panel->findArgumentAt(point - panel->getPosition()))
            return hit;
    }
    return std::nullopt;
}

juce::Point<int> scrollPositionOf(Rack& rack)
{
    if (auto* viewport = rack.findParentComponentOfClass<juce::Viewport>())
        return viewport->getViewPosition();
    return {};
}

//==============================================================================
/** Moves or resizes the selected boxes, and the route nodes that go with them, while the pointer drags;
    one undo step on release. */
class MoverTool : public Rack::Overlay::Tool
{
public:
    explicit MoverTool(Rack& rack) : rack(rack), dragSet(rack) {}

    // SelectorTool calls this before it activates the mover, because the press went to the
    // selector and no mouseDown arrives here. A resizeMode of 0 moves the boxes; another number
    // names the handle being pulled.
    void begin(int resizeMode)
    {
        const auto ids = rack.getSelectionInLevel();
        dragSet.begin({ids.begin(), ids.end()}, DragSet::nodesToMove(rack), resizeMode);
        scrollAtStart = scrollPositionOf(rack);
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        auto& settings = rack.getServices().settings;
        // The offset counts from the press, not from the previous drag event, so grid rounding
        // can't add up over a long drag. The scroll since begin goes in as well: autoScroll below
        // slides the canvas under the pointer, and without that term the boxes would lag behind.
        const auto offset = rack::tools::moverOffset(
            {e.getDistanceFromDragStartX(), e.getDistanceFromDragStartY()},
            scrollPositionOf(rack) - scrollAtStart, settings.getZoom(), settings.isSnapToGrid());
        rack.getCableNest().updateRoutesOf(dragSet.moveBy(offset.x, offset.y));
        rack.getOverlay().repaint();
        rack.autoScroll(e.getEventRelativeTo(&rack).getPosition());
    }

    void mouseUp(const juce::MouseEvent&) override
    {
        if (auto action = dragSet.finish())
            rack.getServices().actions.performAction(action, false);
        rack.triggerLayoutUpdate();
    }

private:
    Rack& rack;
    DragSet dragSet;
    juce::Point<int> scrollAtStart;
};

//==============================================================================
/** The rubber band's look. */
class Lasso : public juce::Component
{
public:
    Lasso() { setInterceptsMouseClicks(false, false); }

    void paint(juce::Graphics& g) override
    {
        g.setColour(juce::Colours::white.withAlpha(0.15f));
        g.fillRect(getLocalBounds());
        g.setColour(juce::Colours::white);
        g.drawRect(getLocalBounds(), 1);
    }
};

/** Selects the modules and cables the rubber band meets, recomputed from the selection at its start. */
class LassoTool : public Rack::Overlay::Tool
{
public:
    explicit LassoTool(Rack& rack) : rack(rack) {}

    void mouseDrag(const juce::MouseEvent& e) override
    {
        auto& services = rack.getServices();
        const auto p = e.getEventRelativeTo(&rack).getPosition();
        // Set up on the first drag, as HoverTool activates this tool in mid-gesture without a
        // mouseDown. The snapshots and nodeMode then stay fixed until the release, so changing the
        // cable edit mode during the drag doesn't affect it.
        if (band == nullptr)
        {
            const auto& ids = services.selection.getSelectionSubject();
            moduleSnapshot = std::set<int>(ids.begin(), ids.end());
            cableSnapshot = services.selectedCables.getCables();
            nodeSnapshot = services.selectedCables.getNodes();
            nodeMode = services.settings.getCableEditMode() == 1;
            band = std::make_unique<Lasso>();
            rack.addAndMakeVisible(*band);
            // Behind the overlay, so the selection outlines and handles it paints stay visible
            // above the band.
            band->toBehind(&rack.getOverlay());
            anchor = p;
        }

        const auto area = rack::tools::lassoRect(anchor, p);
        band->setBounds(area);

        // Touching the band is enough; a box need not lie wholly inside. Since the result is built
        // from the snapshot each time, a box the band has met and left again gets back its state
        // from before the drag.
        std::set<int> modulesIn;
        for (const auto& [id, box] : rack.getModules())
            if (box->getBounds().intersects(area))
                modulesIn.insert(id);
        const auto mode = rack::tools::lassoModeFor(e.mods.isShiftDown(), e.mods.isCtrlDown());
        const auto modules = rack::tools::lassoSelection(mode, moduleSnapshot, modulesIn);
        // In node edit mode a Ctrl lasso takes nodes away but keeps every selected cable.
        const auto cables =
            nodeMode && mode == rack::tools::LassoMode::remove
                ? cableSnapshot
                : rack::tools::lassoSelection(mode, cableSnapshot, rack.getCableNest().findCablesIn(area));

        // The set yields ascending ids, and the selection is replaced only when the lists differ,
        // not on each pointer move. Order counts in the comparison: a selection held as 5, 2
        // differs from 2, 5 and is set again even if its members stay the same.
        std::vector<int> ordered(modules.begin(), modules.end());
        if (ordered != services.selection.getSelectionSubject())
            services.selection.setSelection(ordered);
        services.selectedCables.setSelection(cables);
        if (nodeMode)
            services.selectedCables.setNodes(
                rack::tools::lassoSelection(mode, nodeSnapshot, rack.getCableNest().findNodesIn(area)));
        rack.autoScroll(p);
    }

    // Deleting the band takes it off the rack, and the null pointer makes the next lasso take
    // fresh snapshots.
    void mouseUp(const juce::MouseEvent&) override { band.reset(); }

private:
    Rack& rack;
    std::unique_ptr<Lasso> band;
    juce::Point<int> anchor;
    std::set<int> moduleSnapshot;
    std::set<patch::CableId> cableSnapshot;
    std::set<SelectedCables::Node> nodeSnapshot;
    bool nodeMode = false;
};

//==============================================================================
/** Selects the pressed box and hands a drag on to the mover. */
class SelectorTool : public Rack::Overlay::Tool
{
public:
    SelectorTool(Rack& rack, MoverTool& mover) : rack(rack), mover(mover) {}

    // An unselected box is selected at once, so that a drag which follows already carries it:
    // alone without modifiers, added to the rest with Shift or Ctrl. A press on a selected box
    // without Ctrl keeps the others selected, so the whole group can be dragged.
    void mouseDown(const juce::MouseEvent& e) override
    {
        deselect.clear();
        auto* box = rack.getInsertPoint().pressedModule;
        if (box == nullptr)
            return;
        auto& selection = rack.getServices().selection;
        const int id = box->getOperatorId();
        const bool selected = selection.contains(id);
        if (e.mods.isCtrlDown())
        {
            // Only noted here; mouseUp removes it. If the press becomes a drag, the mover is
            // active by the release, this tool's mouseUp doesn't run and the box stays selected.
            // The clear at the next mouseDown drops the leftover note.
            if (selected)
                deselect.push_back(id);
            else
                selection.addToSelection(id);
            return;
        }
        if (!selected && !e.mods.isShiftDown())
        {
            selection.clear();
            rack.getServices().selectedCables.clear();
        }
        selection.addToSelection(id);
    }

    void mouseUp(const juce::MouseEvent&) override
    {
        for (int id : deselect)
            rack.getServices().selection.remove(id);
        deselect.clear();
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        auto& settings = rack.getServices().settings;
        auto* box = rack.getInsertPoint().pressedModule;
        const auto next = rack::tools::toolAfterDrag(ToolKind::selector, e.getDistanceFromDragStart(),
                                                     settings.getEditMode());
        if (box == nullptr || next != ToolKind::mover)
            return;

        // Mode 0, a plain move, stands unless the press fell on a handle. The test takes the point
        // of the press, since the pointer has already travelled when the drag begins to count and
        // may have left the small square. Where squares overlap, the first one wins.
        int mode = 0;
        if (auto* area = box->getOperator().getGraphBounds())
        {
            const auto frame = rack::tools::handleFrameOf(rack::toCanvas(area->getBounds()));
            const auto press = e.getEventRelativeTo(&rack).getMouseDownPosition();
            for (const auto& [number, square] :
                 rack::tools::makeResizeHandles(frame, !box->hasEmbeddedControl()))
                if (square.contains(press))
                {
                    mode = number;
                    break;
                }
        }
        // begin has to come first, as it fills the drag set that mouseDrag moves. Passing the
        // current event on applies the distance covered before the switch now, not at the next
        // pointer move.
        mover.begin(mode);
        rack.getOverlay().activate(kindOf(ToolKind::mover));
        mover.mouseDrag(e);
    }

private:
    Rack& rack;
    MoverTool& mover;
    std::vector<int> deselect;
};

//==============================================================================
/** Pans the view with the pointer (Alt or the middle button). */
class DragCanvasTool : public Rack::Overlay::Tool
{
public:
    explicit DragCanvasTool(Rack& rack) : rack(rack) {}

    void mouseDown(const juce::MouseEvent&) override
    {
        // Looked up at each press; the SafePointer turns null if the viewport is deleted during
        // the drag, which mouseDrag checks. Each drag event is computed from the fixed start and
        // the total distance.
        viewport = rack.findParentComponentOfClass<juce::Viewport>();
        if (viewport != nullptr)
            start = viewport->getViewPosition();
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (viewport == nullptr || viewport->getViewedComponent() == nullptr)
            return;
        auto* content = viewport->getViewedComponent();
        viewport->setViewPosition(rack::panViewPosition(
            start, {e.getDistanceFromDragStartX(), e.getDistanceFromDragStartY()},
            rack.getServices().settings.getZoom(), {content->getWidth(), content->getHeight()},
            {viewport->getViewWidth(), viewport->getViewHeight()}));
    }

private:
    Rack& rack;
    juce::Component::SafePointer<juce::Viewport> viewport;
    juce::Point<int> start;
};

//==============================================================================
/** Names the pins of the box under the pointer, once per box, after the pointer has rested there. */
class Labeller : public Broadcaster::Listener
{
public:
    explicit Labeller(Rack& rack) : rack(rack) { rack.getHoveredItem().addListener(this); }
    ~Labeller() override { rack.getHoveredItem().removeListener(this); }

    void broadcasterChanged(Broadcaster&) override
    {
        auto* box = rack.getHoveredItem().getModule();
        // lastBox serves for comparison only. It is updated even in edit mode 0, so leaving that
        // mode while the pointer rests on a box names no pins until the hovered box changes.
        if (box == lastBox)
            return;
        auto& labels = rack.getLabels();
        labels.clear();
        lastBox = box;
        if (box == nullptr || rack.getServices().settings.getEditMode() == 0)
            return;

        const auto bounds = box->getBounds();
        auto queue = [&](const std::vector<RackModule::PinRecord>& pins, bool outlets)
        {
            for (size_t i = 0; i < pins.size(); ++i)
            {
                // A nameless pin gets no label but keeps its place in the count: of three inlets
                // with the middle one unnamed, the last is still anchored at index 2 of 3.
                if (pins[i].name.isEmpty())
                    continue;
                const auto anchor = outlets ? rack::module::outletCentre(bounds, (int)i, (int)pins.size())
                                            : rack::module::inletCentre(bounds, (int)i, (int)pins.size());
                labels.add({outlets ? 2 : 0, pins[i].key, pins[i].operatorId, pins[i].name}, anchor, 800);
            }
        };
        queue(box->getInlets(), false);
        queue(box->getOutlets(), true);
    }

private:
    Rack& rack;
    RackModule* lastBox = nullptr;
};

//==============================================================================
/** The resting tool: hover state and cursor, the choice of a gesture's tool, double clicks and zoom. */
class HoverTool : public Rack::Overlay::Tool
{
public:
    HoverTool(Rack& rack, LassoTool& lasso, ArgTool& argTool)
        : rack(rack), lasso(lasso), argTool(argTool), labeller(rack)
    {
    }

    // The pointer comes back from the cable layer or from outside: the box it rests on is new to the
    // labeller, so returning to a box names its pins again.
    void mouseEnter(const juce::MouseEvent&) override { rack.getHoveredItem().clear(); }

    void mouseMove(const juce::MouseEvent& e) override
    {
        const auto p = e.getEventRelativeTo(&rack).getPosition();
        if (const auto argument = findArgumentAt(rack, p))
        {
            rack.getHoveredItem().setArgument(argument->operatorId, argument->key);
            updateCursor(e.mods);
            return;
        }
        // When the hit test finds no box, findModuleUnder gets a second try. A box found that way
        // keeps handle 0, so it never shows a resize cursor.
        auto hit = findModuleAt(rack, p);
        if (hit.box == nullptr)
            hit.box = rack.findModuleUnder(p);
        if (hit.box != nullptr)
            rack.getHoveredItem().setModule(hit.box, hit.handle);
        else
            rack.getHoveredItem().clear();
        updateCursor(e.mods);
    }

    void modifierKeysChanged(const juce::ModifierKeys& modifiers) override { updateCursor(modifiers); }

    void mouseDown(const juce::MouseEvent& e) override
    {
        auto& services = rack.getServices();
        rack.getHoveredItem().clear();
        auto& overlay = rack.getOverlay();
        // Panning is decided before anything under the pointer is looked up, so it works over
        // boxes and argument fields alike and leaves the insert point as it was.
        if (e.mods.isAltDown() || e.mods.isMiddleButtonDown())
        {
            overlay.activate(kindOf(ToolKind::dragCanvas));
            overlay.getActiveTool()->mouseDown(e);
            return;
        }

        const auto p = e.getEventRelativeTo(&rack).getPosition();
        if (e.mods.isLeftButtonDown())
            if (const auto argument = findArgumentAt(rack, p))
                if (auto* box = rack.findModule(argument->operatorId); box != nullptr && box->getArgPanel())
                {
                    // take hands over the target before the switch, which is why no mouseDown is
                    // passed on as it is for the other tools.
                    argTool.take(argument->operatorId, argument->key, *box->getArgPanel());
                    overlay.activate(kindOf(ToolKind::argument));
                    return;
                }

        const auto hit = findModuleAt(rack, p);
        auto& insert = rack.getInsertPoint();
        // Set before the tool is chosen, because SelectorTool reads pressedModule in its
        // mouseDown. The overlay sets it back to null after the release.
        insert.pressedModule = hit.box;
        insert.position =
            services.settings.isSnapToGrid()
                ? juce::Point<int>(roundToMultiple(p.x, rack::gridSize), roundToMultiple(p.y, rack::gridSize))
                : p;

        rack::tools::Press press;
        press.left = e.mods.isLeftButtonDown();
        press.right = e.mods.isRightButtonDown();
        press.onModule = hit.box != nullptr;
        press.editMode = services.settings.getEditMode();
        const auto tool = rack::tools::chooseTool(press);
        if (tool != ToolKind::hover)
        {
            // activate falls back to slot 0 when the wanted slot is empty, and that may be this
            // very tool. Without the comparison below, mouseDown would then call itself without
            // end.
            overlay.activate(kindOf(tool));
            if (auto* active = overlay.getActiveTool(); active != nullptr && active != this)
                active->mouseDown(e);
            return;
        }
        pressedOnEmpty = true;
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        // Passes a constant 1 where SelectorTool passes the edit mode, so the lasso works the same
        // whatever that setting is.
        if (rack::tools::toolAfterDrag(ToolKind::hover, e.getDistanceFromDragStart(), 1) != ToolKind::lasso)
            return;
        // The release will go to the lasso and not to this tool's mouseUp, so the flag has to be
        // dropped here.
        pressedOnEmpty = false;
        rack.getOverlay().activate(kindOf(ToolKind::lasso));
        lasso.mouseDrag(e);
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        // A click on empty canvas: without Shift or Ctrl it empties the selections.
        if (pressedOnEmpty && !e.mods.isShiftDown() && !e.mods.isCtrlDown())
        {
            rack.getServices().selection.clear();
            rack.getServices().selectedCables.clear();
        }
        pressedOnEmpty = false;
    }

    // Runs a box's first action only when that box is the entire selection. With boxes 3 and 7
    // selected, a double click on 3 does nothing, because a plain press on a selected box keeps
    // both. On empty canvas it shows the level that holds the current macro; at level 0 nothing
    // happens.
    void mouseDoubleClick(const juce::MouseEvent& e) override
    {
        const auto hit = findModuleAt(rack, e.getEventRelativeTo(&rack).getPosition());
        if (hit.box != nullptr)
        {
            auto& selection = rack.getServices().selection;
            if (selection.size() == 1 && selection.get(0) == hit.box->getOperatorId() &&
                !hit.box->getActions().empty())
                hit.box->getActions().front()->perform();
            return;
        }
        if (rack.getLevel() != 0)
            if (auto* macro = rack.getServices().patch.getOperator(rack.getLevel()))
                rack.showLevel(macro->getParentId());
    }

    // Returns true only when it has zoomed. On false the overlay gives the event to
    // juce::Component, which passes it to the parent, so a wheel without Alt can still scroll the
    // view.
    bool mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        if (!e.mods.isAltDown())
            return false;
        auto* viewport = rack.findParentComponentOfClass<juce::Viewport>();
        if (viewport == nullptr)
            return false;

        auto& settings = rack.getServices().settings;
        const double z0 = settings.getZoom();
        const auto pointer =
            rack::pointerInRegion(e.getEventRelativeTo(&rack).getPosition(), rack.getContentBounds());
        // The pointer and z0 belong to the old zoom and must be read before this call. z1 is read
        // back instead of reusing the computed value, so the view position matches the zoom the
        // settings actually hold.
        settings.setZoom(rack::zoomAfterWheel(z0, wheel.deltaY, wheel.isReversed));
        const double z1 = settings.getZoom();
        viewport->setViewPosition(rack::viewPositionAfterZoom(viewport->getViewPosition(), pointer, z0, z1));
        return true;
    }

private:
    // Alt comes first because an Alt press pans whatever lies under the pointer. In the table,
    // index 0 is the box itself and 1 to 8 run row by row from the top left, so handle 5 gives the
    // right edge; jlimit keeps other values inside the nine entries. In edit mode 0 a box leaves
    // the normal cursor.
    void updateCursor(const juce::ModifierKeys& modifiers)
    {
        static const juce::MouseCursor::StandardCursorType handleCursors[] = {
            juce::MouseCursor::DraggingHandCursor,           juce::MouseCursor::TopLeftCornerResizeCursor,
            juce::MouseCursor::TopEdgeResizeCursor,          juce::MouseCursor::TopRightCornerResizeCursor,
            juce::MouseCursor::LeftEdgeResizeCursor,         juce::MouseCursor::RightEdgeResizeCursor,
            juce::MouseCursor::BottomLeftCornerResizeCursor, juce::MouseCursor::BottomEdgeResizeCursor,
            juce::MouseCursor::BottomRightCornerResizeCursor};
        auto& hovered = rack.getHoveredItem();
        auto cursor = juce::MouseCursor::NormalCursor;
        if (modifiers.isAltDown())
            cursor = juce::MouseCursor::DraggingHandCursor;
        else if (hovered.getKind() == 2)
            cursor = juce::MouseCursor::IBeamCursor;
        else if (rack.getServices().settings.getEditMode() != 0 && hovered.getModule() != nullptr)
            cursor = handleCursors[juce::jlimit(0, 8, hovered.getDetail())];
        rack.getOverlay().setMouseCursor(cursor);
    }

    Rack& rack;
    LassoTool& lasso;
    ArgTool& argTool;
    Labeller labeller;
    bool pressedOnEmpty = false;
};

} // namespace

//==============================================================================
Rack::Overlay::Overlay(Rack& rackToUse) : rack(rackToUse)
{
    setInterceptsMouseClicks(true, true);
    // These three are made first because the hover and selector tools hold references to them.
    // Moving a unique_ptr into its slot later moves only the pointer, so the references stay
    // valid.
    auto lasso = std::make_unique<LassoTool>(rack);
    auto mover = std::make_unique<MoverTool>(rack);
    auto arguments = std::make_unique<ArgTool>(rack);
    tools[kindOf(ToolKind::hover)] = std::make_unique<HoverTool>(rack, *lasso, *arguments);
    tools[kindOf(ToolKind::selector)] = std::make_unique<SelectorTool>(rack, *mover);
    tools[kindOf(ToolKind::mover)] = std::move(mover);
    tools[kindOf(ToolKind::lasso)] = std::move(lasso);
    tools[kindOf(ToolKind::dragCanvas)] = std::make_unique<DragCanvasTool>(rack);
    tools[kindOf(ToolKind::graphMenu)] = rack::menus::makeGraphMenuTool(rack);
    tools[kindOf(ToolKind::moduleMenu)] = rack::menus::makeModuleMenuTool(rack);
    tools[kindOf(ToolKind::argument)] = std::move(arguments);
    active = tools[0].get();
}

Rack::Overlay::~Overlay() = default;

// Never leaves active null: a kind out of range or an empty slot gives slot 0. The new tool isn't
// told of the switch, so a caller in mid-gesture has to prepare it or pass the event on.
void Rack::Overlay::activate(int kind)
{
    auto* tool = kind >= 0 && kind < toolCount ? tools[(size_t)kind].get() : nullptr;
    active = tool != nullptr ? tool : tools[0].get();
}

int Rack::Overlay::getActiveKind() const noexcept
{
    for (int i = 0; i < toolCount; ++i)
        if (tools[(size_t)i].get() == active)
            return i;
    return 0;
}

void Rack::Overlay::mouseEnter(const juce::MouseEvent& e)
{
    rack.getLabels().clear();
    active->mouseEnter(e);
}

void Rack::Overlay::mouseExit(const juce::MouseEvent& e)
{
    active->mouseExit(e);
    rack.getLabels().clear();
}

void Rack::Overlay::mouseDown(const juce::MouseEvent& e)
{
    if (rack.getPointerFilter().beginPress(e))
        active->mouseDown(e);
}

void Rack::Overlay::mouseUp(const juce::MouseEvent& e)
{
    // A release the filter turns down leaves the gesture running. Otherwise the tool finishes
    // while it is still active and pressedModule is still set; only then does the overlay go back
    // to slot 0.
    if (!rack.getPointerFilter().endPress(e))
        return;
    active->mouseUp(e);
    active = tools[0].get();
    rack.getInsertPoint().pressedModule = nullptr;
}

void Rack::Overlay::mouseDrag(const juce::MouseEvent& e)
{
    if (rack.getPointerFilter().isTracked(e))
        active->mouseDrag(e);
}

void Rack::Overlay::mouseMove(const juce::MouseEvent& e)
{
    active->mouseMove(e);
}

void Rack::Overlay::mouseDoubleClick(const juce::MouseEvent& e)
{
    active->mouseDoubleClick(e);
}

void Rack::Overlay::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!active->mouseWheelMove(e, wheel))
        juce::Component::mouseWheelMove(e, wheel);
}

void Rack::Overlay::modifierKeysChanged(const juce::ModifierKeys& modifiers)
{
    active->modifierKeysChanged(modifiers);
}

void Rack::Overlay::paint(juce::Graphics& g)
{
    auto& settings = rack.getServices().settings;
    // Selected boxes get their outline in every mode; this decides only whether the resize handles
    // are drawn too.
    const bool handles = settings.getEditMode() == 1 && settings.getCableEditMode() != 1;
    const auto& theme = *Theme::getInstance();
    for (int id : rack.getSelectionInLevel())
    {
        auto* box = rack.findModule(id);
        if (box == nullptr)
            continue;
        const auto bounds = box->getBounds();
        theme.drawFocusOutline(g, bounds.toFloat());
        if (!handles)
            continue;
        // Built by the same two functions as the handle test in SelectorTool, so the squares drawn
        // are the ones that can be gripped. A change to the frame or the handles must reach both
        // places.
        const auto frame = rack::tools::handleFrameOf(bounds);
        for (const auto& [number, square] : rack::tools::makeResizeHandles(frame, !box->hasEmbeddedControl()))
            theme.drawSelectionBox(g, square);
    }
}
