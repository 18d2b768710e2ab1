/*
 * Turns pointer gestures on the cable layer into selection changes, new cables, inserted nodes and
 * node moves. One state is current at a time: the hover state gives feedback and, on a press,
 * fills in the data of the state for that gesture before making it current. Selection changes take
 * effect directly, while changes to the patch are built as actions and performed through the
 * action handler, mostly on release. The nest's own methods supply what the states ask for, such
 * as connection rules, node lookup and hover text, and the highlighter keeps the visible nodes in
 * step with selection and edit mode.
 */
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "foundation/undo/NotifyAction.h"
#include "patch/Patch.h"
#include "patch/PatchActions.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/pins/Arguments.h"
#include "patch/settings/RackSettings.h"
#include "ui/pages/graph/CableGeometry.h"
#include "ui/pages/graph/CableNest.h"
#include "ui/pages/graph/DragSet.h"
#include "ui/pages/graph/Rack.h"
#include "ui/pages/graph/RackEdits.h"
#include "ui/pages/graph/RackLabels.h"
#include "ui/pages/graph/RackMenus.h"
#include "ui/pages/graph/RackModule.h"
#include "ui/pages/graph/RackOverlay.h"
#include "ui/pages/graph/ToolRules.h"
#include "values/actions/SetStringAttributeAction.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"

namespace
{

using Kind = CableNest::StateKind;

// Asked afresh on each event instead of being stored, so a change of the setting holds from the
// next pointer move or press on. CableHighlighter::update tests the same value and the two must
// agree.
bool nodeEditMode(Rack& rack)
{
    return rack.getServices().settings.getCableEditMode() == 1;
}

// Routes, anchors and markers are in the rack's coordinates, so a position goes through here
// before it is compared with them.
juce::Point<int> canvasPosition(Rack& rack, const juce::MouseEvent& e)
{
    return e.getEventRelativeTo(&rack).getPosition();
}

//==============================================================================
/** The resting state: hover feedback and the choice of a press's gesture. */
class HoverState : public CableNest::State
{
public:
    explicit HoverState(CableNest& nest) : nest(nest), rack(nest.getRack()) {}

    // The cable that carries the insertion marker. A SafePointer, because the component can be
    // deleted between two pointer events; it then reads as null and the marker code skips it.
    juce::Component::SafePointer<CableComp> remembered;

    void mouseMove(const juce::MouseEvent& e) override
    {
        const auto p = canvasPosition(rack, e);
        auto& labels = rack.getLabels();
        if (nodeEditMode(rack) && nest.findNodeAt(p).has_value())
        {
            // mouseDown tests the marker before the nodes, so a marker left in place would turn a
            // press on this node into the insertion of another one.
            forgetMarker();
            nest.setMouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor);
            labels.clear();
            return;
        }
        if (!nodeEditMode(rack))
            forgetMarker();

        if (auto cable = nest.findCableAt(p))
        {
            auto* comp = nest.getCables().at(*cable).get();
            nest.setMouseCursor(juce::MouseCursor::PointingHandCursor);
            if (nodeEditMode(rack))
            {
                // Just one cable carries a marker at a time: when the pointer crosses straight
                // from one cable to the next, the first one's marker has to be hidden before the
                // new one is remembered.
                if (remembered != comp)
                    forgetMarker();
                remembered = comp;
                comp->showMarkerNear(p);
                labels.clear();
            }
            else
                showLabel({1, cable->getSourceId(), cable->getDestinationId(), nest.describeCable(*comp)}, p,
                          800);
            return;
        }

        forgetMarker();
        // Outlets are tried before inlets, in the same order as in mouseDown, so where both lie
        // within 5 pixels the label names the pin that a press would start from.
        for (const bool outlet : {true, false})
            if (auto pin = nest.findPinAt(p, 5.0f, outlet))
            {
                nest.setMouseCursor(juce::MouseCursor::CrosshairCursor);
                showLabel({outlet ? 2 : 0, pin->key, pin->operatorId, pin->name}, p, 50);
                return;
            }
        nest.setMouseCursor(juce::MouseCursor::NormalCursor);
        labels.clear();
        labelled.reset();
    }

