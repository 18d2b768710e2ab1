/*
 * Follows one drag of cells over the timeline, from the first question whether the body wants it
 * to the commit. The body parses the drag description, keeps the cells that have a sequencer lane
 * and hands them to a DropHelper, which works out each landing place, judges the set as a whole
 * and shapes the ghost. On release the drop is judged once more and becomes one compound action of
 * either adds or moves. The initial cells stay as they were at the start; the current cells hold
 * the landing places at the same indices, and the commit pairs the two by index.
 */
#include "ui/pages/timeline/DropHelper.h"

#include "arrangement/ArrLanes.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "patch/Patch.h"
#include "patch/clips/Arrangement.h"
#include "patch/clips/ClipActions.h"
#include "patch/operators/Operator.h"
#include "sequencers/SequencerAccessors.h"
#include "sequencers/StepSequencerOperator.h"
#include "ui/pages/timeline/Body.h"
#include "ui/pages/timeline/ClipArea.h"
#include "ui/pages/timeline/ClipEdits.h"
#include "ui/pages/timeline/ClipTransfer.h"
#include "ui/pages/timeline/StepSeqLaneComp.h"
#include "widgets/lookandfeel/Theme.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace
{
// Null when any link is missing: no lane for the operator, no component for the lane, or a
// component of another kind. update() refuses a drop with such a cell.
StepSeqLaneComp* sequencerLaneOf(Body& body, int operatorId)
{
    auto* lane = body.getLanes().findSequencerLane(operatorId);
    auto* comp = lane != nullptr ? body.getLaneComponent(lane) : nullptr;
    return comp != nullptr ? comp->asStepSeqLaneComp() : nullptr;
}

/** The cells of a drag description, or none when it is no cell JSON or carries more than a drop takes. */
DropHelper::Cells cellsOf(const juce::var& description)
{
    if (!description.isString())
        return {};
    auto cells = pattern::cellsFromJson(description.toString()).cells;
    // Exactly 65536 cells still pass; 65537 give an empty list, not the first 65536, so a payload
    // is never cut short.
    if (cells.size() > timeline::maxTransferCells)
        return {};
    return cells;
}

bool copyModifiersHeld(const juce::ModifierKeys& mods) noexcept
{
    return mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown();
}

/** Pointer x over the body as content pixels of the clip area. */
int contentX(Body& body, juce::Point<int> bodyPoint)
{
    // A pointer at body x 300, with the clip area starting at 120 and a scroll offset of 1000,
    // gives 300 - 120 + 1000 = 1180.
    return bodyPoint.x - body.getClipArea().getX() + (int)body.getZoom().getOffset();
}
} // namespace

//==============================================================================
void DropHelper::Ghost::setValid(bool v)
{
    if (v != valid)
    {
        valid = v;
        repaint();
    }
}

// The rectangles are relative to the ghost's own corner, not to the clip area; update() shifts
// them before handing them over.
void DropHelper::Ghost::setRectangles(juce::RectangleList<int> newRectangles)
{
    rectangles = std::move(newRectangles);
    repaint();
}

void DropHelper::Ghost::paint(juce::Graphics& g)
{
    // One colour serves all rectangles, so a single cell that cannot land turns the whole preview.
    g.setColour(Theme::getInstance()->getColour(valid ? 17 : 18));
    g.fillRectList(rectangles);
}

//==============================================================================
DropHelper::DropHelper(Body& b, Cells cells, bool self)
    : body(b), initialCells(cells), currentCells(std::move(cells)), ghost(std::make_unique<Ghost>()),
      fromSelf(self)
{
    // initialCells is declared before currentCells, so its copy is made before the vector is moved
    // from. The outsiders must be there before the first update(), which tests moves against them.
    rebuildOutsiders();
    body.getClipArea().addAndMakeVisible(*ghost);
    ghost->toFront(false);
}

DropHelper::~DropHelper() = default;

