/*
 * Turns mouse gestures on the timeline body into selection, curve and clip edits. HoverTool takes
 * moves and presses: it finds the lane, clip or curve target under the pointer, updates the
 * selection and switches the body to the tool that gets the rest of the gesture. State passes
 * between tools through the body (pressed clip, hovered lane, selection, caret) and through
 * setters called before the switch. Curve drags write to the curves live and record the result at
 * the release, resizes show a ghost and change the clips at the release, and moves become a drag
 * and drop.
 */
#include "arrangement/ArrLanes.h"
#include "arrangement/ArrLanesSelection.h"
#include "arrangement/AutomationCurveSourceProvider.h"
#include "arrangement/AutomationCurves.h"
#include "arrangement/Curve.h"
#include "arrangement/CurveActions.h"
#include "core/document/UiState.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "mappings/ControllerMappings.h"
#include "mappings/Filter.h"
#include "mappings/Mapping.h"
#include "patch/clips/Arrangement.h"
#include "patch/clips/Clip.h"
#include "patch/clips/ClipActions.h"
#include "patch/operators/Operator.h"
#include "patch/settings/ArrangerSettings.h"
#include "patterns/Patterns.h"
#include "sequencers/SequencerAccessors.h"
#include "sequencers/StepSequencerOperator.h"
#include "ui/pages/timeline/AutomationCurveLaneComp.h"
#include "ui/pages/timeline/Body.h"
#include "ui/pages/timeline/ClipArea.h"
#include "ui/pages/timeline/ClipTransfer.h"
#include "ui/pages/timeline/StepSeqLaneComp.h"
#include "widgets/gfx/TextBadges.h"
#include "widgets/lookandfeel/Theme.h"

#include <cmath>
#include <map>
#include <vector>

namespace
{
using Selection = arrange::ArrObjectSelection;
using Element = Selection::CurveElement;

/** The lane component whose extent, edges included, holds the body y. */
LaneComp* laneAt(Body& body, int y)
{
    // Lane components are laid out inside the clip area, so the body y has to lose the area's top
    // before it is compared with their bounds.
    const int inArea = y - body.getClipArea().getY();

    // Both edges count, so on a shared edge the earlier component wins: with lanes at 0 to 40 and
    // 40 to 80, y 40 gives the first. Below or above all lanes the result is null, which clipAt
    // and targetAt accept.
    for (auto* comp : body.getLaneComponents())
        if (inArea >= comp->getY() && inArea <= comp->getBottom())
            return comp;

    return nullptr;
}

// Null for a null lane, for a lane without a step sequencer and where no block lies, so callers
// can pass the result of laneAt unchecked.
ClipBlock* clipAt(Body& body, LaneComp* lane, juce::Point<int> bodyPoint)
{
    auto* sequencerLane = lane != nullptr ? lane->asStepSeqLaneComp() : nullptr;
    if (sequencerLane == nullptr)
        return nullptr;

    const int x = bodyPoint.x - body.getClipArea().getX() - lane->getX();
    return sequencerLane->blockAt(body.xToTick(x));
}

// A null lane or one without a curve gives a default target, which callers test for
// Target::nothing instead of checking the lane themselves.
CurveView::Target targetAt(Body& body, LaneComp* lane, juce::Point<int> bodyPoint)
{
    auto* curveLane = lane != nullptr ? lane->asCurveLaneComp() : nullptr;
    if (curveLane == nullptr)
        return {};

    const auto p = lane->getLocalPoint(&body, bodyPoint).toFloat();
    return curveLane->getCurveView().findTarget(p);
}

/** Where a press leaves the caret: the tick under the pointer, snapped to the quantize grid of its bar. */
std::int64_t snappedTick(Body& body, int bodyX)
{
    // The clip area's left edge is taken off because xToTick counts from there. The clamp keeps a
    // pointer left of tick 0 from giving a negative caret position.
    const auto tick = body.xToTick(bodyX - body.getClipArea().getX());
    return std::max<std::int64_t>(0, body.getBarTimeline().snapToGrid(tick, body.getGridDivision()));
}

/** A point's value as the first mapping driven by the curve words it, else as a percentage. */
juce::String valueText(Body& body, int curveId, double value)
{
    // Only the first mapping found is asked. If there is none, or its filter returns an empty
    // text, the value falls through to a percentage with two decimals: 0.5 reads "50.00%".
    auto& mappings = body.getContext().mappings;
    const auto found = mappings.findBySource(controller::makeAutomationCurveSourceTag(curveId));
    if (!found.empty())
        if (auto* mapping = mappings.getMapping(found.front()))
            if (auto text = mapping->getFilter().describeValue(value); text.isNotEmpty())
                return text;

    return juce::String(value * 100.0, 2) + "%";
}

// Maps the range 0.001 to 0.999 that a drag can produce onto -100% to 100%. The cast cuts before
// 100 is taken off: 0.5 gives 100.2, then 100, so 0%; 0.999 gives 200.2, so 100%; 0.001 gives 0.2,
// so -100%.
juce::String curvatureText(double curvature)
{
    return juce::String((int)(curvature * 200.40080160320642) - 100) + "%";
}

juce::String pointTimeText(Body& body, std::int64_t tick)
{
    return body.getBarTimeline().formatPosition(tick, true);
}

Body::Tip::Rows pointRows(Body& body, int curveId, std::int64_t tick, double value)
{
    return {{"Time:", pointTimeText(body, tick)}, {"Value:", valueText(body, curveId, value)}};
}

// HoverTool::updateReadOut builds the same row inline, so a change of wording here has to be made
// there too.
Body::Tip::Rows segmentRows(double curvature)
{
    return {{"Curvature:", curvatureText(curvature)}};
}

/**
    Scrolls while a drag holds the pointer near an edge of the lanes: sideways
    always, up and down only for curve drags (a clip keeps to its own lane).
*/
void scrollNearEdges(Body& body, juce::Point<int> bodyPoint, bool vertically)
{
    // A pointer that has left the body altogether scrolls nothing, however far the drag goes.
    if (!body.getLocalBounds().contains(bodyPoint))
        return;

    auto& area = body.getClipArea();
    const auto p = area.getLocalPoint(&body, bodyPoint);

    // The bands are 20 pixels wide and lie inside the area: at a width of 500, x below 20 scrolls
    // back and x from 480 scrolls on. A point beside the area but still in the body counts as
    // well.
    if (p.x < 20 || p.x >= area.getWidth() - 20)
    {
        body.getZoom().setOffset(body.getZoom().getOffset() + (p.x < 20 ? -10.0 : 10.0), true);
        // Asks for further drag events every 30 ms even if the mouse rests. Those events come back
        // through the tool's mouseDrag to this function, which is what keeps the scrolling going.
        body.beginDragAutoRepeat(30);
    }

    // Unlike sideways there is no inner band: the pointer has to leave the area at the top or
    // bottom before the lanes scroll.
    if (vertically && (p.y < 0 || p.y >= area.getHeight()))
    {
        body.getScrollBar().moveScrollbarInSteps(p.y < 0 ? -1 : 1, juce::sendNotificationAsync);
        body.beginDragAutoRepeat(30);
    }
}

//==============================================================================
/**
    Drags the selected points of the curves in value and, once the pointer
    has moved sideways, in time, or bends the selected segments; the curves
    change live and the whole drag is recorded as one undo step at the release.
*/
class CurveTool : public Body::Tool
{
public:
    explicit CurveTool(Body& b) : body(b) {}

