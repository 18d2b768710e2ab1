/*
 * Keeps one CableComp for each cable shown on the current level and paints, hit-tests and edits
 * them as one layer. updateCables() matches the components to the patch, updateRoute() refreshes a
 * single path from the pin anchors of the boxes, and paint() fills the outlines the components
 * cache. The map is keyed by the macro form of a cable, so ids in module form must be converted
 * before a lookup. Mouse events pass the rack's pointer filter and go to the current state, which
 * falls back to hover after each accepted release.
 */
#include "ui/pages/graph/CableNest.h"

#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/pins/Pins.h"
#include "patch/settings/RackSettings.h"
#include "ui/pages/graph/CableGeometry.h"
#include "ui/pages/graph/ModuleGeometry.h"
#include "ui/pages/graph/Rack.h"
#include "ui/pages/graph/RackGeometry.h"
#include "ui/pages/graph/RackLabels.h"
#include "ui/pages/graph/RackModule.h"
#include "ui/pages/graph/RackOverlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

CableComp::CableComp(const patch::CableId& id, bool inletFlag) : id(id), inletFlag(inletFlag)
{
    // The nest finds cables by geometry in findCableAt(), so the component must not catch the
    // pointer itself.
    setInterceptsMouseClicks(false, false);
    // The stroke stays inside the bounds, which leave a margin around the path: clipping each of
    // thousands of cables to them under the zoom's scale cost more than drawing them.
    setPaintingIsUnclipped(true);
}

// Returns whether anything was rebuilt, which updateRoute() uses to skip its work on the selected
// nodes. Points are in the layer's coordinates, the same ones the bounds are set in.
bool CableComp::setPoints(const std::vector<juce::Point<int>>& newPoints)
{
    if (newPoints == points && !path.isEmpty())
        return false;

    // The marker and the old area are marked for repainting while the old points and bounds still
    // stand; the new area follows at the end. Without the first step the old cable would stay on
    // screen.
    hideMarker();
    repaintInLayer();
    points = newPoints;
    path = rack::cable::makePath(points);
    // Emptying the outlines is what invalidates them: the getters rebuild an empty outline even if
    // the scale is unchanged.
    hitOutline.clear();
    outline.clear();
    underOutline.clear();
    if (path.isEmpty())
    {
        setBounds({});
        return true;
    }
    // A 12 wide stroke makes the cable easy to hit, up to 6 either side of its centre line, though
    // it is drawn only 2 wide.
    juce::PathStrokeType(12.0f).createStrokedPath(hitOutline, path, {}, 1.0f);
    const auto area = path.getBounds();
    // The margin of 8 holds the 6 of the hit outline as well as the drawn strokes. A straight path
    // from (10,20) to (110,20) gets the bounds (2,12) with size 116 by 16.
    const int left = (int)std::floor(area.getX()) - 8, top = (int)std::floor(area.getY()) - 8;
    const int right = (int)std::ceil(area.getRight()) + 8, bottom = (int)std::ceil(area.getBottom()) + 8;
    setBounds(left, top, right - left, bottom - top);
    repaintInLayer();
    return true;
}

namespace
{

/** A stroke's outline, as the cable layer fills it: curved joints, square ends. */
void makeOutline(juce::Path& outline, const juce::Path& path, float width, float scale)
{
    outline.clear();
    if (!path.isEmpty())
        juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::square)
            .createStrokedPath(outline, path, {}, juce::jmax(0.2f, scale));
}

} // namespace

// The reference points into the cache and its content changes with the next setPoints() or with a
// call at another scale. Below a scale of 0.2 the accuracy stays at 0.2.
const juce::Path& CableComp::getOutline(float scale)
{
    // Flattened for the scale it is drawn at: finer than that costs every fill, coarser shows.
    if (outlineScale != scale || (outline.isEmpty() && !path.isEmpty()))
    {
        makeOutline(outline, path, rack::cable::strokeWidth, scale);
        outlineScale = scale;
    }
    return outline;
}

const juce::Path& CableComp::getUnderOutline(float scale)
{
    if (underOutlineScale != scale || (underOutline.isEmpty() && !path.isEmpty()))
    {
        makeOutline(underOutline, path, rack::cable::selectedUnderWidth, scale);
        underOutlineScale = scale;
    }
    return underOutline;
}

juce::Colour CableComp::getColour() const
{
    return rack::cable::colourFor(id.getKind(), inletFlag, faded);
}

