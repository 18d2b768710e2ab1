/*
 * Carries clips and stretches of automation curves out of the timeline's selection and back into
 * the patch. The selection becomes a set of cells and curve extracts with absolute ticks, which is
 * written as JSON for the clipboard or a drag, or shifted and pasted directly when duplicating.
 * Pasting first checks the data against the lanes and curves, then performs a single compound and
 * selects the result. Cells without ticks have to go through completeDroppedCells beforehand,
 * because the paste skips a cell that lacks a start or a length.
 */
#include "ui/pages/timeline/ClipTransfer.h"

#include "arrangement/ArrLanes.h"
#include "arrangement/AutomationCurves.h"
#include "arrangement/Curve.h"
#include "arrangement/CurveActions.h"
#include "foundation/files/ClipboardText.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "patch/Patch.h"
#include "patch/clips/Arrangement.h"
#include "patch/clips/ClipActions.h"
#include "patch/operators/Operator.h"
#include "patterns/Pattern.h"
#include "patterns/Patterns.h"
#include "sequencers/SequencerAccessors.h"
#include "sequencers/StepSequencerOperator.h"
#include "ui/pages/timeline/AutomationCurveLaneComp.h"
#include "ui/pages/timeline/Body.h"
#include "ui/pages/timeline/StepSeqLaneComp.h"
#include "values/attributes/AttrString.h"
#include "widgets/popup/ShowAlertMessage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