    // Must be called before the body switches to this tool, since activate() picks its items by
    // the kind of the target and takes the reference time from the pressed lane.
    void setTarget(CurveView::Target newTarget, LaneComp* lane)
    {
        target = newTarget;
        pressedLane = lane;
    }

    // Builds the work list for the drag from the current selection, with one item for a segment
    // that will change. A segment stores its point's value, its curvature and its length, so
    // moving a point in time means changing the length of the segment before it.
    void activate() override
    {
        dragging = movingInTime = false;
        items.clear();
        curves.clear();
        targetTime = 0;

        auto& allCurves = body.getContext().curves;
        // Grouped by curve because the rules for lengths below apply within one curve, and because
        // the release makes one notifying action per curve.
        std::map<int, std::vector<Element>> byCurve;
        for (const auto& element : body.getObjectSelection().getCurveElements())
            byCurve[element.curveId].push_back(element);

        for (auto& [curveId, elements] : byCurve)
        {
            // An automation lane has the id of its curve. Curves without a lane, a component or
            // data are left out of the drag.
            auto* lane = body.getLanes().findLane(arrange::Lane::automationLane, curveId);
            auto* comp = lane != nullptr ? body.getLaneComponent(lane) : nullptr;
            auto* curve = allCurves.find(curveId);
            if (comp == nullptr || curve == nullptr)
                continue;

            curves.push_back(curve);
            // The merge below looks only at the last item added, so the points of a curve have to
            // arrive in rising index order.
            std::sort(elements.begin(), elements.end());
            // Only one length per curve may change. Points sit at the sum of the lengths before
            // them, so one change shifts all later points: with points at 0, 100, 200 and 300,
            // dragging points 1 and 2 by 50 sets the first length to 150 and gives 150, 250 and
            // 350. Changing a second length would move point 2 twice.
            bool lengthMade = false;

            for (const auto& element : elements)
            {
                // The selection stores bare indices, so one that no longer fits the curve is
                // skipped rather than read.
                if (element.index < 0 || element.index >= curve->getNumSegments())
                    continue;

                // Elements of the other kind stay selected but do not take part: pressing a
                // segment bends segments only, pressing a handle moves points only.
                if (element.kind == Element::segment && target.kind == CurveView::Target::segment)
                    addItem(*curve, element.index, changesCurvature);
                else if (element.kind == Element::point && target.kind == CurveView::Target::handle)
                {
                    // The pressed point is the reference for snapping; the other points follow by
                    // the same distance.
                    if (element.index == target.index && comp == pressedLane)
                        targetTime = curve->getSegmentTick(element.index);

                    // Point 0 has no segment before it and so changes in value only. It does not
                    // use up the one length change: with points 0 and 2 selected, segment 1 still
                    // gets it.
                    if (element.index > 0 && !lengthMade)
                    {
                        // If the segment before is already in the list for its value, the flag
                        // joins that item. Two items for one segment would write over each other,
                        // as write() stores the whole segment. With points 0 and 1 selected, item
                        // 0 carries both value and length.
                        if (!items.empty() && items.back().curve == curve &&
                            items.back().index == element.index - 1)
                            items.back().flags |= changesLength;
                        else
                            addItem(*curve, element.index - 1, changesLength);
                        lengthMade = true;
                    }

                    addItem(*curve, element.index, changesValue);
                }
            }
        }
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (!dragging)
        {
            // Up to 2 pixels of travel still count as a click and change nothing. Once passed, the
            // limit no longer applies, so the drag can return to where it began.
            if ((int)std::lround(e.getDistanceFromDragStart()) <= 2)
                return;
            dragging = true;
        }

        // Time stays fixed until the pointer has moved more than 2 pixels sideways, so a vertical
        // drag cannot shift points by accident. After that it stays free until the next
        // activation.
        if (!movingInTime && std::abs(e.getDistanceFromDragStartX()) > 2)
            movingInTime = true;

        // The full value range spans the height of the pressed lane, also for selected points in
        // lanes of another height. The lower bound of 1 avoids a division by zero.
        const double h = pressedLane != nullptr ? std::max(1, pressedLane->getHeight()) : 1.0;
        const double dy = (double)e.getDistanceFromDragStartY();

        if (target.kind == CurveView::Target::segment)
        {
            // The last segment is passed over, as no point follows it to bend towards.
            for (auto& item : items)
                if ((item.flags & changesCurvature) != 0 && item.index < item.curve->getNumSegments() - 1)
                {
                    // Half the lane height covers the whole range, and upward raises the
                    // curvature: at height 80, moving up 10 from 0.5 gives 0.5 + 10 / 40 = 0.75.
                    // The limits keep it off 0 and 1.
                    item.after.curvature = juce::jlimit(0.001, 0.999, item.before.curvature - dy / (h * 0.5));
                    write(item);
                }
        }
        else if (target.kind == CurveView::Target::handle)
        {
            std::int64_t delta = 0;
            if (movingInTime)
            {
                // The pointer's tick is snapped in relation to the pressed point's old time, and
                // the difference becomes the shift for all items. With the point at 960 and a
                // snapped result of 1200, delta is 240. The clamp stops the pressed point at tick
                // 0.
                const auto tick = body.xToTick(e.x - body.getClipArea().getX());
                auto moved = body.getBarTimeline().snapRelative(targetTime, tick, body.getGridDivision());
                delta = std::max<std::int64_t>(0, moved) - targetTime;
            }

            // New values are worked out from the state before the drag, not from the last event,
            // so rounding does not pile up and moving back restores the old curve.
            for (auto& item : items)
            {
                // The length stops at 0, so a point cannot pass the one before it: a length of 100
                // with a delta of -150 becomes 0.
                if ((item.flags & changesLength) != 0)
                    item.after.length = std::max<std::int64_t>(0, item.before.length + delta);
                // At height 100, moving down 20 takes a value of 0.5 to 0.3.
                if ((item.flags & changesValue) != 0)
                    item.after.start = juce::jlimit(0.0, 1.0, item.before.start - dy / h);
                write(item);
            }
        }

        // Sent after all items are written, so listeners do not meet a curve with only some of its
        // points moved.
        for (auto* curve : curves)
            curve->Broadcaster::broadcast();

        scrollNearEdges(body, e.getPosition(), true);
        showReadOut(e);
    }