bool CableComp::isOver(juce::Point<float> canvasPoint) const
{
    return !hitOutline.isEmpty() && hitOutline.contains(canvasPoint, 1.0f);
}

// Like the setters below, it repaints only on a real change, so the nest can call it for all its
// cables on every notification.
void CableComp::setSelected(bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaintInLayer();
    }
}

void CableComp::setFaded(bool shouldBeFaded)
{
    if (faded != shouldBeFaded)
    {
        faded = shouldBeFaded;
        repaintInLayer();
    }
}

void CableComp::setInletFlag(bool flag)
{
    if (inletFlag != flag)
    {
        inletFlag = flag;
        repaintInLayer();
    }
}

void CableComp::setShowingNodes(bool shouldShow)
{
    if (showNodes != shouldShow)
    {
        showNodes = shouldShow;
        repaintInLayer();
    }
}

void CableComp::setSelectedNodes(const std::set<int>& nodes)
{
    if (selectedNodes != nodes)
    {
        selectedNodes = nodes;
        repaintInLayer();
    }
}

// Returns the length along the path from its start to the point nearest to the given one, not the
// distance between the two.
float CableComp::distanceAlongPath(juce::Point<int> canvasPoint) const
{
    juce::Point<float> nearest;
    return path.getNearestPoint(canvasPoint.toFloat(), nearest);
}

void CableComp::showMarkerNear(juce::Point<int> canvasPoint)
{
    juce::Point<float> nearest;
    markerDistance = path.getNearestPoint(canvasPoint.toFloat(), nearest);
    // Clears the old marker's area before the new position overwrites it. The 12 square covers the
    // circle of 8 that paint() draws, with its rim.
    hideMarker();
    lastPointer = canvasPoint;
    marker = nearest.roundToInt();
    if (auto* layer = getParentComponent())
        layer->repaint(juce::Rectangle<int>(12, 12).withCentre(*marker));
}

void CableComp::hideMarker()
{
    if (!marker.has_value())
        return;
    if (auto* layer = getParentComponent())
        layer->repaint(juce::Rectangle<int>(12, 12).withCentre(*marker));
    marker.reset();
}

// The nest does the painting, so the area is invalidated on the parent. Before the component is
// added there is no parent and nothing happens.
void CableComp::repaintInLayer()
{
    if (auto* layer = getParentComponent(); layer != nullptr && !getBounds().isEmpty())
        layer->repaint(getBounds());
}

//==============================================================================
CableNest::CableNest(Rack& rack) : rack(rack)
{
    setInterceptsMouseClicks(true, false);
    // The mouse handlers use the current state without a null check, so the states have to be
    // there before any event arrives.
    makeStates();
    rack.getServices().selectedCables.addListener(this);
    rack.getServices().settings.addListener(this);
    rack.getServices().cableEvents.addListener(this);
    highlighter.update();
}

CableNest::~CableNest()
{
    current = nullptr;
    rack.getServices().cableEvents.removeListener(this);
    rack.getServices().settings.removeListener(this);
    rack.getServices().selectedCables.removeListener(this);
}

// Drops components whose cable is no longer shown, then adds the missing ones; those that stay
// keep their component and are not rerouted here. Must run again when the level changes.
void CableNest::updateCables()
{
    auto& patch = rack.getServices().patch;
    std::set<patch::CableId> wanted;
    for (const auto& cable : patch.getCables())
    {
        const auto shown = patch.toMacroForm(cable);
        // The source decides alone whether a cable belongs to this level. Cables with the same
        // macro form fall together in the set and get one component.
        auto* source = patch.getOperator(shown.getSourceId());
        if (source != nullptr && source->getParentId() == rack.getLevel())
            wanted.insert(shown);
    }

    bool changed = false;
    for (auto it = cables.begin(); it != cables.end();)
    {
        if (wanted.count(it->first) == 0)
        {
            // The highlighter is told while the pointer is still valid, and the bounds are read
            // for the repaint before erase() destroys the component.
            highlighter.forget(it->second.get());
            repaint(it->second->getBounds());
            it = cables.erase(it);
            changed = true;
        }
        else
            ++it;
    }

    const bool fade = rack.getServices().settings.isFade();
    for (const auto& id : wanted)
    {
        if (cables.count(id) != 0)
            continue;
        // Stays false when the destination, its inlets or the key cannot be found; the cable then
        // takes the plain colour of its kind.
        bool inletFlag = false;
        if (auto* destination = patch.getOperator(id.getDestinationId()); destination != nullptr)
            if (auto* pins = destination->getInlets())
                for (int i = 0; i < pins->size(); ++i)
                    if (pins->getKey(i) == id.getInlet())
                    {
                        inletFlag = pins->isTrigger(i);
                        break;
                    }
        auto comp = std::make_unique<CableComp>(id, inletFlag);
        // Added without being made visible, since paint() of the nest draws it. It needs its
        // parent before updateRoute(), or the repaint for its first route would go nowhere.
        addChildComponent(*comp);
        comp->setFaded(fade);
        updateRoute(*comp);
        cables[id] = std::move(comp);
        changed = true;
    }

    // Any cable added or removed empties the whole cable selection, including cables that remain.
    if (changed)
        rack.getServices().selectedCables.clear();
    for (auto& [id, comp] : cables)
        comp->setSelected(rack.getServices().selectedCables.containsCable(id));
}