    void mouseDown(const juce::MouseEvent& e) override;

    // Drags matter here only while the middle button pans; the other gestures have moved on to a
    // state of their own by then.
    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (panning)
            rack.getOverlay().getActiveTool()->mouseDrag(e.getEventRelativeTo(&rack.getOverlay()));
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        if (!panning)
            return;
        panning = false;
        auto& overlay = rack.getOverlay();
        overlay.getActiveTool()->mouseUp(e.getEventRelativeTo(&overlay));
        overlay.activate(0);
    }

    void exit() override { forgetMarker(); }

    void forgetMarker()
    {
        if (remembered != nullptr)
            remembered->hideMarker();
        remembered = nullptr;
    }

private:
    // The key's first number keeps the kinds apart: 0 for an inlet, 1 for a cable, 2 for an
    // outlet. A key that is neither less nor greater than the current one is the same one, and
    // returning early keeps small pointer moves from clearing the label and starting its delay
    // again. A key with empty text is still remembered but shows nothing.
    void showLabel(const Rack::ContextualLabels::Key& key, juce::Point<int> at, int delay)
    {
        if (labelled.has_value() && !(*labelled < key) && !(key < *labelled))
            return;
        rack.getLabels().clear();
        labelled = key;
        if (key.text.isNotEmpty())
            rack.getLabels().add(key, at, delay);
    }

    void pressNode(const std::pair<patch::CableId, int>& node, const juce::MouseEvent& e);
    void pressCable(const patch::CableId& cable, const juce::MouseEvent& e);
    void showMenu(const patch::CableId& cable, const juce::MouseEvent& e);

    CableNest& nest;
    Rack& rack;
    std::optional<Rack::ContextualLabels::Key> labelled;
    // True from a middle press to its release. The hover state stays current during that time and
    // passes the events on to the overlay's active tool.
    bool panning = false;
};

//==============================================================================
/** A cable being drawn from one pin towards a matching one. */
class NewCable : public CableNest::State
{
public:
    explicit NewCable(CableNest& nest) : nest(nest), rack(nest.getRack()) {}

    // The id holds -1 for the end that is still free; mouseDrag fills that end in when it finds a
    // matching pin. The component belongs to this state, and the nest gets a plain pointer that
    // mouseUp must take back before the component is deleted.
    void start(const RackModule::PinRecord& pin, bool outlet)
    {
        fromOutlet = outlet;
        complete = false;
        const patch::CableId id = outlet ? patch::CableId(pin.operatorId, pin.key, -1, -1, pin.type)
                                         : patch::CableId(-1, -1, pin.operatorId, pin.key, pin.type);
        provisional = nest.createCableComp(pin.flags != 0, id);
        nest.setProvisional(provisional.get());
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (provisional == nullptr)
            return;
        const auto p = canvasPosition(rack, e);
        const auto id = provisional->getId();
        complete = false;
        // The search goes for the opposite kind of pin, and with 15 pixels instead of the 5 of a
        // press, so the cable's end catches a pin before the pointer is right on it.
        const auto target = nest.findPinAt(p, 15.0f, !fromOutlet);
        std::optional<juce::Point<int>> from, to;
        if (fromOutlet)
        {
            // The fixed end is read back from the id on each drag. Filling in the free end never
            // touches it, so this still works after the pointer has left one pin and reached
            // another.
            from = nest.anchorOf(id.getSourceId(), id.getOutlet(), true);
            // canConnect takes the outlet first, whichever end the drawing began at; that is why
            // the arguments swap places in the branch for a start at an inlet.
            if (target.has_value() && nest.canConnect(id.getKind(), id.getSourceId(), id.getOutlet(),
                                                      target->type, target->operatorId, target->key))
            {
                complete = true;
                provisional->setId(
                    {id.getSourceId(), id.getOutlet(), target->operatorId, target->key, id.getKind()});
                provisional->setInletFlag(target->flags != 0);
                to = nest.anchorOf(target->operatorId, target->key, false);
            }
            else
                to = p;
        }
        else
        {
            to = nest.anchorOf(id.getDestinationId(), id.getInlet(), false);
            if (target.has_value() && nest.canConnect(target->type, target->operatorId, target->key,
                                                      id.getKind(), id.getDestinationId(), id.getInlet()))
            {
                complete = true;
                provisional->setId(
                    {target->operatorId, target->key, id.getDestinationId(), id.getInlet(), id.getKind()});
                from = nest.anchorOf(target->operatorId, target->key, true);
            }
            else
                from = p;
        }

        if (complete && target->name.isNotEmpty())
        {
            // Uses the same kind numbers as the hover label: drawing from an outlet ends at an
            // inlet, hence 0, and the other way round 2.
            const Rack::ContextualLabels::Key key{fromOutlet ? 0 : 2, target->key, target->operatorId,
                                                  target->name};
            if (!labelled.has_value() || *labelled < key || key < *labelled)
            {
                rack.getLabels().clear();
                labelled = key;
            }
            rack.getLabels().add(key, fromOutlet ? *to : *from, 0);
        }
        else
        {
            rack.getLabels().clear();
            labelled.reset();
            // The canvas scrolls only while the end is loose. Once it has caught a pin the view
            // stays still, so the pin does not slide away from under the pointer.
            if (!complete)
                rack.autoScroll(p);
        }
        // If the box of the fixed end is no longer on the canvas there is no anchor, and the cable
        // keeps its last route.
        if (from.has_value() && to.has_value())
            provisional->setPoints(rack::cable::route(patch::CableConfig(), from, to));
    }