    // The curves already hold the result, so this only gathers the differences into actions. The
    // edits of a curve sit inside its notify action, and those of all curves inside one outer
    // action.
    void mouseUp(const juce::MouseEvent&) override
    {
        body.showTip({}, {});
        auto& allCurves = body.getContext().curves;
        auto outer = std::make_shared<CompoundAction>();

        for (auto* curve : curves)
        {
            auto edits = std::make_shared<CompoundAction>();
            // Items that ended where they began are left out. A press without a drag therefore
            // yields no edits and leaves no undo step.
            for (const auto& item : items)
                if (item.curve == curve && item.after != item.before)
                    edits->add(arrange::makeEditSegmentAction(allCurves, item.curveId, item.before,
                                                              item.after, item.index));
            if (edits->size() > 0)
                outer->add(arrange::makeCurveNotifyAction(allCurves, curve->getId(), edits));
        }

        // Added to the history without being performed, because the drag has already written these
        // values to the curves.
        if (outer->size() > 0)
            body.getContext().actions.addToHistory(outer, false);

        // The items hold raw curve pointers that are meant for one drag only, so they are dropped
        // at its end.
        items.clear();
        curves.clear();
    }

    /** A double-click on an automation lane: a point at the pointer, splitting the segment it falls in. */
    void insertPoint(AutomationCurveLaneComp& lane, juce::Point<int> bodyPoint)
    {
        // A curve without segments has nothing to split, so the double-click does nothing there.
        auto& curve = lane.getCurve();
        if (curve.getNumSegments() == 0)
            return;

        const auto raw = body.xToTick(bodyPoint.x - body.getClipArea().getX());
        const auto tick =
            std::max<std::int64_t>(0, body.getBarTimeline().snapToGrid(raw, body.getGridDivision()));
        const auto inLane = lane.getLocalPoint(&body, bodyPoint);
        // The top of the lane is 1 and the bottom 0: y 20 in a height of 80 gives 0.75. A lane
        // without height gives 1 instead of dividing by zero.
        const double ratio = lane.getHeight() > 0 ? (double)inLane.y / lane.getHeight() : 0.0;
        const double value = 1.0 - juce::jlimit(0.0, 1.0, ratio);

        const int i = curve.findSegment(tick);
        const auto s = curve.getSegmentTick(i);
        const auto segment = curve.getSegment(i);
        // The old segment keeps its value and curvature and ends at the new point, which takes the
        // rest of the length, so later points stay put. A segment at 480 of length 960, split at
        // 720, becomes 240 and 720. Beyond its end the rest is held at 0 and the old segment grows
        // to reach the point.
        auto shortened = segment;
        shortened.length = tick - s;
        const arrange::CurveSegment inserted{value, 0.5,
                                             std::max<std::int64_t>(0, segment.length - (tick - s))};

        auto& allCurves = body.getContext().curves;
        auto edits = std::make_shared<CompoundAction>();
        // The edit comes first, while index i still means the segment found above; the insertion
        // then goes right behind it.
        edits->add(arrange::makeEditSegmentAction(allCurves, curve.getId(), segment, shortened, i));
        edits->add(arrange::makeInsertSegmentAction(allCurves, curve.getId(), inserted, i + 1));

        // Performed here, unlike at the end of a drag, since nothing has been written yet. On
        // failure the selection stays as it was, as index i + 1 would not be the new point.
        if (!body.getContext().actions.performAction(
                arrange::makeCurveNotifyAction(allCurves, curve.getId(), edits), false))
            return;

        body.getObjectSelection().setSelection({{curve.getId(), Element::point, i + 1}}, {});
    }

private:
    enum Flags
    {
        // Separate bits, because one segment can carry a point's value and also the length that
        // moves the next point.
        changesLength = 1,
        changesValue = 2,
        changesCurvature = 4
    };

    // One segment under change. The index stays valid through a drag, which rewrites segments but
    // neither adds nor removes them.
    struct Item
    {
        int flags;
        arrange::Curve* curve;
        int curveId;
        int index;
        arrange::CurveSegment before, after;
    };

    // Both copies start equal, so an item that no drag event touches is recognised as unchanged at
    // the release.
    void addItem(arrange::Curve& curve, int index, int flags)
    {
        const auto segment = curve.getSegment(index);
        items.push_back({flags, &curve, curve.getId(), index, segment, segment});
    }

