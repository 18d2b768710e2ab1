/*
 * Turns the timeline's delete, paste, insert, convert and replace commands into undoable edits of
 * clips and automation curves. An edit reads the selection or the clipboard, gathers its steps in
 * a compound or a single broadcast action, and hands that to the context's action handler in one
 * call. Clips are found again after an edit by sequencer and start tick, which is why the edits
 * here leave start ticks alone and selecting comes after performing. Copying and the last stage of
 * pasting are done by the transfer functions this code calls.
 */
#include "ui/pages/timeline/ClipEdits.h"

#include "arrangement/ArrLanes.h"
#include "arrangement/AutomationCurves.h"
#include "arrangement/CurveActions.h"
#include "foundation/files/ClipboardText.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "patch/clips/Arrangement.h"
#include "patch/clips/ClipActions.h"
#include "patch/operators/Operator.h"
#include "patterns/ClipSet.h"
#include "patterns/Pattern.h"
#include "patterns/PatternAccessors.h"
#include "patterns/PatternActions.h"
#include "patterns/Patterns.h"
#include "sequencers/SequencerAccessors.h"
#include "sequencers/StepSequencerOperator.h"
#include "ui/pages/timeline/Body.h"
#include "ui/pages/timeline/ClipTransfer.h"
#include "ui/pages/timeline/StepSeqLaneComp.h"
#include "widgets/popup/ShowAlertMessage.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace timeline
{
namespace
{
constexpr std::int64_t newPatternLength = 7680; // two 4/4 bars
// Half of newPatternLength, so one 4/4 bar.
constexpr std::int64_t laneLessLength = 3840;
// Has to match the kind that copySelection writes, or pasteAt ignores the copied text.
constexpr const char* clipboardKind = "ARRANGE";
constexpr size_t maxPayloadBytes = 16 * 1024 * 1024;

std::shared_ptr<ArrangementAccessor> arrangementOf(Body& body, int operatorId)
{
    return std::make_shared<ArrangementAccessor>(body.getContext().patch, operatorId);
}

/** Makes the pattern the one open for editing, then selects the clip made at the position. */
void selectMade(Body& body, StepSeqLaneComp& lane, int patternIndex, std::int64_t position)
{
    auto* patterns = lane.getSequencer().getPatterns();
    if (patterns->setSelectedIndex(patternIndex))
        patterns->broadcast();

    // Stops at the first clip that has a block; if none has one, the object selection stays as it
    // was.
    for (auto* clip : lane.getArrangement().clipsStartingAt(position))
        if (auto* block = lane.findBlock(clip))
        {
            body.getObjectSelection().selectClips({block});
            return;
        }
}

bool roomAt(StepSeqLaneComp& lane, std::int64_t position, std::int64_t length)
{
    // A length of 0 or less counts as no room, so a length limited down to nothing refuses the
    // edit before the arrangement is asked.
    return length > 0 && !lane.getArrangement().hasClipIn(position, length);
}
} // namespace

void cutSelection(Body& body)
{
    // The copy has to come first, since deleteSelection removes the very clips and segments that
    // copySelection reads.
    copySelection(body);
    deleteSelection(body);
}

void pasteAt(Body& body, std::int64_t position)
{
    const auto& text = body.getContext().clipboard;

    // Kind and size are tested on the raw text, so a foreign or oversized clipboard never reaches
    // the JSON parser.
    if (!clipboard::hasKind(text, juce::String(clipboardKind) + "//") ||
        text.getNumBytesAsUTF8() > maxPayloadBytes)
        return;

    // The cell count is tested before completeDroppedCells, which looks up a lane and a pattern
    // per cell.
    auto data = pattern::cellsFromJson(clipboard::getPayload(text));
    if (data.cells.size() > maxTransferCells)
        return;

    // Cells laid out elsewhere without ticks follow each other per sequencer from the position.
    data.cells = completeDroppedCells(body, data.cells);
    // An earliest tick equal to the int64 maximum is taken as nothing to place. With both ends
    // held within 0 to maxTransferTick, the shift cannot exceed maxTransferTick in either
    // direction.
    const auto earliest = data.earliestTick();
    if (earliest == std::numeric_limits<std::int64_t>::max() || earliest < 0 || earliest > maxTransferTick ||
        position < 0 || position > maxTransferTick)
        return;

    // One shift for clips and curves keeps their spacing: with starts at 960 and 4800 and a
    // position of 7680 the shift is 6720, and they land at 7680 and 11520.
    const auto shift = position - earliest;
    for (auto& cell : data.cells)
        if (cell.startTick)
        {
            // Tests the tick before the shift; pasteArrangeData tests the shifted one together
            // with its length. The data is a local copy, so returning halfway through the loop
            // changes nothing in the document.
            if (*cell.startTick < 0 || *cell.startTick > maxTransferTick)
                return;
            *cell.startTick += shift;
        }
    for (auto& extract : data.curves)
    {
        if (extract.position < 0 || extract.position > maxTransferTick)
            return;
        extract.position += shift;
    }

    pasteArrangeData(body, std::move(data), true);
}

void deleteSelection(Body& body)
{
    // The curves are read with their present indices and lengths throughout, because the collected
    // edits run only in the performAction call at the end.
    auto& curves = body.getContext().curves;
    auto& selection = body.getObjectSelection();
    auto all = std::make_shared<CompoundAction>();

    // Points and segments share the index, and gaps are filled: selected indices 2 and 5 remove 2,
    // 3, 4 and 5.
    std::map<int, std::pair<int, int>> spans; // curve id -> smallest and largest selected index
    for (const auto& element : selection.getCurveElements())
    {
        auto [it, added] = spans.emplace(element.curveId, std::pair{element.index, element.index});
        if (!added)
            it->second = {std::min(it->second.first, element.index),
                          std::max(it->second.second, element.index)};
    }

    for (const auto& [curveId, span] : spans)
    {
        auto* curve = curves.find(curveId);
        if (curve == nullptr)
            continue;

        // Raising the lower bound to 1 spares segment 0 and makes first - 1 a valid index below.
        // With segment 0 alone selected, first is 1 and last is 0, so the curve is skipped.
        const int first = std::max(1, span.first);
        const int last = std::min(span.second, curve->getNumSegments() - 1);
        if (first > last)
            continue;

        auto edits = std::make_shared<CompoundAction>();
        std::int64_t removed = 0;

        // Runs from the highest index down, because a removal moves the later segments forward;
        // the indices still to be removed, and first - 1, stay valid.
        for (int i = last; i >= first; --i)
        {
            removed += curve->getSegment(i).length;
            edits->add(arrange::makeRemoveSegmentAction(curves, curveId, i));
        }

        // The segment before the gap takes over the removed length. With lengths 960, 960, 1920, 0
        // and indices 1 to 2 removed, segment 0 grows to 960 + 2880 = 3840, so the following point
        // stays at tick 3840. If the removal reaches the end of the curve, no later point needs
        // holding in place and the new last segment gets length 0.
        const auto previous = curve->getSegment(first - 1);
        auto edited = previous;
        if (last == curve->getNumSegments() - 1)
            edited.length = 0;
        else if (removed > 0)
            edited.length = previous.length + removed;

        // Left out when the previous segment does not change, as when the removed segments had no
        // length.
        if (edited != previous)
            edits->add(arrange::makeEditSegmentAction(curves, curveId, previous, edited, first - 1));

        all->add(arrange::makeCurveNotifyAction(curves, curveId, edits));
    }

    // Grouped by sequencer, because a remove action works on one arrangement and picks its clips
    // by start tick.
    std::map<int, std::set<std::int64_t>> clipStarts;
    for (auto* selected : selection.getClips())
    {
        auto* block = static_cast<ClipBlock*>(selected);
        clipStarts[block->getLane()->getId()].insert(block->getClip().getStart());
    }

    for (const auto& [operatorId, starts] : clipStarts)
    {
        auto access = arrangementOf(body, operatorId);
        all->add(arrange::makeBroadcastArrangementChangeAction(
            access, arrange::makeRemoveClipsAction(starts, access)));
    }

    // An empty compound is not performed, for example when segment 0 is all that is selected.
    if (all->size() > 0)
        body.getContext().actions.performAction(all, false);
}

std::int64_t defaultClipLength(Body& body, int operatorId, std::int64_t position, std::int64_t wanted)
{
    auto* lane = body.getLanes().findSequencerLane(operatorId);
    auto* comp = lane != nullptr ? body.getLaneComponent(lane) : nullptr;
    auto* sequencerLane = comp != nullptr ? comp->asStepSeqLaneComp() : nullptr;

    // Reached with null when the operator has no sequencer lane, the lane has no component, or the
    // component is of another kind.
    if (sequencerLane == nullptr)
        return laneLessLength;

    return sequencerLane->getArrangement().limitLength(wanted, position);
}

void newPatternAt(Body& body, StepSeqLaneComp& lane, std::int64_t position)
{
    const int operatorId = lane.getSequencer().getId();
    // The arrangement may shorten the wanted 7680 ticks at this position, so the room is tested
    // with the limited length.
    const auto length = defaultClipLength(body, operatorId, position, newPatternLength);
    if (!roomAt(lane, position, length))
        return;

    auto* patterns = lane.getSequencer().getPatterns();
    // A result outside 0 to maxPatternIndex means there is no index to use, and nothing is made.
    const int index = patterns->firstFreeIndex();
    if (index < 0 || index > Patterns::maxPatternIndex)
        return;

    auto container = std::make_shared<PatternsAccessor>(body.getContext().patch, operatorId);
    auto access = arrangementOf(body, operatorId);
    auto compound = std::make_shared<CompoundAction>();
    // The pattern is added before the clip, so the index the clip refers to is already filled when
    // the clip arrives.
    compound->add(makePatternsBroadcastAction(container, makeAddPatternAction(container, index, nullptr)));
    compound->add(arrange::makeBroadcastArrangementChangeAction(
        access, arrange::makeAddClipsAction(arrange::ClipData{index, position, length}, access)));

    // Selecting waits for success, since it looks for the new clip in the arrangement.
    if (body.getContext().actions.performAction(compound, false))
        selectMade(body, lane, index, position);
}

void insertClipAt(Body& body, StepSeqLaneComp& lane, int patternIndex, std::int64_t position)
{
    auto* pattern = lane.getSequencer().getPatterns()->find(patternIndex);
    if (pattern == nullptr)
        return;

    // The pattern's own length: a thumbnail measures it only later, on the message loop.
    const auto& context = body.getContext();
    const int operatorId = lane.getSequencer().getId();
    const auto length = defaultClipLength(body, operatorId, position, (std::int64_t)pattern->lengthInTicks());
    if (!roomAt(lane, position, length))
        return;

    auto access = arrangementOf(body, operatorId);
    if (context.actions.performAction(
            arrange::makeBroadcastArrangementChangeAction(
                access,
                arrange::makeAddClipsAction(arrange::ClipData{patternIndex, position, length}, access)),
            false))
        selectMade(body, lane, patternIndex, position);
}
} // namespace timeline