    // The id is copied first because the component is deleted before the cable is added. The
    // nest's pointer is cleared before that, as it would otherwise dangle, and the bounds are
    // repainted while they can still be read, since the layer does the drawing. If the last drag
    // position held no matching pin, the cable just vanishes.
    void mouseUp(const juce::MouseEvent&) override
    {
        const auto id = provisional != nullptr ? provisional->getId() : patch::CableId();
        const bool add = complete && provisional != nullptr;
        nest.setProvisional(nullptr);
        if (provisional != nullptr)
            nest.repaint(provisional->getBounds());
        provisional.reset();
        complete = false;
        labelled.reset();
        if (add)
            nest.addCable(id);
    }

private:
    CableNest& nest;
    Rack& rack;
    bool complete = false, fromOutlet = true;
    std::unique_ptr<CableComp> provisional;
    std::optional<Rack::ContextualLabels::Key> labelled;
};

//==============================================================================
/** A press on the insertion marker: a node goes there on release unless the pointer went 15 px away. */
class NewNode : public CableNest::State
{
public:
    // The press point is kept apart from the marker: start() receives the pointer's last position,
    // and both the distance test and a marker shown again are based on it.
    explicit NewNode(CableNest& nest) : nest(nest), rack(nest.getRack()) {}

    void start(CableComp& comp, juce::Point<int> press)
    {
        target = &comp;
        armed = true;
        pressed = press;
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (target == nullptr)
            return;
        // The cast drops the fraction, so 14.9 pixels counts as 14 and keeps the node, while 15.0
        // gives it up. Coming back within range arms it again.
        const bool now = (int)canvasPosition(rack, e).getDistanceFrom(pressed) < 15;
        if (now == armed)
            return;
        armed = now;
        if (armed)
            target->showMarkerNear(pressed);
        else
            target->hideMarker();
    }

    void mouseUp(const juce::MouseEvent&) override
    {
        // The marker must still be showing when the action is built, so it is hidden afterwards.
        // Performing the action can lead to the cable's component being replaced, which is why the
        // SafePointer is tested a second time before hideMarker.
        if (target != nullptr && armed && target->getMarker().has_value())
            if (auto action = rack::edits::makeInsertNodeAction(rack, *target))
                rack.getServices().actions.performAction(action, false);
        if (target != nullptr)
            target->hideMarker();
        target = nullptr;
    }

private:
    CableNest& nest;
    Rack& rack;
    juce::Component::SafePointer<CableComp> target;
    bool armed = false;
    juce::Point<int> pressed;
};

//==============================================================================
/** Moves the selected nodes (and modules) with the pointer, lining nodes up with others. */
class DragNodes : public CableNest::State
{
public:
    explicit DragNodes(CableNest& nest) : nest(nest), rack(nest.getRack()), dragSet(nest.getRack()) {}