    // Stores all three fields; those without a flag still hold their old values in after, so they
    // are written back unchanged.
    static void write(const Item& item)
    {
        item.curve->setSegment(item.index, item.after.start, item.after.curvature, item.after.length);
    }

    // Describes the pressed element only, even if the drag changes many. It reads the curve after
    // the writes, so the limits applied to the values show in the text.
    void showReadOut(const juce::MouseEvent& e)
    {
        auto* curveLane = pressedLane != nullptr ? pressedLane->asCurveLaneComp() : nullptr;
        if (curveLane == nullptr || target.index < 0 ||
            target.index >= curveLane->getCurve().getNumSegments())
        {
            body.showTip({}, {});
            return;
        }

        auto& curve = curveLane->getCurve();
        const auto segment = curve.getSegment(target.index);

        if (target.kind == CurveView::Target::handle)
        {
            // The curve has just changed, so the view must be brought up to date before it is
            // asked where the handle is; otherwise the tip would be placed by the old position.
            curveLane->getCurveView().update();
            const auto bounds = curveLane->getCurveView().getTargetBounds(target).expanded(8.0f);
            body.showTip(body.getLocalArea(curveLane, bounds.getSmallestIntegerContainer()),
                         pointRows(body, curve.getId(),
                                   movingInTime ? curve.getSegmentTick(target.index) : targetTime,
                                   segment.start));
        }
        else
            body.showTip({e.x, e.y, 1, 1}, segmentRows(segment.curvature));
    }

    Body& body;
    CurveView::Target target;
    LaneComp* pressedLane = nullptr;
    std::vector<Item> items;
    std::vector<arrange::Curve*> curves;
    // Tick of the pressed point before the drag, the base for snapping and for the common shift.
    std::int64_t targetTime = 0;
    bool dragging = false, movingInTime = false;
};

//==============================================================================
/** Shows the extents a resize would give the selected clips. */
class ResizeGhost : public juce::Component
{
public:
    using Proposals = std::map<ClipBlock*, arrange::ClipData>;

    explicit ResizeGhost(Body& b) : body(b) { setInterceptsMouseClicks(false, false); }

    // Takes the place of the previous proposals and fits the component around all extents that
    // have an area. The bounds are in clip area coordinates, so the ghost has to be a child of
    // that area.
    void setProposals(Proposals newProposals)
    {
        proposals = std::move(newProposals);
        juce::Rectangle<int> all;
        for (const auto& [block, data] : proposals)
        {
            const auto area = areaOf(*block, data);
            if (area.getWidth() > 0 && area.getHeight() > 0)
                all = all.isEmpty() ? area : all.getUnion(area);
        }
        setBounds(all);
        // Needed even if the bounds stay the same: a clip inside the union can change its extent
        // without moving the outer edges.
        repaint();
    }

    const Proposals& getProposals() const noexcept { return proposals; }

    void paint(juce::Graphics& g) override
    {
        g.setColour(Theme::getInstance()->getColour(17));
        // The extents are in clip area coordinates, while painting starts at the ghost's own
        // corner, so its position is taken off.
        for (const auto& [block, data] : proposals)
            g.fillRect(areaOf(*block, data).translated(-getX(), -getY()));
    }

private:
    juce::Rectangle<int> areaOf(ClipBlock& block, const arrange::ClipData& data) const
    {
        auto& lane = block.getOwner();
        auto& zoom = body.getZoom();
        const int x1 = body.tickToX(data.start);
        // The zoom is in ticks per pixel and the offset in pixels: with 10 ticks per pixel and an
        // offset of 100, an end at tick 2000 lies at 200 - 100 = 100. The width follows from the
        // two rounded edges.
        const int x2 = (int)std::lround((double)data.getEnd() / zoom.getZoom() - zoom.getOffset());
        return {x1, lane.getY(), x2 - x1, lane.getHeight()};
    }

    Body& body;
    Proposals proposals;
};

/** Moves the start or the end of every selected clip; the clips change at the release, as one undo step. */
class ClipSizeTool : public Body::Tool
{
public:
    explicit ClipSizeTool(Body& b) : body(b) {}

    // To be set before the first drag event, as propose() reads it already when the ghost is made.
    void setMovingEnd(bool end) noexcept { movingEnd = end; }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        scrollNearEdges(body, e.getPosition(), false);
        auto& zoom = body.getZoom();

        // The ghost is made on the first drag event, and its existence is also what tells mouseUp
        // that a resize took place.
        if (ghost == nullptr)
        {
            ghost = std::make_unique<ResizeGhost>(body);
            ghost->setProposals(propose(0));
            body.getClipArea().addAndMakeVisible(*ghost);
            offsetAtStart = (int)zoom.getOffset();
        }

        ghost->toFront(false);
        // Scrolling counts as movement, so the edge follows the pointer while the lanes run past.
        // With 10 ticks per pixel, a drag of 30 pixels and a scroll from 100 to 150 make 80
        // pixels, or 800 ticks.
        const auto delta = (std::int64_t)(
            zoom.getZoom() *
            (double)(std::int64_t)(zoom.getOffset() + e.getDistanceFromDragStartX() - offsetAtStart));
        ghost->setProposals(propose(delta));
    }

    void mouseUp(const juce::MouseEvent&) override
    {
        if (ghost == nullptr)
            return;

        auto& patch = body.getContext().patch;
        // Old to new clip data, grouped by the operator that owns the clips, since each
        // arrangement is changed through its own accessor.
        std::map<int, std::map<arrange::ClipData, arrange::ClipData>> changes;

        for (const auto& [block, data] : ghost->getProposals())
        {
            const auto before = block->getClip().getData();
            // Clips that kept their extent are left out, so a drag back to the start makes no undo
            // step.
            if (data != before && data.length > 0)
                changes[block->getLane()->getId()][before] = data;
        }

        // The proposals live in the ghost, so it may go only after the loop has copied the changes
        // out of them.
        ghost.reset();
        auto compound = std::make_shared<CompoundAction>();

        for (auto& [operatorId, map] : changes)
        {
            // The update and the broadcast around it share one accessor, so both concern the same
            // arrangement. The compound joins all operators into a single undo step.
            auto access = std::make_shared<ArrangementAccessor>(patch, operatorId);
            compound->add(arrange::makeBroadcastArrangementChangeAction(
                access, arrange::makeUpdateClipsAction(std::move(map), access)));
        }

        if (compound->size() > 0)
            body.getContext().actions.performAction(compound, false);
    }