namespace timeline
{
namespace
{
/** The selected clip blocks of one lane component. */
std::vector<ClipBlock*> selectedBlocksOf(Body& body, const StepSeqLaneComp& lane)
{
    std::vector<ClipBlock*> blocks;
    for (auto* selected : body.getObjectSelection().getClips())
    {
        auto* block = static_cast<ClipBlock*>(selected);
        // Compares component addresses, so clips selected in other lanes are left out.
        if (&block->getOwner() == &lane)
            blocks.push_back(block);
    }
    return blocks;
}

void selectForEditing(Patterns& patterns, int index)
{
    if (patterns.setSelectedIndex(index))
        patterns.broadcast();
}

/** The update giving every clip the pattern, wrapped so that the arrangement broadcasts; null for none. */
std::shared_ptr<AbstractAction> repatternAction(Body& body, int operatorId,
                                                const std::vector<ClipBlock*>& blocks,
                                                const std::function<int(int)>& newPattern)
{
    // A clip that already plays the new pattern is entered too, so the result is null for an empty
    // block list alone.
    std::map<arrange::ClipData, arrange::ClipData> changes;
    for (auto* block : blocks)
    {
        const auto before = block->getClip().getData();
        auto after = before;
        // Start and length stay as they are, which lets the callers find the clips again by their
        // old start ticks.
        after.patternId = newPattern(before.patternId);
        changes[before] = after;
    }
    if (changes.empty())
        return nullptr;

    auto access = arrangementOf(body, operatorId);
    return arrange::makeBroadcastArrangementChangeAction(access,
                                                         arrange::makeUpdateClipsAction(changes, access));
}
} // namespace

void selectClipsAt(Body& body, StepSeqLaneComp& lane, const std::set<std::int64_t>& starts)
{
    arrange::ArrObjectSelection::ClipBlocks blocks;
    for (auto start : starts)
        for (auto* clip : lane.getArrangement().clipsStartingAt(start))
            if (auto* block = lane.findBlock(clip))
                blocks.insert(block);
    // An empty set is passed on as well, so ticks without clips leave no clip selected.
    body.getObjectSelection().selectClips(blocks);
}

void convertAliasesToNewPatterns(Body& body)
{
    // Grouped by sequencer, because a pattern index has a meaning only within one sequencer's
    // patterns.
    std::map<int, std::vector<ClipBlock*>> byModule;
    for (auto* selected : body.getObjectSelection().getClips())
    {
        auto* block = static_cast<ClipBlock*>(selected);
        byModule[block->getLane()->getId()].push_back(block);
    }
    if (byModule.empty())
        return;

    auto& patch = body.getContext().patch;
    auto all = std::make_shared<CompoundAction>();
    // What is kept of one sequencer to reselect its clips and open a pattern once the edit is
    // done.
    struct Converted
    {
        StepSeqLaneComp* lane;
        std::set<std::int64_t> starts;
        // The copy of the lowest source index, not the lowest index among the copies: with 2
        // copied to 7 and 5 copied to 3, this is 7.
        int lowestCopy;
    };
    std::vector<Converted> converted;

    for (auto& [operatorId, blocks] : byModule)
    {
        // The set merges repeated patterns: three selected clips of pattern 2 give one source,
        // hence one copy that the three go on sharing.
        std::set<int> sources;
        std::set<std::int64_t> starts;
        for (auto* block : blocks)
        {
            sources.insert(block->getClip().getPatternId());
            starts.insert(block->getClip().getStart());
        }

        auto container = std::make_shared<PatternsAccessor>(patch, operatorId);
        std::map<int, int> copies;
        // Fills the map from source to new index while the action is being built, so the clip
        // update can be prepared before any copy exists.
        auto duplicates = makeDuplicatePatternsAction(container, sources, copies);
        if (duplicates == nullptr || copies.empty())
            continue;

        // Sources without a copy (no pattern, or no free index left) keep their clips as they are.
        std::vector<ClipBlock*> copied;
        // This filter also keeps copies.at in the update below from throwing for a source without
        // a copy.
        for (auto* block : blocks)
            if (copies.count(block->getClip().getPatternId()) != 0)
                copied.push_back(block);

        // The copies have to be in place before the clips are pointed at them.
        all->add(std::move(duplicates));
        // Capturing the local map by reference works because repatternAction calls the function
        // before it returns and does not store it.
        all->add(repatternAction(body, operatorId, copied, [&copies](int p) { return copies.at(p); }));
        // The starts include the clips left unconverted, so those stay selected along with the
        // others.
        converted.push_back({&blocks.front()->getOwner(), starts, copies.begin()->second});
    }

    if (all->size() == 0 || !body.getContext().actions.performAction(all, false))
        return;

    // Gathered over the sequencers and selected in one call; calling selectClipsAt per lane would
    // leave the last lane's clips selected.
    arrange::ArrObjectSelection::ClipBlocks made;
    for (const auto& c : converted)
        for (auto start : c.starts)
            for (auto* clip : c.lane->getArrangement().clipsStartingAt(start))
                if (auto* block = c.lane->findBlock(clip))
                    made.insert(block);
    body.getObjectSelection().selectClips(made);

    for (const auto& c : converted)
        selectForEditing(*c.lane->getSequencer().getPatterns(), c.lowestCopy);
}

void replacePattern(Body& body, StepSeqLaneComp& lane, int patternIndex)
{
    auto* patterns = lane.getSequencer().getPatterns();
    if (!patterns->contains(patternIndex))
        return;

    const auto blocks = selectedBlocksOf(body, lane);
    std::set<std::int64_t> starts;
    for (auto* block : blocks)
        starts.insert(block->getClip().getStart());

    // With no clip of this lane selected the action is null, and neither the selection nor the
    // open pattern changes.
    auto action = repatternAction(body, lane.getSequencer().getId(), blocks,
                                  [patternIndex](int) { return patternIndex; });
    if (action == nullptr || !body.getContext().actions.performAction(action, false))
        return;

    selectClipsAt(body, lane, starts);
    selectForEditing(*patterns, patternIndex);
}

void replaceWithNewPattern(Body& body, StepSeqLaneComp& lane)
{
    auto* patterns = lane.getSequencer().getPatterns();
    const int index = patterns->firstFreeIndex();
    if (index < 0 || index > Patterns::maxPatternIndex)
        return;

    const int operatorId = lane.getSequencer().getId();
    const auto blocks = selectedBlocksOf(body, lane);
    std::set<std::int64_t> starts;
    for (auto* block : blocks)
        starts.insert(block->getClip().getStart());

    auto container = std::make_shared<PatternsAccessor>(body.getContext().patch, operatorId);
    auto compound = std::make_shared<CompoundAction>();
    compound->add(makePatternsBroadcastAction(container, makeAddPatternAction(container, index, nullptr)));
    // Without selected clips there is no update, but the compound still adds the pattern, which is
    // then opened for editing.
    if (auto update = repatternAction(body, operatorId, blocks, [index](int) { return index; }))
        compound->add(std::move(update));

    if (!body.getContext().actions.performAction(compound, false))
        return;

    selectClipsAt(body, lane, starts);
    selectForEditing(*patterns, index);
}
} // namespace timeline