namespace timeline
{
namespace
{
using Element = arrange::ArrObjectSelection::CurveElement;

// Null when the operator has no sequencer lane, the lane has no component, or the component is of
// another kind; the callers then skip the cell.
StepSeqLaneComp* sequencerLaneOf(Body& body, int operatorId)
{
    auto* lane = body.getLanes().findSequencerLane(operatorId);
    auto* comp = lane != nullptr ? body.getLaneComponent(lane) : nullptr;
    return comp != nullptr ? comp->asStepSeqLaneComp() : nullptr;
}

std::shared_ptr<ArrangementAccessor> arrangementOf(Patch& patch, int operatorId)
{
    return std::make_shared<ArrangementAccessor>(patch, operatorId);
}

bool inTickRange(std::int64_t tick) noexcept
{
    return tick >= 0 && tick <= maxTransferTick;
}

double clampedValue(double value) noexcept
{
    // The finite test is needed because std::clamp returns a NaN unchanged.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

double clampedCurvature(double curvature) noexcept
{
    // Keeps the curvature off 0 and 1; a value that is not finite becomes the midpoint.
    return std::isfinite(curvature) ? std::clamp(curvature, 0.001, 0.999) : 0.5;
}

/** The sum of the extract's lengths, or -1 when a length or the sum leaves the tick range. */
std::int64_t spanOf(const pattern::CurveClip& extract)
{
    std::int64_t total = 0;
    for (const auto& segment : extract.segments)
    {
        // Compares against the room that is left instead of adding first, so the total never
        // passes maxTransferTick. A negative length fails the range test.
        if (!inTickRange(segment.length) || total > maxTransferTick - segment.length)
            return -1;
        total += segment.length;
    }
    return total;
}

/** Raised inside pasteArrangeData for the two overlaps; shown as a warning there. */
struct OverlapError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};
} // namespace

ArrangeCells selectionToCells(Body& body)
{
    ArrangeCells cells;
    auto& selection = body.getObjectSelection();

    std::map<int, std::vector<ClipBlock*>> byModule;
    for (auto* selected : selection.getClips())
    {
        auto* block = static_cast<ClipBlock*>(selected);
        byModule[block->getLane()->getId()].push_back(block);
    }

    for (auto& [module, blocks] : byModule)
        for (auto* block : blocks)
        {
            pattern::CellUpdate cell;
            cell.module = module;
            cell.type = pattern::CellUpdate::clip;
            cell.pattern = block->getClip().getPatternId();
            cell.startTick = block->getClip().getStart();
            cell.tickLength = block->getClip().getLength();
            // The pattern's type and content travel with the clip; if the pattern is not found,
            // the cell goes without them.
            if (auto* found = block->getOwner().getSequencer().getPatterns()->find(cell.pattern))
            {
                cell.patternType = found->getTypeName();
                cell.patternData = found->toStateText();
            }
            cells.cells.push_back(std::move(cell));
        }

    // Orders the clips by tick across sequencers. The stable sort keeps clips that start together
    // in ascending module order, and startTick can be dereferenced because the loop above sets it
    // in each cell.
    std::stable_sort(cells.cells.begin(), cells.cells.end(),
                     [](const pattern::CellUpdate& a, const pattern::CellUpdate& b)
                     { return *a.startTick < *b.startTick; });

    // An extract is one unbroken stretch, so unselected segments between the first and the last
    // selected index are copied too.
    std::map<int, std::pair<int, int>> spans; // curve id -> first and last selected index
    for (const auto& element : selection.getCurveElements())
    {
        auto [it, added] = spans.emplace(element.curveId, std::pair{element.index, element.index});
        if (!added)
            it->second = {std::min(it->second.first, element.index),
                          std::max(it->second.second, element.index)};
    }

    auto& curves = body.getContext().curves;
    for (const auto& [curveId, span] : spans)
    {
        auto* curve = curves.find(curveId);
        if (curve == nullptr || curve->getNumSegments() == 0)
            continue;

        // Brings selected indices back into the curve's present range. The second clamp starts at
        // first, so the extract holds at least one segment.
        const int first = std::clamp(span.first, 0, curve->getNumSegments() - 1);
        const int last = std::clamp(span.second, first, curve->getNumSegments() - 1);

        pattern::CurveClip extract;
        extract.id = curveId;
        extract.position = curve->getSegmentTick(first);
        for (int i = first; i <= last; ++i)
        {
            const auto segment = curve->getSegment(i);
            extract.segments.push_back({segment.start, segment.curvature, segment.length});
        }
        // A segment stores the value at its start, so the value the stretch ends on is the start
        // of the segment after it. The curve's final segment has no successor and lends its own
        // start.
        extract.end = curve->getSegment(last + 1 < curve->getNumSegments() ? last + 1 : last).start;
        cells.curves.push_back(std::move(extract));
    }

    return cells;
}

juce::String clipDragDescription(Body& body)
{
    ArrangeCells clips;
    // The curves are left out, so a selection of curve elements alone gives an empty description.
    clips.cells = selectionToCells(body).cells;
    return clips.cells.empty() ? juce::String() : pattern::cellsToJson(clips);
}

juce::String clipDragBadgeText(Body& body)
{
    const auto& clips = body.getObjectSelection().getClips();
    // A single clip shows its pattern's name; several clips, or one without a pattern, show the
    // count.
    if (clips.size() == 1)
        if (auto* found = static_cast<ClipBlock*>(*clips.begin())->getPattern())
            return found->name()->getValue();
    return juce::String((int)clips.size());
}

void copySelection(Body& body)
{
    auto& selection = body.getObjectSelection();
    // With nothing selected, the clipboard keeps what it held.
    if (selection.getClips().empty() && selection.getCurveElements().empty())
        return;

    clipboard::makeText(body.getContext().clipboard, "ARRANGE", pattern::cellsToJson(selectionToCells(body)));
}

void duplicateSelection(Body& body)
{
    auto& selection = body.getObjectSelection();
    if (selection.getClips().empty() && selection.getCurveElements().empty())
        return;

    auto cells = selectionToCells(body);
    // An extreme start and a zero end let the loops below widen the extent over clips and curves
    // alike.
    std::int64_t start = std::numeric_limits<std::int64_t>::max(), end = 0;

    for (const auto& cell : cells.cells)
    {
        if (cell.startTick)
            start = std::min(start, *cell.startTick);
        if (cell.startTick && cell.tickLength)
            end = std::max(end, *cell.startTick + *cell.tickLength);
    }
    for (const auto& extract : cells.curves)
    {
        start = std::min(start, extract.position);
        // spanOf reports -1 for lengths out of range; that counts as 0 here so it cannot pull the
        // end back.
        end = std::max(end, extract.position + std::max<std::int64_t>(0, spanOf(extract)));
    }

    // Nothing had a position, as when the selected curves no longer exist.
    if (start == std::numeric_limits<std::int64_t>::max())
        return;

    // The copy begins where the selection as a whole ends. Clips at 960 to 1920 and 3840 to 7680
    // give a shift of 7680 - 960 = 6720, so the first copy starts at 7680 and the gap between the
    // two is kept.
    const auto shift = end - start;
    for (auto& cell : cells.cells)
        if (cell.startTick)
            *cell.startTick += shift;
    for (auto& extract : cells.curves)
        extract.position += shift;

    // False sends each stretch back to its own curve, whatever lane the mouse is over.
    pasteArrangeData(body, std::move(cells), false);
}

Cells completeDroppedCells(Body& body, const Cells& cells)
{
    Cells completed;
    // Where the next cell without an offset goes, counted separately for each sequencer from 0.
    std::map<int, std::int64_t> runningEnd;

    for (const auto& cell : cells)
    {
        if (cell.type != pattern::CellUpdate::clip)
            continue;

        auto* lane = sequencerLaneOf(body, cell.module);
        if (lane == nullptr)
            continue;

        // A pattern deleted since the copy has nothing to play, nor a length to give.
        auto* found = lane->getSequencer().getPatterns()->find(cell.pattern);
        if (found == nullptr)
            continue;

        auto done = cell;
        // Has to be settled before the offset, which advances by this length.
        if (!done.tickLength)
            done.tickLength = (std::int64_t)found->lengthInTicks();

        if (!done.tickOffset)
        {
            // Cells of 3840 and 1920 ticks for one sequencer get the offsets 0 and 3840, and the
            // next one would get 5760. A cell that brings its own offset does not move this end.
            auto& end = runningEnd[cell.module];
            done.tickOffset = end;
            // Stops growing one tick past the range. A start taken from there is out of range, so
            // the paste refuses it instead of working with an ever larger sum.
            end = std::min(maxTransferTick + 1,
                           end + std::clamp<std::int64_t>(*done.tickLength, 0, maxTransferTick));
        }

        // Has to follow the offset step, which guarantees a value to copy. A start that came with
        // the cell is kept.
        if (!done.startTick)
            done.startTick = done.tickOffset;

        completed.push_back(std::move(done));
    }

    return completed;
}

// Appends to the caller's compound without performing it, with one broadcast per sequencer however
// many clips it gets. Sequencers follow in the order in which they first appear in the cells.
void addClipsFromCells(Body& body, Patch& patch, CompoundAction& compound, const Cells& cells)
{
    std::vector<int> modules;
    for (const auto& cell : cells)
        if (std::find(modules.begin(), modules.end(), cell.module) == modules.end())
            modules.push_back(cell.module);

    for (int module : modules)
    {
        auto access = arrangementOf(patch, module);
        auto adds = std::make_shared<CompoundAction>();
        for (const auto& cell : cells)
            if (cell.module == module && cell.startTick && cell.tickLength)
                adds->add(arrange::makeAddClipsAction(
                    arrange::ClipData{cell.pattern, *cell.startTick, *cell.tickLength}, access));
        // A sequencer whose cells lack a start or a length gets no broadcast.
        if (adds->size() > 0)
            compound.add(arrange::makeBroadcastArrangementChangeAction(access, adds));
    }
    juce::ignoreUnused(body);
}

void selectPlacedClips(Body& body, const Cells& cells,
                       const arrange::ArrObjectSelection::CurveElements& elements)
{
    arrange::ArrObjectSelection::ClipBlocks blocks;
    for (const auto& cell : cells)
    {
        auto* lane = sequencerLaneOf(body, cell.module);
        if (lane == nullptr || !cell.startTick)
            continue;
        // Finds the clips by tick in the arrangement, so this has to run after the action that
        // adds them.
        for (auto* clip : lane->getArrangement().clipsStartingAt(*cell.startTick))
            if (auto* block = lane->findBlock(clip))
                blocks.insert(block);
    }

    // When nothing was found, the current selection stays instead of being cleared.
    if (!blocks.empty() || !elements.empty())
        body.getObjectSelection().setSelection(elements, blocks);
}

// Works in three stages: check the clips, check and clamp the curve stretches, then build and
// perform one compound. Entries that do not fit this document are skipped, whereas a tick out of
// range, too many segments or an overlap refuses the whole paste. True means that the edit was
// performed.
bool pasteArrangeData(Body& body, ArrangeCells data, bool intoHoveredLane)
{
    const auto& context = body.getContext();
    auto& curves = context.curves;
    auto& patch = context.patch;

    if (data.cells.size() > maxTransferCells ||
        data.curves.size() > (size_t)arrange::AutomationCurves::maxCurves)
        return false;

    try
    {
        // Clips.
        Cells accepted;
        for (const auto& cell : data.cells)
        {
            if (cell.type != pattern::CellUpdate::clip || !cell.startTick || !cell.tickLength)
                continue;
            auto* lane = sequencerLaneOf(body, cell.module);
            if (lane == nullptr || !lane->getSequencer().getPatterns()->contains(cell.pattern))
                continue; // not a sequencer of this document, or a pattern it lacks

            const auto start = *cell.startTick, length = *cell.tickLength;
            if (length <= 0)
                continue;
            // Subtracting the length from the limit bounds the clip's end as well as its start.
            if (!inTickRange(start) || !inTickRange(length) || start > maxTransferTick - length)
                return false;

            // One overlap gives up the other clips and the curves too, since the exception leaves
            // the whole checking stage.
            if (lane->getArrangement().hasClipIn(start, length))
                throw OverlapError("Clips cannot be pasted here because it would overlap existing clips.");
            accepted.push_back(cell);
        }

        // Curves.
        struct CurvePaste
        {
            arrange::Curve* curve;
            pattern::CurveClip extract;
        };
        std::vector<CurvePaste> curvePastes;
        auto* hovered = body.getHoveredLane();
        auto* hoveredCurveLane = hovered != nullptr ? hovered->asCurveLaneComp() : nullptr;

        for (auto& extract : data.curves)
        {
            int target = extract.id;
            // Redirecting is limited to a single stretch; several would compete for one curve, so
            // they go to the curves named by their ids.
            if (intoHoveredLane && data.curves.size() == 1 && hoveredCurveLane != nullptr)
                target = hoveredCurveLane->getCurve().getId();

            auto* curve = curves.find(target);
            if (curve == nullptr || curve->getNumSegments() == 0 || extract.segments.empty())
                continue;
            if (std::any_of(curvePastes.begin(), curvePastes.end(),
                            [curve](const CurvePaste& p) { return p.curve == curve; }))
                continue; // a second stretch for one curve would splice into indices the first one moves

            const auto span = spanOf(extract);
            if (span < 0 || !inTickRange(extract.position) || extract.position > maxTransferTick - span)
                return false;
            // The extra one is for the closing segment that may follow the stretch.
            if ((size_t)curve->getNumSegments() + extract.segments.size() + 1 >
                (size_t)arrange::AutomationCurves::maxSegmentsPerCurve)
                return false;

            for (int i = 0; i < curve->getNumSegments(); ++i)
            {
                // Both comparisons are strict, so nodes on the edges are accepted: a stretch from
                // 960 to 2880 may meet nodes at 960 and 2880, but one at 1920 refuses the paste.
                const auto node = curve->getSegmentTick(i);
                if (node > extract.position && node < extract.position + span)
                    throw OverlapError(
                        "Curve cannot be pasted here because it would overlap existing curve nodes.");
            }

            // The numbers may come from clipboard text, so values and curvatures are limited
            // before an action is built from them.
            extract.end = clampedValue(extract.end);
            for (auto& segment : extract.segments)
            {
                segment.start = clampedValue(segment.start);
                segment.curvature = clampedCurvature(segment.curvature);
            }
            curvePastes.push_back({curve, extract});
        }

        // One compound of everything.
        auto compound = std::make_shared<CompoundAction>();
        addClipsFromCells(body, patch, *compound, accepted);

        arrange::ArrObjectSelection::CurveElements made;
        for (const auto& [curve, extract] : curvePastes)
        {
            const int id = curve->getId();
            const auto position = extract.position;
            const auto span = spanOf(extract);
            // The segment to be split at the position. Index, tick and content are read before
            // anything is performed, which works because a curve takes one stretch per paste.
            const int k = curve->findSegment(position);
            const auto s = curve->getSegmentTick(k);
            const auto old = curve->getSegment(k);
            const bool wasLast = k == curve->getNumSegments() - 1;

            auto edits = std::make_shared<CompoundAction>();
            // Segment k now ends at the position. With s at 0, length 3840, position 960 and span
            // 1920 it shrinks to 960, the stretch fills 1920 and the rest is 960; the sum is 3840
            // again, so later nodes keep their ticks.
            auto shortened = old;
            shortened.length = position - s;
            edits->add(arrange::makeEditSegmentAction(curves, id, old, shortened, k));

            int j = 0;
            for (const auto& segment : extract.segments)
            {
                // Counts upward, so an insert lands behind the one before it. The closing segment
                // goes in after these and moves none of them, so the indices noted for the
                // selection stay right.
                const int index = k + 1 + j++;
                edits->add(arrange::makeInsertSegmentAction(
                    curves, id, arrange::CurveSegment{segment.start, segment.curvature, segment.length},
                    index));
                made.insert({id, Element::point, index});
                made.insert({id, Element::segment, index});
            }

            // What remains of the old segment behind the stretch. At 0 within the curve, the next
            // node already stands at the stretch's end and no segment is added. In the last
            // segment one is added regardless, with length 0 if the stretch reaches past it, so
            // that the curve ends on the extract's end value.
            const auto rest = s + old.length - position - span;
            if (rest > 0 || wasLast)
                edits->add(arrange::makeInsertSegmentAction(
                    curves, id,
                    arrange::CurveSegment{extract.end, old.curvature, std::max<std::int64_t>(0, rest)},
                    k + 1 + j));

            compound->add(arrange::makeCurveNotifyAction(curves, id, std::move(edits)));
        }

        // Everything was skipped, so there is no edit to perform and no message to show.
        if (compound->size() == 0)
            return false;

        if (!context.actions.performAction(compound, false))
            return false; // undone by the compound: nothing was made, nothing to select

        selectPlacedClips(body, accepted, made);
        return true;
    }
    catch (const OverlapError& error)
    {
        // Overlaps are found in the checking stages, before the compound is performed, so the
        // document is unchanged when the message appears.
        showAlertMessage(2, error.what(), nullptr, nullptr);
        return false;
    }
}
} // namespace timeline

// The Body members from here on pass their arguments to the free functions; the timeline qualifier
// keeps the call from finding the member itself.
pattern::ClipSet Body::selectionToCells()
{
    return timeline::selectionToCells(*this);
}

void Body::copySelection()
{
    timeline::copySelection(*this);
}

void Body::duplicateSelection()
{
    timeline::duplicateSelection(*this);
}

std::vector<pattern::CellUpdate> Body::completeDroppedCells(const std::vector<pattern::CellUpdate>& cells)
{
    return timeline::completeDroppedCells(*this, cells);
}

void Body::addClipsFromCells(Patch& patch, CompoundAction& compound,
                             const std::vector<pattern::CellUpdate>& cells)
{
    timeline::addClipsFromCells(*this, patch, compound, cells);
}

void Body::selectPlacedClips(const std::vector<pattern::CellUpdate>& cells,
                             const arrange::ArrObjectSelection::CurveElements& elements)
{
    timeline::selectPlacedClips(*this, cells, elements);
}

bool Body::pasteArrangeData(pattern::ClipSet data, bool intoHoveredLane)
{
    // Moved on, because the paste takes its data by value and shares the work on that copy with no
    // one.
    return timeline::pasteArrangeData(*this, std::move(data), intoHoveredLane);
}