    /** The extents the selected clips would get for a drag of delta ticks. */
    ResizeGhost::Proposals propose(std::int64_t delta) const
    {
        // Starts from the clips' stored data, which stays untouched during the drag, so delta is
        // the whole distance since the press and not a step from the last event.
        ResizeGhost::Proposals proposals;
        const auto& bars = body.getBarTimeline();
        const int q = std::max(1, body.getGridDivision());

        for (auto* selected : body.getObjectSelection().getClips())
        {
            auto* block = static_cast<ClipBlock*>(selected);
            const auto clip = block->getClip().getData();
            const auto start = clip.start, end = clip.getEnd();
            // The stretch around the clip's start that it may fill; the moved edge is held within
            // these limits so that it does not run into a neighbour.
            const auto free = block->getOwner().getArrangement().freeRangeAround(start);
            auto proposal = clip;

            if (!movingEnd)
            {
                auto newStart = std::max<std::int64_t>(0, bars.snapRelative(start, start + delta, q));
                // Moving back stops at the start of the free range, and moving on stops at the
                // last grid division before the clip's end.
                if (newStart < free.first)
                    newStart = free.first;
                else
                    newStart = std::min(newStart, bars.previousDivision(end, q));
                // Leaves at least one tick even if the limits above meet the end: with an end at
                // 960, a start of 960 becomes 959 and the length 1.
                newStart = std::min(newStart, end - 1);
                proposal.start = newStart;
                // The length is worked out anew so that the end stays where it was.
                proposal.length = end - newStart;
            }
            else
            {
                auto newEnd = std::max<std::int64_t>(0, bars.snapRelative(end, end + delta, q));
                // The lowest end is normally the next grid division after the start. If the end
                // has an offset w and start + w comes sooner, that is used: for a start of 0, a
                // next division at 480 and w of 120, the clip can shrink to 120.
                auto lowest = bars.nextDivision(start, q);
                const auto w = bars.offsetInBar(end, q);
                if (w > 0 && start + w < lowest)
                    lowest = start + w;
                newEnd = newEnd < lowest ? lowest : std::min(newEnd, free.second);
                // The lowest end may itself lie past the next clip: never overlap it.
                newEnd = std::min(newEnd, free.second);
                // The start is fixed here, and a length below 1 is raised to 1.
                proposal.length = std::max<std::int64_t>(1, newEnd - start);
            }

            proposals[block] = proposal;
        }

        return proposals;
    }

private:
    Body& body;
    bool movingEnd = false;
    std::unique_ptr<ResizeGhost> ghost;
    // The scroll offset in whole pixels when the ghost was made, used to add later scrolling to
    // the pointer's travel.
    int offsetAtStart = 0;
};

/**
    Turns the selected clips into one drag and drop of their cells with the
    body as source; the body, as drop target, moves or copies them.
*/
class ClipMoveTool : public Body::Tool
{
public:
    explicit ClipMoveTool(Body& b) : body(b) {}

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (body.getObjectSelection().getClips().empty())
            return;

        scrollNearEdges(body, e.getPosition(), false);

        auto* container = juce::DragAndDropContainer::findParentDragContainerFor(&body);
        // Drag events go on after the drag and drop has begun, so this keeps a second one from
        // starting on top of it.
        if (container == nullptr || container->isDragAndDropActive())
            return;

        const auto description = timeline::clipDragDescription(body);
        if (description.isEmpty())
            return;

        // Stored with the scroll offset added, so the origin is a place in the content and stays
        // valid if the lanes scroll before the drop. It is set before the drag starts because the
        // body is also the drop target.
        body.setDragOriginX(e.x - body.getClipArea().getX() + (int)body.getZoom().getOffset());
        // The badge is drawn at the display's scale and wrapped with the same factor, so it stays
        // sharp at its normal size.
        const auto scale = (float)juce::Component::getApproximateScaleFactorForComponent(&body);
        const auto image = makeBadgeImage(timeline::clipDragBadgeText(body), scale);
        const juce::Point<int> offset(0, 0);
        container->startDragging(description, &body, juce::ScaledImage(image, scale), false, &offset,
                                 &e.source);
    }

private:
    Body& body;
};

/** Takes a press on a selected clip and, once it is dragged, hands it on by where the press was. */
class ClipTool : public Body::Tool
{
public:
    explicit ClipTool(Body& b) : body(b) {}

    enum class Mode
    {
        resizeStart,
        resizeEnd,
        move
    };

    // Relies on HoverTool having stored the pressed clip. The mode is settled here by the place of
    // the press, so movement before the drag is recognised cannot change it.
    void mouseDown(const juce::MouseEvent& e) override
    {
        passed = false;
        mode = Mode::move;
        auto* clip = body.getPressedClip();
        if (clip == nullptr)
            return;

        const auto bounds = clip->getBounds();
        const int w = bounds.getWidth();
        // The pointer's x within the clip: the clip's bounds are relative to its lane, and the
        // lane's to the clip area.
        const int m = e.x - body.getClipArea().getX() - clip->getOwner().getX() - bounds.getX();

        // Clips of 2 pixels or less have no edge zones and can only be moved.
        if (w > 2)
        {
            // Narrow clips give a third to each edge so that a middle part for moving remains:
            // width 12 gives 4 pixels, width 100 gives 8. HoverTool::cursorFor uses the same
            // figures, and the two must change together or the cursor would announce another
            // action.
            const int edge = w <= 16 ? w / 3 : 8;
            if (m <= edge)
                mode = Mode::resizeStart;
            else if (m >= w - edge)
                mode = Mode::resizeEnd;
        }
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        // One press is handed on once, and only after more than 2 pixels of travel, so a click
        // leaves the clip alone.
        if (passed || (int)std::lround(e.getDistanceFromDragStart()) <= 2)
            return;

        passed = true;

        if (mode == Mode::move)
        {
            // The event that passed the limit is forwarded, so the next tool acts at once instead
            // of waiting for another movement.
            body.switchTool(Body::ToolKind::clipMove).mouseDrag(e);
            return;
        }

        auto& size = static_cast<ClipSizeTool&>(body.getTool(Body::ToolKind::clipSize));
        // The edge is chosen before the forwarded drag, which already computes proposals with it.
        size.setMovingEnd(mode == Mode::resizeEnd);
        body.switchTool(Body::ToolKind::clipSize).mouseDrag(e);
    }