    // Must run before the first mouseDrag: it records the drag's origin, the view position and the
    // coordinates that nodes can line up with. These are collected once, so they describe the
    // cables as they were when the drag began.
    void start(juce::Point<int> dragAnchor)
    {
        anchor = dragAnchor;
        auto& services = rack.getServices();
        const auto ids = rack.getSelectionInLevel();
        dragSet.begin({ids.begin(), ids.end()}, DragSet::nodesToMove(rack), 0);
        if (auto* viewport = rack.findParentComponentOfClass<juce::Viewport>())
            viewAtStart = viewport->getViewPosition();
        xs.clear();
        ys.clear();
        for (const auto& [id, comp] : nest.getCables())
        {
            const auto& points = comp->getPoints();
            if (points.empty())
                continue;
            // The two ends of a route offer their x only; inner nodes offer both x and y.
            xs.insert(points.front().x);
            xs.insert(points.back().x);
            // Selected nodes are left out because they move with the drag; lining up with their
            // starting positions would hold them back at places they are leaving.
            for (int i = 1; i + 1 < (int)points.size(); ++i)
                if (!services.selectedCables.containsNode(id, i))
                {
                    xs.insert(points[(size_t)i].x);
                    ys.insert(points[(size_t)i].y);
                }
        }
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        auto& settings = rack.getServices().settings;
        juce::Point<int> view;
        if (auto* viewport = rack.findParentComponentOfClass<juce::Viewport>())
            view = viewport->getViewPosition();
        const double zoom = settings.getZoom();
        // The view's shift is added so that the nodes keep up when the canvas scrolls under a
        // resting pointer. Both parts are in screen pixels and are divided by the zoom: a pointer
        // moved by 30 and a view scrolled by 10 at zoom 2 give 20 canvas units.
        const int x = anchor.x + (int)((e.getDistanceFromDragStartX() + (view.x - viewAtStart.x)) / zoom);
        const int y = anchor.y + (int)((e.getDistanceFromDragStartY() + (view.y - viewAtStart.y)) / zoom);
        const int sx = rack::tools::snapNode(x, xs, anchor.x, settings.isSnapToGrid());
        const int sy = rack::tools::snapNode(y, ys, anchor.y, settings.isSnapToGrid());
        // The offset is the total since the start of the drag, not the step since the last event,
        // so rounding and snapping do not add up over a long drag. The modules it returns get
        // their cables routed again.
        nest.updateRoutesOf(dragSet.moveBy(sx - anchor.x, sy - anchor.y));
        rack.getOverlay().repaint();
        rack.autoScroll(canvasPosition(rack, e));
    }

    // The whole drag becomes one action, and none is performed when finish() returns nothing. The
    // layout is updated in either case.
    void mouseUp(const juce::MouseEvent&) override
    {
        if (auto action = dragSet.finish())
            rack.getServices().actions.performAction(action, false);
        rack.triggerLayoutUpdate();
    }

private:
    CableNest& nest;
    Rack& rack;
    DragSet dragSet;
    juce::Point<int> anchor, viewAtStart;
    std::set<int> xs, ys;
};

/** A press on a node or cable: a drag of more than 4 pixels starts moving the selection. */
class PreDragNodes : public CableNest::State
{
public:
    PreDragNodes(CableNest& nest, DragNodes& drag) : nest(nest), drag(drag) {}

    // The canvas point that snapping is applied to: the node's own position after a press on a
    // node, the pointer's position after a press on a cable. Set by the hover state before this
    // state becomes current.
    juce::Point<int> anchor;

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (e.getDistanceFromDragStart() <= 4)
            return;
        // The event that crosses the threshold is passed on at once, so the selection jumps the
        // full distance so far, 5 pixels for example, and does not lag behind by the threshold.
        // start() has to come first because mouseDrag measures from what it records.
        nest.setState(Kind::dragNodes);
        drag.start(anchor);
        drag.mouseDrag(e);
    }

private:
    CableNest& nest;
    DragNodes& drag;
};

/** A Ctrl-press on a selected cable or node: a click without a drag deselects it. */
class DeselectOnMouseUp : public CableNest::State
{
public:
    explicit DeselectOnMouseUp(Rack& rack) : rack(rack) {}

