/*
 * Keeps the selected curve elements and clip blocks next to the base sets of a gesture. Replacing
 * the selection goes through setSelection(), which compares before it broadcasts, while a lane's
 * disposal edits the sets in place.
 */
#include "arrangement/ArrObjectSelection.h"

#include "arrangement/ArrLanes.h"

namespace arrange
{

namespace
{

template <typename Set, typename Predicate>
bool eraseWhere(Set& set, Predicate belongs)
{
    // erase() returns the next valid iterator, which keeps the loop going after a removal; the
    // change in size tells whether anything matched.
    const auto before = set.size();
    for (auto it = set.begin(); it != set.end();)
        it = belongs(*it) ? set.erase(it) : std::next(it);
    return set.size() != before;
}

} // namespace

ArrObjectSelection::ArrObjectSelection(ArrLanes& l) : lanes(l)
{
    lanes.Disposer<Lane*>::addListener(this);
}

ArrObjectSelection::~ArrObjectSelection()
{
    lanes.Disposer<Lane*>::removeListener(this);
}

void ArrObjectSelection::combineWithBase(const CurveElements& elements, const ClipBlocks& blocks)
{
    // Starts from the base and not from the current selection, so a gesture can shrink again: with
    // base a, passing b and then c ends with a and c.
    auto newElements = baseCurveElements;
    newElements.insert(elements.begin(), elements.end());
    auto newClips = baseClips;
    newClips.insert(blocks.begin(), blocks.end());
    setSelection(newElements, newClips);
}

void ArrObjectSelection::setSelection(const CurveElements& elements, const ClipBlocks& blocks)
{
    if (elements == curveElements && blocks == clips)
        return;

    curveElements = elements;
    clips = blocks;
    broadcast();
}

void ArrObjectSelection::setBase(const CurveElements& elements, const ClipBlocks& blocks)
{
    baseCurveElements = elements;
    baseClips = blocks;
}

void ArrObjectSelection::disposing(Lane* lane)
{
    bool changed = false;

    if (lane->getType() == Lane::automationLane)
    {
        const auto ofLane = [lane](const CurveElement& e) { return e.curveId == lane->getId(); };
        changed = eraseWhere(curveElements, ofLane);
        // The base is purged too, or the next combineWithBase() would bring the lane's entries
        // back.
        eraseWhere(baseCurveElements, ofLane);
    }
    else if (lane->getType() == Lane::sequencerLane)
    {
        // Each block is asked for its lane, so the blocks must still exist at this point.
        const auto ofLane = [lane](ClipBlock* block) { return block->getLane() == lane; };
        changed = eraseWhere(clips, ofLane);
        eraseWhere(baseClips, ofLane);
    }

    if (changed)
        broadcast();
}

} // namespace arrange