    Mode getMode() const noexcept { return mode; }

private:
    Body& body;
    Mode mode = Mode::move;
    bool passed = false;
};

//==============================================================================
class HoverTool : public Body::Tool, public Disposer<arrange::Lane*>::Listener
{
public:
    // Listens for lanes being disposed of, because hovered is a raw pointer kept between events.
    // The destructor removes the listener again, so the lanes must still exist then.
    explicit HoverTool(Body& b) : body(b) { body.getLanes().Disposer<arrange::Lane*>::addListener(this); }
    ~HoverTool() override { body.getLanes().Disposer<arrange::Lane*>::removeListener(this); }

    void mouseMove(const juce::MouseEvent& e) override
    {
        updateReadOut(e);
        body.setCursorType(cursorFor(e.getPosition()));
    }

    void mouseExit(const juce::MouseEvent&) override
    {
        // Has to come before hovered is cleared, as the highlight is found through it.
        clearHighlight();
        hovered = nullptr;
        body.showTip({}, {});
    }

    void mouseDown(const juce::MouseEvent& e) override
    {
        // Refreshes the hovered lane from the press itself, so the steps below do not depend on an
        // earlier move event.
        updateReadOut(e);
        body.setHoveredLane(hovered);

        if (hovered != nullptr)
            body.getLaneSelection().select(&hovered->getLane(), true);

        auto* clip = clipAt(body, hovered, e.getPosition());
        const auto target = targetAt(body, hovered, e.getPosition());
        // Both are stored before any switch, even when empty, so the tool that takes over does not
        // see what an earlier press left there.
        body.setPressedClip(clip);
        body.setPressedCurveTarget(target.kind, target.index);

        const auto& mods = e.mods;
        auto& selection = body.getObjectSelection();

        if (hovered != nullptr && target.kind != CurveView::Target::nothing)
        {
            // The lane's id stands for the curve's id here; CurveTool::activate looks the lane up
            // the same way round.
            const Element element{hovered->getLane().getId(), target.kind, target.index};

            if (mods.isLeftButtonDown())
            {
                auto elements = selection.getCurveElements();

                // Ctrl toggles the element and keeps the rest. Without Ctrl, a press on an element
                // that is already selected leaves the selection alone, so a whole group can be
                // dragged by one of its members.
                if (mods.isCtrlDown())
                {
                    if (elements.erase(element) == 0)
                        elements.insert(element);
                    selection.setSelection(elements, selection.getClips());
                }
                else if (elements.count(element) == 0)
                    selectElement(element, mods.isShiftDown());

                // Ctrl may just have removed the element, in which case no drag starts.
                if (selection.getCurveElements().count(element) != 0)
                {
                    auto& curveTool = static_cast<CurveTool&>(body.getTool(Body::ToolKind::curve));
                    curveTool.setTarget(target, hovered);
                    body.switchTool(Body::ToolKind::curve).mouseDown(e);
                }
            }
            else if (mods.isRightButtonDown())
            {
                // A right press inside the selection keeps it, so the menu opens with the whole
                // group still selected.
                if (selection.getCurveElements().count(element) == 0)
                    selectElement(element, mods.isShiftDown());
                body.setCaretPosition(snappedTick(body, e.x), false);
                body.switchTool(Body::ToolKind::menu).mouseDown(e);
            }
            return;
        }

        if (clip == nullptr)
        {
            if (mods.isRightButtonDown())
            {
                body.setCaretPosition(snappedTick(body, e.x), false);
                body.switchTool(Body::ToolKind::menu).mouseDown(e);
            }
            else if (mods.isLeftButtonDown())
            {
                // With Shift or Ctrl the old selection stays, since the lasso that may follow adds
                // to it or takes from it.
                if (!mods.isShiftDown() && !mods.isCtrlDown())
                    selection.setSelection({}, {});
                body.setCaretPosition(snappedTick(body, e.x), false);
                body.switchTool(Body::ToolKind::preLasso).mouseDown(e);
            }
            return;
        }

        // Pressing a clip also selects its pattern in the sequencer, whichever button is used. The
        // broadcast goes out only if the index really changed.
        auto* patterns = clip->getOwner().getSequencer().getPatterns();
        if (patterns->getSelectedIndex() != clip->getClip().getPatternId() &&
            patterns->setSelectedIndex(clip->getClip().getPatternId()))
            patterns->broadcast();

        // Taken before the selection is altered below; it tells whether the clip was selected when
        // the press came.
        const bool selected = selection.getClips().count(clip) != 0;

        if (mods.isLeftButtonDown())
        {
            auto clips = selection.getClips();

            if (mods.isCtrlDown())
            {
                if (clips.erase(clip) == 0)
                    clips.insert(clip);
                selection.setSelection(selection.getCurveElements(), clips);
            }
            else if (!selected)
            {
                // Shift adds the clip and keeps selected curve elements, while a plain press drops
                // both other clips and curve elements.
                if (mods.isShiftDown())
                {
                    clips.insert(clip);
                    selection.setSelection(selection.getCurveElements(), clips);
                }
                else
                    selection.setSelection({}, {clip});
            }

            // False after Ctrl has taken the clip out, so a clip that was just deselected cannot
            // be dragged.
            if (selection.getClips().count(clip) != 0)
                body.switchTool(Body::ToolKind::clip).mouseDown(e);
        }
        else if (mods.isRightButtonDown())
        {
            if (!selected)
            {
                auto clips = mods.isShiftDown() ? selection.getClips() : Selection::ClipBlocks{};
                clips.insert(clip);
                selection.setSelection(
                    mods.isShiftDown() ? selection.getCurveElements() : Selection::CurveElements{}, clips);
            }
            body.switchTool(Body::ToolKind::menu).mouseDown(e);
        }
    }