    // The hover state sets one of these before the press is handed over: the cable in the
    // deselectCable instance, the node in the deselectNode one. Both are cleared on release, so
    // nothing carries over to the next press.
    std::optional<patch::CableId> cable;
    std::optional<SelectedCables::Node> node;

    void mouseUp(const juce::MouseEvent& e) override
    {
        if (!e.mouseWasDraggedSinceMouseDown())
        {
            if (cable.has_value())
                rack.getServices().selectedCables.removeCables({*cable});
            if (node.has_value())
                rack.getServices().selectedCables.removeNodes({*node});
        }
        cable.reset();
        node.reset();
    }

private:
    Rack& rack;
};

//==============================================================================
void HoverState::mouseDown(const juce::MouseEvent& e)
{
    auto& services = rack.getServices();
    const auto p = canvasPosition(rack, e);
    if (e.mods.isMiddleButtonDown())
    {
        // The layer already follows this pointer, so the overlay's tools get the gesture directly.
        auto& overlay = rack.getOverlay();
        panning = true;
        overlay.getActiveTool()->mouseDown(e.getEventRelativeTo(&overlay));
        return;
    }

    if (e.mods.isRightButtonDown())
    {
        if (auto cable = nest.findCableAt(p))
            showMenu(*cable, e);
        return;
    }
    if (!e.mods.isLeftButtonDown())
        return;

    // The order of the tests decides which gesture wins: the marker, then nodes, then pins, then
    // cables.
    if (nodeEditMode(rack) && remembered != nullptr && remembered->getMarker().has_value())
    {
        auto& newNode = static_cast<NewNode&>(nest.getState(Kind::newNode));
        newNode.start(*remembered, remembered->getLastPointer());
        // Cleared directly and not through forgetMarker(), because the marker has to stay visible:
        // NewNode inserts nothing on release if it is gone.
        remembered = nullptr;
        nest.setState(Kind::newNode);
        return;
    }
    if (nodeEditMode(rack))
        if (auto node = nest.findNodeAt(p))
        {
            pressNode(*node, e);
            return;
        }

    // Pins come before cables, so a press where a cable meets its pin starts a new cable and does
    // not select the existing one.
    for (const bool outlet : {true, false})
        if (auto pin = nest.findPinAt(p, 5.0f, outlet))
        {
            services.selectedCables.deselectAllCables();
            static_cast<NewCable&>(nest.getState(Kind::newCable)).start(*pin, outlet);
            nest.setState(Kind::newCable);
            return;
        }

    if (auto cable = nest.findCableAt(p))
    {
        nest.getCables().at(*cable)->toFront(false);
        pressCable(*cable, e);
    }
}

void HoverState::pressNode(const std::pair<patch::CableId, int>& node, const juce::MouseEvent& e)
{
    auto& services = rack.getServices();
    auto& selected = services.selectedCables;
    const bool isSelected = selected.containsNode(node.first, node.second);
    if (e.mods.isShiftDown())
        selected.selectNodes({node}, false);
    else if (e.mods.isCtrlDown())
    {
        // A Ctrl-press on a selected node waits for the release to deselect it. On an unselected
        // node it adds the node at once and can go on into a drag.
        if (isSelected)
        {
            static_cast<DeselectOnMouseUp&>(nest.getState(Kind::deselectNode)).node = node;
            nest.setState(Kind::deselectNode);
            return;
        }
        // A plain press on a node that is already selected falls past these branches and leaves
        // the selection alone, so a group of nodes can be dragged by one of its members.
        selected.selectNodes({node}, false);
    }
    else if (!isSelected)
    {
        services.selection.clear();
        selected.setNodes({node});
    }
    const auto& points = nest.getCables().at(node.first)->getPoints();
    // The index is an inner one that findNodeAt took from this same route. With the node itself as
    // anchor, it is the node that lines up with others, not the pointer, which may be some pixels
    // beside it.
    static_cast<PreDragNodes&>(nest.getState(Kind::preDrag)).anchor = points[(size_t)node.second];
    nest.setState(Kind::preDrag);
}