// The id is looked up as given, so it must already be in macro form. Unlike updateCables(), this
// leaves the selection alone.
void CableNest::removeCable(const patch::CableId& cable)
{
    if (auto it = cables.find(cable); it != cables.end())
    {
        highlighter.forget(it->second.get());
        repaint(it->second->getBounds());
        cables.erase(it);
    }
}

// No value when the box is not on the canvas; route() then returns no points and the cable
// disappears.
std::optional<juce::Point<int>> CableNest::anchorOf(int operatorId, int key, bool outlet) const
{
    auto* box = rack.findModule(operatorId);
    if (box == nullptr)
        return std::nullopt;
    return outlet ? box->getOutletAnchor(key) : box->getInletAnchor(key);
}

void CableNest::updateRoute(CableComp& comp)
{
    auto& patch = rack.getServices().patch;
    const auto& id = comp.getId();
    const auto moduleForm = patch.toModuleForm(id);
    // A cable already gone from the patch has no configuration to read, so its component keeps its
    // last route until it is removed.
    if (patch.getCables().count(moduleForm) == 0)
        return;
    const auto route =
        rack::cable::route(patch.getCableConfig(moduleForm), anchorOf(id.getSourceId(), id.getOutlet(), true),
                           anchorOf(id.getDestinationId(), id.getInlet(), false));
    const auto countBefore = comp.getPoints().size();
    if (!comp.setPoints(route))
        return;
    // Node indices beyond the new route are dropped: with 1 and 4 selected and a route of 4
    // points, only 1 is kept.
    std::set<int> kept;
    for (int index : comp.getSelectedNodes())
        if (index < (int)route.size())
            kept.insert(index);
    comp.setSelectedNodes(kept);
    // With another number of points the old indices may name other nodes, so the shared selection
    // forgets them. If points only moved, the selection holds.
    if (route.size() != countBefore)
        rack.getServices().selectedCables.removeNodesOfCable(id);
}

// Either end is enough, as moving a box shifts the anchors of its incoming and outgoing cables
// alike.
void CableNest::updateRoutesOf(const std::set<int>& operatorIds)
{
    for (auto& [id, comp] : cables)
        if (operatorIds.count(id.getSourceId()) != 0 || operatorIds.count(id.getDestinationId()) != 0)
            updateRoute(*comp);
}

void CableNest::cablesChanged(const std::vector<patch::CableId>& changed)
{
    auto& patch = rack.getServices().patch;
    for (const auto& id : changed)
    {
        // The patch reports its own ids while the map holds macro forms. Cables of other levels
        // are not found and are skipped.
        auto it = cables.find(patch.toMacroForm(id));
        if (it != cables.end())
            updateRoute(*it->second);
    }
}

void CableNest::broadcasterChanged(Broadcaster& source)
{
    if (&source == &rack.getServices().selectedCables)
    {
        for (auto& [id, comp] : cables)
            comp->setSelected(rack.getServices().selectedCables.containsCable(id));
    }
    else if (&source == &rack.getServices().settings)
    {
        // Runs for every settings change, whatever it was; setFaded() ignores an unchanged value.
        const bool fade = rack.getServices().settings.isFade();
        for (auto& [id, comp] : cables)
            comp->setFaded(fade);
    }
}