// Needs starts in ascending order and maxEndUpTo as a running maximum. With clips at 0-100 and
// 200-300, the span 100-200 has one candidate, whose end 100 is not past 100, so clips that merely
// touch do not overlap; the span 90-200 does.
bool DropHelper::Outsiders::overlap(std::int64_t start, std::int64_t length) const noexcept
{
    // Of the clips starting before the span ends, the one reaching furthest decides.
    const auto end = start + length;
    const auto candidates = (size_t)(std::lower_bound(starts.begin(), starts.end(), end) - starts.begin());
    return candidates > 0 && maxEndUpTo[candidates - 1] > start;
}

// Gathers the clips that stay put in each sequencer the drag concerns. The body's own dragged
// clips are recognised by their start tick and left out, because a move vacates their places; for
// cells from another view every clip counts.
void DropHelper::rebuildOutsiders()
{
    outsiders.clear();
    std::map<int, std::set<std::int64_t>> dragged;
    for (const auto& cell : initialCells)
        if (fromSelf && cell.startTick)
            dragged[cell.module].insert(*cell.startTick);

    for (const auto& cell : initialCells)
    {
        // Several cells may share a module: the first one builds the entry for all of them.
        // Without a lane the entry stays empty.
        if (outsiders.count(cell.module) != 0)
            continue;
        auto& entry = outsiders[cell.module];
        auto* lane = sequencerLaneOf(body, cell.module);
        if (lane == nullptr)
            continue;

        const auto& carried = dragged[cell.module];
        std::int64_t reach = std::numeric_limits<std::int64_t>::min();
        for (const auto& clip : lane->getArrangement().getClipsByStart())
            if (carried.count(clip.start) == 0)
            {
                // The running maximum turns ends of 400, 150 and 300 into 400, 400 and 400, so one
                // lookup tells how far the earlier clips reach.
                reach = std::max(reach, clip.getEnd());
                entry.starts.push_back(clip.start);
                entry.maxEndUpTo.push_back(reach);
            }
    }
}

void DropHelper::update()
{
    const auto zoom = body.getZoom().getZoom();
    const auto snapped = std::max<std::int64_t>(
        0, body.getBarTimeline().snapToGrid((std::int64_t)(x * zoom), body.getGridDivision()));
    valid = true;

    // Looked up once per module rather than once per cell; a missing lane is stored as null and
    // not searched for again.
    std::map<int, StepSeqLaneComp*> lanes;
    for (const auto& cell : initialCells)
        if (lanes.count(cell.module) == 0)
            lanes[cell.module] = sequencerLaneOf(body, cell.module);

    std::vector<juce::Rectangle<int>> preview;
    preview.reserve(initialCells.size());

    for (size_t i = 0; i < initialCells.size(); ++i)
    {
        const auto& o = initialCells[i];
        auto& c = currentCells[i];
        auto* lane = lanes[o.module];

        // Ticks from a description are kept within the range any document can hold.
        auto inRange = [](std::optional<std::int64_t> t)
        { return std::clamp<std::int64_t>(t.value_or(0), 0, timeline::maxTransferTick); };

        std::int64_t position = 0, length = 0;
        if (fromSelf)
        {
            // All moved clips share one delta, worked out in itemDragMove, so the distances
            // between them are kept.
            position = inRange(o.startTick) + delta;
            length = inRange(o.tickLength);
        }
        else
        {
            // Offsets count from the snapped pointer: cells at 0 and 3840 dropped at 960 land at
            // 960 and 4800. Both terms are capped at 2^48, so the sum cannot overflow.
            position = inRange(o.tickOffset) + std::min(snapped, timeline::maxTransferTick);
            length = timeline::defaultClipLength(body, o.module, position, inRange(o.tickLength));
        }

        if (lane != nullptr)
        {
            const int x1 = body.tickToX(position);
            const int x2 = body.tickToX(position + std::abs(length));
            // A cell that comes out less than a pixel wide gets no rectangle but is still judged
            // below.
            if (x2 - x1 > 0 && lane->getHeight() > 0)
                preview.push_back({x1, lane->getY(), x2 - x1, lane->getHeight()});
        }

        // After the first failure the test is skipped, yet the loop goes on so that every cell
        // gets its place. A copy leaves the dragged clips where they are and is therefore tested
        // against the whole arrangement; a move is tested against the outsiders alone.
        if (valid)
        {
            if (lane == nullptr || position < 0)
                valid = false;
            else if (copy)
                valid = length > 0 && !lane->getArrangement().hasClipIn(position, length);
            else
                valid = !outsiders[o.module].overlap(position, length);
        }

        c.startTick = position;
        c.tickLength = length;
    }

    juce::Rectangle<int> all;
    for (const auto& r : preview)
        all = all.isEmpty() ? r : all.getUnion(r);

    // Rectangles at x 100 and 260 become 0 and 160 inside a ghost placed at x 100.
    juce::RectangleList<int> relative;
    for (const auto& r : preview)
        relative.addWithoutMerging(r.translated(-all.getX(), -all.getY()));

    ghost->setBounds(all);
    ghost->setRectangles(std::move(relative));
    ghost->setValid(valid);
}

