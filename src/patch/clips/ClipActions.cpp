/*
 * Builds the undoable clip edits as action objects that hold clip data by value and look the
 * arrangement up on each run, so no clip pointer outlives a single perform or undo. The factories
 * at the end are the way in; the classes stay private to this file. Add and remove mirror each
 * other by appending and removing, update rewrites clips in place, and the broadcasting wrapper
 * runs another action before it notifies.
 */
#include "patch/clips/ClipActions.h"

#include "foundation/undo/AbstractAction.h"
#include "patch/clips/Arrangement.h"
#include "patch/clips/NoClipException.h"

#include <algorithm>

namespace arrange
{

namespace
{

// Null stands both for a missing accessor and for one that finds nothing, so callers have a single
// case to test.
Arrangement* resolve(const ArrangementAccess& access)
{
    return access != nullptr ? access->get() : nullptr;
}

/**
    The clip with the data that was appended last: the one an add put at the
    end, even when an older clip shares its start. Falls back to the first
    clip with the start.
*/
void removeAppended(Arrangement& arrangement, const ClipData& data)
{
    const auto& clips = arrangement.getClips();
    for (auto it = clips.rbegin(); it != clips.rend(); ++it)
        if ((*it)->getData() == data)
        {
            // The return must follow at once: the removal changes the very list these iterators
            // walk.
            arrangement.removeClip(it->get());
            return;
        }

    arrangement.removeClipAt(data.start);
}

class AddClipsAction : public AbstractAction
{
public:
    AddClipsAction(std::vector<ClipData> c, ArrangementAccess a) : clips(std::move(c)), access(std::move(a))
    {
    }

    bool perform() override
    {
        auto* arrangement = resolve(access);
        if (arrangement == nullptr)
            return false;

        for (const auto& clip : clips)
            arrangement->addClip(clip);

        return true;
    }

    bool undo() override
    {
        auto* arrangement = resolve(access);
        if (arrangement == nullptr)
            return false;

        // Goes from the last entry to the first, matching the search from the end of the list:
        // after appending A then B, B is found first, then A.
        for (auto it = clips.rbegin(); it != clips.rend(); ++it)
            removeAppended(*arrangement, *it);

        return true;
    }

private:
    const std::vector<ClipData> clips;
    const ArrangementAccess access;
};

class RemoveClipsAction : public AbstractAction
{
public:
    RemoveClipsAction(std::vector<ClipData> c, ArrangementAccess a)
        : removed(std::move(c)), access(std::move(a))
    {
    }

    bool perform() override
    {
        auto* arrangement = resolve(access);
        if (arrangement == nullptr)
            return false;

        for (const auto& clip : removed)
            arrangement->removeClipAt(clip.start);

        return true;
    }

    bool undo() override
    {
        auto* arrangement = resolve(access);
        if (arrangement == nullptr)
            return false;

        // These are new Clip objects made from the recorded data; a pointer kept to a removed clip
        // does not become valid again.
        for (const auto& clip : removed)
            arrangement->addClip(clip);

        return true;
    }

private:
    const std::vector<ClipData> removed; // ascending start
    const ArrangementAccess access;
};

// Both directions share apply(): perform finds clips by their old data and writes the new, undo
// swaps the two roles. The clips stay the same objects, so their listeners and list positions
// survive the edit.
class UpdateClipsAction : public AbstractAction
{
public:
    UpdateClipsAction(std::map<ClipData, ClipData> c, ArrangementAccess a)
        : changes(std::move(c)), access(std::move(a))
    {
    }

    bool perform() override { return apply(true); }
    bool undo() override { return apply(false); }

private:
    bool apply(bool forward)
    {
        auto* arrangement = resolve(access);
        if (arrangement == nullptr)
            return false;

        // Every clip is found before any moves: one may be about to land on
        // another's old start.
        std::vector<Clip*> targets;
        targets.reserve(changes.size());

        for (const auto& [before, after] : changes)
            targets.push_back(&find(*arrangement, forward ? before : after, targets));

        // Both loops walk the same unchanged map, so the nth target belongs to the nth entry.
        auto target = targets.begin();
        for (const auto& [before, after] : changes)
        {
            auto& clip = **target++;
            clip.setData(forward ? after : before);
            // Listeners run here while the clips of later entries still hold their previous data.
            clip.broadcast();
        }

        return true;
    }