// Where cables overlap, the one with the lowest child index wins. The bounds are checked first
// because testing the outline is far dearer.
std::optional<patch::CableId> CableNest::findCableAt(juce::Point<int> point) const
{
    std::optional<patch::CableId> found;
    int lowest = std::numeric_limits<int>::max();
    for (const auto& [id, comp] : cables)
    {
        if (!comp->getBounds().contains(point) || !comp->isOver(point.toFloat()))
            continue;
        const int index = getIndexOfChildComponent(comp.get());
        if (index < lowest)
        {
            lowest = index;
            found = id;
        }
    }
    return found;
}

std::optional<RackModule::PinRecord> CableNest::findPinAt(juce::Point<int> point, float tolerance,
                                                          bool outlets) const
{
    // Runs on every pointer move over the canvas: no allocation, only the boxes near the point. The
    // nearest pin of all nearby boxes wins, so a free cable end dragged between two close boxes takes
    // the pin it is nearest to rather than one of the box with the lower id.
    std::optional<RackModule::PinRecord> found;
    // The start value is the limit itself and distances are cut to whole numbers: with a tolerance
    // of 5, a pin 4.9 away counts as 4 and is taken, one exactly 5 away is not. On a tie the pin
    // met first stays.
    int best = (int)tolerance;
    for (const auto& [id, box] : rack.getModules())
    {
        const auto bounds = box->getBounds();
        if (!bounds.expanded((int)tolerance).contains(point))
            continue;
        const auto& pins = outlets ? box->getOutlets() : box->getInlets();
        const int count = (int)pins.size();
        for (int i = 0; i < count; ++i)
        {
            const auto centre = outlets ? rack::module::outletCentre(bounds, i, count)
                                        : rack::module::inletCentre(bounds, i, count);
            const int distance = (int)point.toDouble().getDistanceFrom(centre.toDouble());
            if (distance < best)
            {
                best = distance;
                found = pins[(size_t)i];
            }
        }
    }
    return found;
}

// Tests the straight route instead of the rounded path, so a rectangle that touches just the
// cut-off tip of a corner still finds the cable.
std::set<patch::CableId> CableNest::findCablesIn(juce::Rectangle<int> area) const
{
    std::set<patch::CableId> found;
    for (const auto& [id, comp] : cables)
        if (comp->getBounds().intersects(area) && comp->getPoints().size() >= 2 &&
            rack::cable::routeMeetsRect(comp->getPoints(), area))
            found.insert(id);
    return found;
}

std::set<std::pair<patch::CableId, int>> CableNest::findNodesIn(juce::Rectangle<int> area) const
{
    std::set<std::pair<patch::CableId, int>> found;
    // The bounds are widened so that this quick check does not reject nodes that nodesInRect()
    // accepts in its own margin of 2.
    for (const auto& [id, comp] : cables)
        if (comp->getBounds().expanded(10).intersects(area))
            for (int index : rack::cable::nodesInRect(comp->getPoints(), area))
                found.insert({id, index});
    return found;
}

// An empty rectangle leaves a union unchanged, so cables without a route do not pull the area
// towards the origin. The margin of 8 around each path is included.
juce::Rectangle<int> CableNest::getCablesBounds() const
{
    juce::Rectangle<int> area;
    for (const auto& [id, comp] : cables)
        area = area.getUnion(comp->getBounds());
    return area;
}