//==============================================================================
bool Body::isInterestedInDragSource(const SourceDetails& details)
{
    const auto text = details.description.toString();
    // The question comes again and again while the pointer moves, so the answer is kept until the
    // description's text changes and the JSON is not parsed each time.
    if (text == interestDescription && text.isNotEmpty())
        return interested;

    interestDescription = text;
    interested = false;
    for (const auto& cell : cellsOf(details.description))
        if (lanes.findSequencerLane(cell.module) != nullptr)
        {
            interested = true;
            break;
        }
    return interested;
}

void Body::itemDragEnter(const SourceDetails& details)
{
    DropHelper::Cells laned;
    for (const auto& cell : cellsOf(details.description))
        if (lanes.findSequencerLane(cell.module) != nullptr)
            laned.push_back(cell);
    // Cells without a lane are already gone here; this fills in missing lengths, offsets and
    // starts.
    auto cells = timeline::completeDroppedCells(*this, laned);

    // Bring the lanes the cells go to into view.
    for (const auto& cell : cells)
    {
        auto* lane = lanes.findSequencerLane(cell.module);
        auto* comp = lane != nullptr ? getLaneComponent(lane) : nullptr;
        if (comp == nullptr)
            continue;

        // A lane cut off at the top is aligned with the top edge, one cut off below with the
        // bottom edge: a lane at 500 of height 80 in an area of 400 scrolls to 180.
        const auto bounds = lanes.getLaneBounds(lane);
        if (comp->getY() < 1)
            scrollBar->setCurrentRangeStart((double)(int)bounds.top, juce::sendNotificationSync);
        else if (clipArea->getHeight() < comp->getBottom())
            scrollBar->setCurrentRangeStart((double)(int)(bounds.top + bounds.height - clipArea->getHeight()),
                                            juce::sendNotificationSync);
    }

    const bool self = details.sourceComponent.get() == this;
    dropState = std::make_unique<DropHelper>(*this, std::move(cells), self);
    dropState->x = contentX(*this, details.localPosition);
    dropState->copy = copyModifiersHeld(juce::ModifierKeys::currentModifiers) || !self;
    if (dropState->copy)
        dropState->update();

    // Works out the delta for the body's own clips and updates, so the ghost is right before the
    // pointer moves again.
    itemDragMove(details);
    hold();
}