    /**
        The clip an entry names: among the clips at its start, the first that
        still has the entry's data and no other entry has taken (after a move
        onto an untouched clip's start, the moved clip is not the first there),
        else the first one at the start.
    */
    static Clip& find(Arrangement& arrangement, const ClipData& data, const std::vector<Clip*>& taken)
    {
        const auto candidates = arrangement.clipsStartingAt(data.start);
        const auto isFree = [&taken](Clip* clip)
        { return std::find(taken.begin(), taken.end(), clip) == taken.end(); };

        // Skipping taken clips matters when entries end up equal. If clips of one pattern and
        // length move from 0 and 480 to 960, undo finds two identical candidates at 960; the first
        // entry takes one and the second must take the other, or one clip would stay behind. A
        // lone candidate needs no such check, since the fallback below would return it anyway.
        for (auto* clip : candidates)
            if (clip->getData() == data && (candidates.size() == 1 || isFree(clip)))
                return *clip;

        if (candidates.empty())
            throw NoClipException();

        return *candidates.front();
    }

    const std::map<ClipData, ClipData> changes;
    const ArrangementAccess access;
};

class BroadcastArrangementChangeAction : public AbstractAction
{
public:
    BroadcastArrangementChangeAction(ArrangementAccess a, std::shared_ptr<AbstractAction> i)
        : access(std::move(a)), inner(std::move(i))
    {
    }

    bool perform() override { return broadcastIf(inner != nullptr && inner->perform()); }
    bool undo() override { return broadcastIf(inner != nullptr && inner->undo()); }

private:
    bool broadcastIf(bool succeeded)
    {
        // A missing inner action counts as a failure, so nothing is broadcast for it.
        if (!succeeded)
            return false;

        if (auto* arrangement = resolve(access))
            arrangement->broadcast();

        return true;
    }

    const ArrangementAccess access;
    const std::shared_ptr<AbstractAction> inner;
};

} // namespace

std::shared_ptr<AbstractAction> makeAddClipsAction(std::vector<ClipData> clips, ArrangementAccess arrangement)
{
    return std::make_shared<AddClipsAction>(std::move(clips), std::move(arrangement));
}

std::shared_ptr<AbstractAction> makeAddClipsAction(const ClipData& clip, ArrangementAccess arrangement)
{
    return makeAddClipsAction(std::vector<ClipData>{clip}, std::move(arrangement));
}

std::shared_ptr<AbstractAction> makeRemoveClipsAction(const std::set<std::int64_t>& starts,
                                                      ArrangementAccess arrangement)
{
    auto* target = resolve(arrangement);
    if (target == nullptr)
        throw NoClipException();

    std::vector<ClipData> removed;
    removed.reserve(starts.size());

    // Copies the data, since perform deletes the clips it came from. The set yields each start
    // once, in ascending order, and a throw from findClip() leaves before the action exists.
    for (const auto start : starts)
        removed.push_back(target->findClip(start).getData());

    return std::make_shared<RemoveClipsAction>(std::move(removed), std::move(arrangement));
}

std::shared_ptr<AbstractAction> makeUpdateClipsAction(std::map<ClipData, ClipData> changes,
                                                      ArrangementAccess arrangement)
{
    return std::make_shared<UpdateClipsAction>(std::move(changes), std::move(arrangement));
}

std::shared_ptr<AbstractAction> makeBroadcastArrangementChangeAction(ArrangementAccess arrangement,
                                                                     std::shared_ptr<AbstractAction> inner)
{
    return std::make_shared<BroadcastArrangementChangeAction>(std::move(arrangement), std::move(inner));
}

} // namespace arrange