void CableNest::paint(juce::Graphics& g)
{
    // The cables of one look become one fill. Stroke outlines all wind the same way round, so
    // where two of them cross the fill covers both.
    const auto clip = g.getClipBounds();
    const float scale = (float)rack.getServices().settings.getZoom();
    // The entries stay from one paint to the next and only their paths are emptied, so a colour no
    // longer in use is left with an empty path and skipped below.
    for (auto& look : looks)
        look.second.clear();
    selectedUnder.clear();
    selectedOver.clear();
    for (auto& [id, comp] : cables)
    {
        if (!comp->getBounds().intersects(clip) || comp->getOutline(scale).isEmpty())
            continue;
        // Selected cables are set aside here and filled after all the others, so that they lie on
        // top.
        if (comp->isSelected())
        {
            selectedUnder.addPath(comp->getUnderOutline(scale));
            selectedOver.addPath(comp->getOutline(scale));
            continue;
        }
        const auto colour = comp->getColour();
        auto look =
            std::find_if(looks.begin(), looks.end(), [colour](const auto& l) { return l.first == colour; });
        if (look == looks.end())
            look = looks.insert(looks.end(), {colour, {}});
        look->second.addPath(comp->getOutline(scale));
    }
    for (const auto& [colour, outlines] : looks)
        if (!outlines.isEmpty())
        {
            g.setColour(colour);
            g.fillPath(outlines);
        }
    // The under stroke is 3 wide and the upper one 2, which leaves a dark rim of 0.5 on each side.
    // Filling all the under strokes first keeps the rim of one selected cable from covering the
    // colour of another.
    g.setColour(rack::cable::selectedUnder);
    g.fillPath(selectedUnder);
    g.setColour(rack::cable::selectedOver);
    g.fillPath(selectedOver);

    // The provisional cable is not in the map, so it is drawn separately, over the finished
    // cables.
    if (provisional != nullptr && !provisional->getOutline(scale).isEmpty())
    {
        g.setColour(provisional->getColour());
        g.fillPath(provisional->getOutline(scale));
    }

    // Nodes and the insertion marker sit over every cable.
    const juce::Colour light(0xfff4f4f2);
    auto circle = [&g](juce::Point<int> centre, juce::Colour fill, std::optional<juce::Colour> rim)
    {
        const auto area = juce::Rectangle<float>(8.0f, 8.0f).withCentre(centre.toFloat());
        g.setColour(fill);
        g.fillEllipse(area);
        if (rim.has_value())
        {
            g.setColour(*rim);
            g.drawEllipse(area, 1.0f);
        }
    };
    for (auto& [id, comp] : cables)
    {
        if (!comp->getBounds().intersects(clip))
            continue;
        const auto& points = comp->getPoints();
        // The ends at the pins are no nodes, so a route needs three points before there is one to
        // draw.
        if (comp->isShowingNodes() && points.size() >= 3)
            for (int i = 1; i + 1 < (int)points.size(); ++i)
            {
                if (comp->getSelectedNodes().count(i) != 0)
                    circle(points[(size_t)i], juce::Colour(0xff1976d2), light);
                else
                    circle(points[(size_t)i], light, std::nullopt);
            }
        if (auto marker = comp->getMarker())
            circle(*marker, juce::Colour(0xffec407a), light);
    }
}

// Returning false lets the pointer through to whatever lies behind. That happens in edit mode 0,
// with Alt held and over a box; otherwise the layer takes the point only near a pin, a cable or,
// in cable edit mode 1, a node.
bool CableNest::hitTest(int x, int y)
{
    if (rack.getServices().settings.getEditMode() == 0 || juce::ModifierKeys::currentModifiers.isAltDown())
        return false;
    const juce::Point<int> point(x, y);
    if (rack.findModuleUnder(point) != nullptr)
        return false;
    if (findPinAt(point, 5.0f, false).has_value() || findPinAt(point, 5.0f, true).has_value())
        return true;
    if (findCableAt(point).has_value())
        return true;
    return rack.getServices().settings.getCableEditMode() == 1 && findNodeAt(point).has_value();
}

void CableNest::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The wheel belongs to the overlay, which expects the position in its own coordinates.
    rack.getOverlay().mouseWheelMove(e.getEventRelativeTo(&rack.getOverlay()), wheel);
}

void CableNest::mouseMove(const juce::MouseEvent& e)
{
    current->mouseMove(e);
}

void CableNest::mouseDown(const juce::MouseEvent& e)
{
    // A press the filter refuses never reaches the state, and its drags and release are tested
    // against the filter as well.
    if (rack.getPointerFilter().beginPress(e))
        current->mouseDown(e);
}

void CableNest::mouseDrag(const juce::MouseEvent& e)
{
    if (rack.getPointerFilter().isTracked(e))
        current->mouseDrag(e);
}

void CableNest::mouseUp(const juce::MouseEvent& e)
{
    if (!rack.getPointerFilter().endPress(e))
        return;
    // The state finishes its gesture before hover replaces it. A refused release returns above and
    // leaves the current state in place.
    current->mouseUp(e);
    rack.getLabels().clear();
    current = states[(size_t)StateKind::hover].get();
    rack.getLabels().clear();
}

void CableNest::mouseEnter(const juce::MouseEvent&)
{
    rack.getLabels().clear();
}

// Not filtered, so the current state hears of the exit even in the middle of a press.
void CableNest::mouseExit(const juce::MouseEvent&)
{
    rack.getLabels().clear();
    current->exit();
}