void Body::itemDragMove(const SourceDetails& details)
{
    if (dropState == nullptr)
        return;

    auto& drop = *dropState;
    drop.x = contentX(*this, details.localPosition);

    if (drop.fromSelf)
    {
        // Each clip proposes its own snapped move, and the one whose target lies nearest to its
        // unsnapped place wins for the whole group: if one clip would land 30 ticks off and
        // another 5, the second one's move is used. On a tie the earlier cell in the list wins.
        const auto raw = (std::int64_t)((double)(drop.x - dragOriginX) * zoom.getZoom());
        std::int64_t bestDistance = 999999;
        drop.delta = 0;

        std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
        for (const auto& cell : drop.initialCells)
        {
            const auto s = cell.startTick.value_or(0);
            earliest = std::min(earliest, s);
            const auto candidate =
                std::max<std::int64_t>(0, barTimeline.snapRelative(s, s + raw, gridDivision));
            const auto distance = std::abs(s + raw - candidate);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                drop.delta = candidate - s;
            }
        }

        // If the chosen delta is -500 and the earliest clip starts at 300, the delta becomes -300
        // and the group stops at tick 0 together. Without cells there is nothing to limit.
        if (earliest != std::numeric_limits<std::int64_t>::max())
            drop.delta = std::max(drop.delta, -earliest); // none before tick 0
    }

    drop.update();
    autoScroll(details.localPosition.x, details.localPosition.y);
}

void Body::modifierKeysChanged(const juce::ModifierKeys& mods)
{
    if (dropState == nullptr)
        return;

    // A key may change while the pointer rests, so the flag is refreshed here as well; x and delta
    // stay as the last move left them.
    const bool copy = copyModifiersHeld(mods) || !dropState->fromSelf;
    if (copy != dropState->copy)
    {
        dropState->copy = copy;
        dropState->update();
    }
}

void Body::itemDragExit(const SourceDetails&)
{
    dropState.reset();
    beginDragAutoRepeat(0); // no repeated drag events left over
    release();
}

void Body::itemDropped(const SourceDetails&)
{
    // Taking the state out first ends the drag on every path below: the ghost goes when this local
    // pointer does.
    auto drop = std::move(dropState);
    release();

    // The drag took the keyboard focus; the keys act on the dropped clips again.
    if (isShowing())
        grabKeyboardFocus();

    if (drop == nullptr || !drop->valid)
        return;

    // The arrangements may have changed since the drag began (an undo by key): judge the drop as they are
    // now.
    drop->rebuildOutsiders();
    drop->update();
    if (!drop->valid)
        return;

    auto& patch = context.patch;
    auto compound = std::make_shared<CompoundAction>();

    if (drop->copy)
        timeline::addClipsFromCells(*this, patch, *compound, drop->currentCells);
    else
    {
        // Moves are gathered per sequencer, because each arrangement gets one update action for
        // all its clips.
        std::vector<int> modules;
        for (const auto& cell : drop->currentCells)
            if (std::find(modules.begin(), modules.end(), cell.module) == modules.end())
                modules.push_back(cell.module);

        for (int module : modules)
        {
            std::map<arrange::ClipData, arrange::ClipData> moves;
            for (size_t i = 0; i < drop->initialCells.size(); ++i)
            {
                const auto& o = drop->initialCells[i];
                const auto& c = drop->currentCells[i];
                if (o.module != module || !o.startTick || !o.tickLength)
                    continue;
                const arrange::ClipData before{o.pattern, *o.startTick, *o.tickLength};
                const arrange::ClipData after{c.pattern, *c.startTick, *c.tickLength};
                // A clip dropped back on its own place makes no entry. When that holds for all
                // clips, the compound stays empty and no undo step is made.
                if (before != after)
                    moves[before] = after;
            }
            if (moves.empty())
                continue;

            auto access = std::make_shared<ArrangementAccessor>(patch, module);
            compound->add(arrange::makeBroadcastArrangementChangeAction(
                access, arrange::makeUpdateClipsAction(std::move(moves), access)));
        }
    }

    if (compound->size() > 0 && context.actions.performAction(compound, false))
        timeline::selectPlacedClips(*this, drop->currentCells, {});
}