void HoverState::pressCable(const patch::CableId& cable, const juce::MouseEvent& e)
{
    auto& services = rack.getServices();
    auto& selected = services.selectedCables;
    const bool isSelected = selected.containsCable(cable);
    // In node edit mode a press on a cable changes the selection and starts no drag; the hover
    // state stays current.
    if (nodeEditMode(rack))
    {
        if (e.mods.isShiftDown() || e.mods.isAltDown())
            selected.selectCables({cable}, false);
        else if (!isSelected)
        {
            services.selection.clear();
            selected.setSelection({cable});
        }
        return;
    }
    if (e.mods.isShiftDown())
        selected.selectCables({cable}, false);
    else if (e.mods.isCtrlDown())
    {
        if (isSelected)
        {
            static_cast<DeselectOnMouseUp&>(nest.getState(Kind::deselectCable)).cable = cable;
            nest.setState(Kind::deselectCable);
            return;
        }
        selected.selectCables({cable}, false);
    }
    else if (!isSelected)
    {
        services.selection.clear();
        selected.setSelection({cable});
    }
    static_cast<PreDragNodes&>(nest.getState(Kind::preDrag)).anchor = canvasPosition(rack, e);
    nest.setState(Kind::preDrag);
}

void HoverState::showMenu(const patch::CableId& cable, const juce::MouseEvent& e)
{
    auto& services = rack.getServices();
    auto& selected = services.selectedCables;
    const bool adding = e.mods.isShiftDown() || e.mods.isCtrlDown();
    // A right click on a selected cable keeps all selected cables, so the menu applies to the
    // group; on an unselected one it first selects that cable, alone or in addition. This must be
    // done before the menu is built, because anySelectedAutomatic() reads the selection.
    if (!selected.containsCable(cable))
    {
        if (adding)
            selected.selectCables({cable}, false);
        else
            selected.setSelection({cable});
    }
    if (!adding)
        services.selection.clear();

    auto menu = rack::menus::makeCableMenu(rack, !nest.anySelectedAutomatic());
    // The menu returns at once and reports its result later, when the layer may already have been
    // deleted; the SafePointer then turns the callback into a no-op.
    juce::Component::SafePointer<CableNest> layer(&nest);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&nest).withMousePosition(),
                       [layer](int result)
                       {
                           if (layer == nullptr)
                               return;
                           layer->getRack().cableMenuChosen(result);
                       });
}

} // namespace

//==============================================================================
void CableNest::makeStates()
{
    // Each state must sit at the index of its StateKind, since the hover state casts what
    // getState() returns to the concrete class without a check. The pointer to the drag state is
    // taken before the move into the array and stays valid, as only the ownership moves, not the
    // object.
    auto drag = std::make_unique<DragNodes>(*this);
    auto* dragPointer = drag.get();
    states[(size_t)Kind::hover] = std::make_unique<HoverState>(*this);
    states[(size_t)Kind::newCable] = std::make_unique<NewCable>(*this);
    states[(size_t)Kind::deselectCable] = std::make_unique<DeselectOnMouseUp>(rack);
    states[(size_t)Kind::deselectNode] = std::make_unique<DeselectOnMouseUp>(rack);
    states[(size_t)Kind::preDrag] = std::make_unique<PreDragNodes>(*this, *dragPointer);
    states[(size_t)Kind::dragNodes] = std::move(drag);
    states[(size_t)Kind::newNode] = std::make_unique<NewNode>(*this);
    current = states[(size_t)Kind::hover].get();
}

// Falls back to hover when no entry matches. Before makeStates has run, the current pointer and
// the entries are all null, and the first comparison gives hover as well.
CableNest::StateKind CableNest::getStateKind() const noexcept
{
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].get() == current)
            return (StateKind)i;
    return StateKind::hover;
}

// Neither exit() of the old state nor any start of the new one is called here; whoever switches
// has to prepare the new state's data and clear up the old one's.
void CableNest::setState(StateKind kind)
{
    current = states[(size_t)kind].get();
    rack.getLabels().clear();
}