    void mouseDoubleClick(const juce::MouseEvent& e) override
    {
        if (auto* curveLane = hovered != nullptr ? hovered->asCurveLaneComp() : nullptr)
        {
            // Called without switching to the curve tool: insertPoint works from its arguments and
            // the body alone and needs no activation.
            static_cast<CurveTool&>(body.getTool(Body::ToolKind::curve))
                .insertPoint(*curveLane, e.getPosition());
            return;
        }

        if (clipAt(body, hovered, e.getPosition()) != nullptr ||
            (hovered != nullptr && hovered->asStepSeqLaneComp() != nullptr))
            body.getContext().uiState.showPageBeside(ui::timelinePage, ui::contextPage);
    }

    void disposing(arrange::Lane* lane) override
    {
        // Only the pointer is dropped; the highlight is not cleared, as the lane is on its way
        // out.
        if (hovered != nullptr && &hovered->getLane() == lane)
            hovered = nullptr;
    }

    /** The cursor that says what a press at the body point would do. */
    juce::MouseCursor::StandardCursorType cursorFor(juce::Point<int> p)
    {
        auto* lane = laneAt(body, p.y);

        if (auto* clip = clipAt(body, lane, p))
        {
            const auto bounds = clip->getBounds();
            const int w = bounds.getWidth();
            const int m = p.x - body.getClipArea().getX() - lane->getX() - bounds.getX();

            if (w > 2)
            {
                // Same zones as in ClipTool::mouseDown, so the cursor matches what the press will
                // choose.
                const int edge = w <= 16 ? w / 3 : 8;
                if (m <= edge)
                    return juce::MouseCursor::LeftEdgeResizeCursor;
                if (m >= w - edge)
                    return juce::MouseCursor::RightEdgeResizeCursor;
            }
            return juce::MouseCursor::DraggingHandCursor;
        }

        const auto target = targetAt(body, lane, p);

        if (target.kind == CurveView::Target::nothing)
            return juce::MouseCursor::NormalCursor;
        // Segments bend up and down only, and the first point has no segment before it whose
        // length could move it in time.
        if (target.kind == CurveView::Target::segment || target.index == 0)
            return juce::MouseCursor::UpDownResizeCursor;
        return juce::MouseCursor::UpDownLeftRightResizeCursor;
    }

private:
    // Keeping the others covers selected clips too; otherwise the element becomes the whole
    // selection.
    void selectElement(const Element& element, bool keepOthers)
    {
        auto& selection = body.getObjectSelection();
        auto elements = keepOthers ? selection.getCurveElements() : Selection::CurveElements{};
        elements.insert(element);
        selection.setSelection(elements, keepOthers ? selection.getClips() : Selection::ClipBlocks{});
    }

    void clearHighlight()
    {
        if (hovered != nullptr)
            if (auto* curveLane = hovered->asCurveLaneComp())
                curveLane->getCurveView().setHighlight({});
    }

    void updateReadOut(const juce::MouseEvent& e)
    {
        auto* lane = laneAt(body, e.y);
        CurveView::Target target;

        if (auto* curveLane = lane != nullptr ? lane->asCurveLaneComp() : nullptr)
        {
            target = targetAt(body, lane, e.getPosition());
            curveLane->getCurveView().setHighlight(target);
        }

        // The old lane loses its highlight while hovered still points to it; after the assignment
        // below it could no longer be reached.
        if (lane != hovered)
            clearHighlight();
        hovered = lane;
        // A paste by key goes to the lane under the pointer, not to the one pressed last. Leaving the body
        // keeps it: the pointer leaves for a lane's own menu, whose paste belongs to that lane.
        body.setHoveredLane(lane);

        auto* curveLane = lane != nullptr ? lane->asCurveLaneComp() : nullptr;

        if (curveLane != nullptr && target.kind == CurveView::Target::handle)
        {
            auto& curve = curveLane->getCurve();
            const auto tick = curve.getSegmentTick(target.index);
            // Sized as in CurveTool::showReadOut, so the tip refers to the same area around the
            // handle when hovering turns into a drag.
            const auto bounds = curveLane->getCurveView().getTargetBounds(target).expanded(8.0f);
            body.showTip(body.getLocalArea(lane, bounds.getSmallestIntegerContainer()),
                         pointRows(body, curve.getId(), tick, curve.getSegment(target.index).start));
        }
        else if (curveLane != nullptr && target.kind == CurveView::Target::segment)
            body.showTip(
                {e.x, e.y, 1, 1},
                {{"Curvature:", curvatureText(curveLane->getCurve().getSegment(target.index).curvature)}});
        else
            body.showTip({}, {});
    }

    Body& body;
    // Not owned. Follows the pointer, and is reset when the pointer leaves or the lane is disposed
    // of.
    LaneComp* hovered = nullptr;
};

//==============================================================================
class PreLassoTool : public Body::Tool
{
public:
    explicit PreLassoTool(Body& b) : body(b) {}

    void mouseDrag(const juce::MouseEvent& e) override
    {
        // Until then the press counts as a click that only sets the caret. The lasso still begins
        // at the original press, because it asks the event for the mouse-down position.
        if ((int)std::lround(e.getDistanceFromDragStart()) > 2)
            body.switchTool(Body::ToolKind::lasso).mouseDrag(e);
    }

private:
    Body& body;
};

//==============================================================================
class ArrLasso : public juce::Component
{
public:
    ArrLasso() { setInterceptsMouseClicks(false, false); }

    void paint(juce::Graphics& g) override
    {
        const juce::Colour grey(0xff808080);
        g.setColour(grey);
        g.drawRect(getLocalBounds(), 1);
        g.setColour(grey.withAlpha(0.15f));
        // Inset by one pixel so that the translucent fill does not cover the frame. A lasso of
        // width 1 would give -1, hence the lower bound of 0.
        g.fillRect(1, 1, std::max(0, getWidth() - 2), std::max(0, getHeight() - 2));
    }
};