// The Body members from here on forward to the free functions. The timeline qualifier is needed:
// inside a member, the bare name would find the member itself.
void Body::pasteAt(std::int64_t position)
{
    timeline::pasteAt(*this, position);
}

void Body::deleteSelection()
{
    timeline::deleteSelection(*this);
}

void Body::convertAliasesToNewPatterns()
{
    timeline::convertAliasesToNewPatterns(*this);
}

void Body::newPatternAt(StepSeqLaneComp& lane, std::int64_t position)
{
    timeline::newPatternAt(*this, lane, position);
}

void Body::insertClipAt(StepSeqLaneComp& lane, int patternIndex, std::int64_t position)
{
    timeline::insertClipAt(*this, lane, patternIndex, position);
}

void Body::replacePattern(StepSeqLaneComp& lane, int patternIndex)
{
    timeline::replacePattern(*this, lane, patternIndex);
}

void Body::replaceWithNewPattern(StepSeqLaneComp& lane)
{
    timeline::replaceWithNewPattern(*this, lane);
}

void Body::selectClipsAt(StepSeqLaneComp& lane, const std::set<std::int64_t>& starts)
{
    timeline::selectClipsAt(*this, lane, starts);
}

std::int64_t Body::defaultClipLength(int operatorId, std::int64_t position, std::int64_t wanted)
{
    return timeline::defaultClipLength(*this, operatorId, position, wanted);
}

void Body::cutSelection()
{
    timeline::cutSelection(*this);
}