bool CableNest::canConnect(int outletType, int sourceId, int outletKey, int inletType, int destinationId,
                           int inletKey) const
{
    if (outletType != inletType)
        return false;
    for (const auto& [id, comp] : cables)
    {
        // With pin type 2 one cable into the inlet blocks any other, whatever its source. With
        // other types an inlet takes several cables, and only the same pair of pins a second time
        // is refused. The cable being drawn is not in this map, so it cannot block itself.
        if (inletType == 2)
        {
            if (id.getDestinationId() == destinationId && id.getInlet() == inletKey)
                return false;
        }
        else if (id.getSourceId() == sourceId && id.getOutlet() == outletKey &&
                 id.getDestinationId() == destinationId && id.getInlet() == inletKey)
            return false;
    }
    return true;
}

// The cable and the argument copy share one compound, so a single undo takes back both. The copy
// is built before anything is performed and so reads the texts as they were without the cable.
void CableNest::addCable(const patch::CableId& cable)
{
    auto& services = rack.getServices();
    auto compound = std::make_shared<CompoundAction>();
    compound->add(makeNotifyAction(
        services.patch,
        makeAddCableAction(services.patch, services.patch.toModuleForm(cable), patch::CableConfig())));
    if (auto copy = makeArgumentCopy(cable))
        compound->add(std::move(copy));
    services.actions.performAction(compound, false);
}

// Only builds the step and changes nothing itself. It takes the cable in the level's form and
// converts it, so callers must not pass the module form.
std::shared_ptr<AbstractAction> CableNest::makeArgumentCopy(const patch::CableId& cable) const
{
    // A macro's data inlet carries the argument the macro shows; a cable from it hands that text on to
    // the argument it now feeds.
    constexpr int dataInletType = 15;
    auto& patch = rack.getServices().patch;
    const auto moduleForm = patch.toModuleForm(cable);
    auto* source = patch.getOperator(moduleForm.getSourceId());
    auto* receiver = patch.getOperator(moduleForm.getDestinationId());
    // The null tests have to stay ahead of the calls on source, which rely on the short-circuit.
    if (cable.getKind() != 0 || source == nullptr || receiver == nullptr ||
        source->getType() != dataInletType || source->getArguments().getNumArguments() == 0)
        return nullptr;
    const auto text = source->getArguments().getArgumentText(source->getArguments().getInletAt(0));
    auto& arguments = receiver->getArguments();
    const int inlet = moduleForm.getInlet();
    if (!arguments.hasArgument(inlet) || arguments.getTextAttribute(inlet) == nullptr)
        return nullptr;

    auto compound = std::make_shared<CompoundAction>();
    std::shared_ptr<const Accessor<AttrString>> accessor =
        OperatorAttributeAccessorFactory(patch, receiver->getId())
            .create<AttrString>(arguments.getArgumentName(inlet));
    compound->add(
        attribute::SetValueAction<AttrString>::make(arguments.getArgumentText(inlet), text, accessor));
    if (receiver->getType() == dataInletType)
        if (auto fed = makeSetStringAttributeAction(receiver->getId(), text, patch))
            compound->add(std::move(fed));
    return compound;
}

// A loose end (-1) gives an empty text, which showLabel takes as no label. Missing names are
// dropped before joining, so no double spaces appear: module "A" with an unnamed outlet and module
// "B" with inlet "in" give "A to B in".
juce::String CableNest::describeCable(const CableComp& comp) const
{
    const auto& id = comp.getId();
    if (id.getSourceId() == -1 || id.getDestinationId() == -1)
        return {};
    auto pinName = [](const std::vector<RackModule::PinRecord>& pins, int key)
    {
        for (const auto& pin : pins)
            if (pin.key == key)
                return pin.name;
        return juce::String();
    };
    juce::StringArray words;
    if (auto* box = rack.findModule(id.getSourceId()))
    {
        words.add(box->getOperator().getName());
        words.add(pinName(box->getOutlets(), id.getOutlet()));
    }
    words.add("to");
    if (auto* box = rack.findModule(id.getDestinationId()))
    {
        words.add(box->getOperator().getName());
        words.add(pinName(box->getInlets(), id.getInlet()));
    }
    words.removeEmptyStrings();
    return words.joinIntoString(" ");
}