class LassoTool : public Body::Tool
{
public:
    explicit LassoTool(Body& b) : body(b) {}

    void activate() override
    {
        auto& selection = body.getObjectSelection();
        // Remembers the selection from before the lasso, which drags with Shift or Ctrl are
        // combined with on each event.
        selection.setBase(selection.getCurveElements(), selection.getClips());
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        auto& area = body.getClipArea();
        auto& zoom = body.getZoom();
        const auto scroll = (int)body.getScrollBar().getCurrentRangeStart();

        if (lasso == nullptr)
        {
            lasso = std::make_unique<ArrLasso>();
            area.addAndMakeVisible(*lasso);
            // The anchor is kept in content coordinates, so it stays on the same tick and lane
            // while the view scrolls. A press at x 50 with an offset of 200 gives 250; after
            // scrolling to 230 the lasso is drawn from 20.
            const auto press = area.getLocalPoint(&body, e.getMouseDownPosition()).toFloat();
            anchorX = press.x + (float)zoom.getOffset();
            anchorY = press.y + (float)scroll;
        }

        lasso->toFront(false);
        const auto here = area.getLocalPoint(&body, e.getPosition()).toFloat();
        const juce::Point<float> anchor(anchorX - (float)zoom.getOffset(), anchorY - (float)scroll);
        const auto band = juce::Rectangle<float>(anchor, here);
        lasso->setBounds(band.getSmallestIntegerContainer());

        const auto contentBand = band.translated((float)zoom.getOffset(), (float)scroll);
        // Rounded outwards, so a pixel that the band only partly covers still counts.
        const int left = (int)std::floor(contentBand.getX()), right = (int)std::ceil(contentBand.getRight());
        const int top = (int)std::floor(contentBand.getY()), bottom = (int)std::ceil(contentBand.getBottom());
        // Content pixels times ticks per pixel: at 10 ticks per pixel, a left edge of 25 is tick
        // 250.
        const auto startTick = (std::int64_t)(zoom.getZoom() * left);
        const auto endTick = (std::int64_t)(zoom.getZoom() * right);

        Selection::CurveElements elements;
        Selection::ClipBlocks clips;

        for (auto* comp : body.getLaneComponents())
        {
            // The band is brought back to what is on screen by taking off the scroll, because
            // components report their scrolled positions. A lane that only touches the band is
            // included.
            if (comp->getBottom() < top - scroll || comp->getY() > bottom - scroll)
                continue;

            if (auto* sequencerLane = comp->asStepSeqLaneComp())
            {
                // Within a lane that the band reaches, only time decides. A clip that merely
                // touches the band at its start or end is taken.
                for (auto* block : sequencerLane->getBlocks())
                    if (block->getClip().getEnd() >= startTick && block->getClip().getStart() <= endTick)
                        clips.insert(block);
            }
            else if (auto* curveLane = comp->asCurveLaneComp())
            {
                const juce::Rectangle<int> inArea(left - (int)zoom.getOffset(), top - scroll, right - left,
                                                  bottom - top);
                const auto inView = curveLane->getCurveView().getLocalArea(&area, inArea).toFloat();

                // Only handles are collected, so a lasso does not select segments.
                for (const auto& target : curveLane->getCurveView().getTargetsIn(inView))
                    if (target.kind == CurveView::Target::handle)
                        elements.insert({curveLane->getCurve().getId(), Element::point, target.index});
            }
        }

        auto& selection = body.getObjectSelection();

        // What the lasso holds is found anew on each event and combined with the stored base, so
        // elements are released again when the band shrinks.
        if (e.mods.isShiftDown())
            selection.combineWithBase(elements, clips);
        else if (e.mods.isCtrlDown())
        {
            // Ctrl takes the lassoed objects out of the base and adds none: a base of A and B with
            // B and C in the lasso leaves A.
            auto keptElements = selection.getBaseCurveElements();
            auto keptClips = selection.getBaseClips();
            for (const auto& element : elements)
                keptElements.erase(element);
            for (auto* clip : clips)
                keptClips.erase(clip);
            selection.setSelection(keptElements, keptClips);
        }
        else
            selection.setSelection(elements, clips);

        body.autoScroll(e.x, e.y);
    }

    // Only the drawn rectangle goes away; the selection was already set during the drag.
    void mouseUp(const juce::MouseEvent&) override { lasso.reset(); }

    ArrLasso* getLasso() const noexcept { return lasso.get(); }

private:
    Body& body;
    std::unique_ptr<ArrLasso> lasso;
    float anchorX = 0.0f, anchorY = 0.0f;
};

//==============================================================================
class MenuTool : public Body::Tool
{
public:
    explicit MenuTool(Body& b) : body(b) {}

    void mouseDown(const juce::MouseEvent&) override
    {
        // The press does not say which lane is meant, so this relies on HoverTool having set it in
        // the body first. With no lane under the pointer, no menu opens.
        if (auto* lane = body.getHoveredLane())
            lane->showMenu();
    }

private:
    Body& body;
};
} // namespace

// The tools keep a reference to the body, and HoverTool registers with its lanes at once, so the
// lanes must exist before this call and outlive the tools. Tools fetched by kind are cast to
// CurveTool and ClipSizeTool without a check, so the body must find those classes under the kinds
// curve and clipSize.
std::vector<std::unique_ptr<Body::Tool>> makeBodyTools(Body& body)
{
    std::vector<std::unique_ptr<Body::Tool>> tools;
    tools.push_back(std::make_unique<HoverTool>(body));
    tools.push_back(std::make_unique<PreLassoTool>(body));
    tools.push_back(std::make_unique<LassoTool>(body));
    tools.push_back(std::make_unique<MenuTool>(body));
    tools.push_back(std::make_unique<CurveTool>(body));
    tools.push_back(std::make_unique<ClipTool>(body));
    tools.push_back(std::make_unique<ClipSizeTool>(body));
    tools.push_back(std::make_unique<ClipMoveTool>(body));
    return tools;
}