std::unique_ptr<CableComp> CableNest::createCableComp(bool inletFlag, const patch::CableId& id)
{
    auto comp = std::make_unique<CableComp>(id, inletFlag);
    // Adds the component without making it visible. The caller owns it, and deleting it also takes
    // it out of the layer.
    addChildComponent(*comp);
    return comp;
}

std::optional<std::pair<patch::CableId, int>> CableNest::findNodeAt(juce::Point<int> point) const
{
    // The nearest node is chosen within one cable, and the first selected cable with a node in
    // range ends the search. Nodes 5 and 3 pixels away on that cable give the one at 3; exactly 8
    // pixels is out of range.
    for (const auto& cable : rack.getServices().selectedCables.getCables())
    {
        auto it = cables.find(cable);
        if (it == cables.end() || !it->second->isShowingNodes())
            continue;
        const auto& points = it->second->getPoints();
        std::optional<int> best;
        float bestDistance = 8.0f;
        // The first and last points are the cable's ends and not nodes, so a route of two points
        // has none. The cast to int keeps the bound right for an empty route.
        for (int i = 1; i + 1 < (int)points.size(); ++i)
        {
            const float distance = point.toFloat().getDistanceFrom(points[(size_t)i].toFloat());
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = i;
            }
        }
        if (best.has_value())
            return std::make_pair(cable, *best);
    }
    return std::nullopt;
}

bool CableNest::anySelectedAutomatic() const
{
    auto& patch = rack.getServices().patch;
    for (const auto& cable : rack.getServices().selectedCables.getCables())
    {
        const auto moduleForm = patch.toModuleForm(cable);
        // The selection may name a cable that the patch does not hold, so its presence is tested
        // before its configuration is read.
        if (patch.getCables().count(moduleForm) != 0 && patch.getCableConfig(moduleForm).isAutomatic())
            return true;
    }
    return false;
}

void CableNest::routeSelectedAutomatically()
{
    auto& services = rack.getServices();
    auto& patch = services.patch;
    auto compound = std::make_shared<CompoundAction>();
    std::vector<patch::CableId> changed;
    for (const auto& cable : services.selectedCables.getCables())
    {
        const auto moduleForm = patch.toModuleForm(cable);
        if (patch.getCables().count(moduleForm) == 0 || patch.getCableConfig(moduleForm).isAutomatic())
            continue;
        compound->add(
            patch::CableConfig::makeSetCableAuto(patch::cableConfigAccessor(moduleForm, patch), true));
        changed.push_back(moduleForm);
    }
    // Leaves without an action when there was nothing to switch, so no empty step lands in the
    // undo history.
    if (changed.empty())
        return;
    services.actions.performAction(
        patch::CableConfig::makeNotifyWrapper(services.cableEvents, changed, std::move(compound)), false);
}

//==============================================================================
CableNest::CableHighlighter::CableHighlighter(CableNest& nest) : nest(nest)
{
    nest.getRack().getServices().selectedCables.addListener(this);
    nest.getRack().getServices().settings.addListener(this);
}

CableNest::CableHighlighter::~CableHighlighter()
{
    nest.getRack().getServices().settings.removeListener(this);
    nest.getRack().getServices().selectedCables.removeListener(this);
}

void CableNest::CableHighlighter::update()
{
    // The previous set is compared with the wanted one, and cables that drop out lose both their
    // nodes and their node selection. The set holds plain pointers, so forget() must be called
    // before a component is deleted, or the loop over the old set would touch freed memory.
    auto& services = nest.getRack().getServices();
    std::set<CableComp*> wanted;
    if (services.settings.getCableEditMode() == 1)
        for (const auto& cable : services.selectedCables.getCables())
            if (auto it = nest.getCables().find(cable); it != nest.getCables().end())
                wanted.insert(it->second.get());
    for (auto* comp : wanted)
        comp->setShowingNodes(true);
    for (auto* comp : shown)
        if (wanted.count(comp) == 0)
        {
            comp->setShowingNodes(false);
            comp->setSelectedNodes({});
        }
    shown = wanted;
    for (auto* comp : shown)
        comp->setSelectedNodes(services.selectedCables.getNodesOfCable(comp->getId()));
}
