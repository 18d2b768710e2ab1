/*
 * Caches thumbnails by pattern and keeps a second map, from operator id to step sequencer, in step
 * with the patch. getThumbnail uses that map to find the sequencer a new thumbnail needs. Removal
 * arrives either for one pattern, through disposing, or for a whole sequencer, through
 * operatorRemoved; both announce a thumbnail through the disposer before erasing it.
 */
#include "ui/patterns/PatternThumbnails.h"

#include "patch/descriptors/ModuleTypeInfo.h"
#include "patch/operators/Operator.h"
#include "patterns/Patterns.h"
#include "patterns/RtPlaylist.h"
#include "ui/patterns/PatternThumbnail.h"

#include <vector>

namespace pattern
{

PatternThumbnails::PatternThumbnails(Patch& p) : patch(p)
{
    for (auto* op : patch.getAllOperators())
        addSequencer(op);

    patch.addOpCollectionListener(this);
}

PatternThumbnails::~PatternThumbnails()
{
    patch.removeOpCollectionListener(this);

    for (auto& [id, op] : sequencers)
        if (auto* patterns = patternsOf(op))
            patterns->getDisposer().removeListener(this);

    thumbnails.clear();
}

// Null when the operator is no RtPlaylist::Sequencer; the callers then leave out the listener.
Patterns* PatternThumbnails::patternsOf(Operator* op)
{
    auto* sequencer = dynamic_cast<RtPlaylist::Sequencer*>(op);
    return sequencer != nullptr ? sequencer->getPatterns() : nullptr;
}

void PatternThumbnails::addSequencer(Operator* op)
{
    if (op == nullptr || !operators::isStepSequencer(op->getType()))
        return;

    sequencers[op->getId()] = op;

    if (auto* patterns = patternsOf(op))
        patterns->getDisposer().addListener(this);
}

PatternThumbnail* PatternThumbnails::getThumbnail(Pattern* pattern, AttributeSubscriptions& subscriptions,
                                                  zu::AsyncButler& butler)
{
    if (pattern == nullptr)
        return nullptr;

    // On a hit the other two arguments go unused: the thumbnail keeps the subscriptions and butler
    // it was made with.
    if (auto found = thumbnails.find(pattern); found != thumbnails.end())
        return found->second.get();

    auto sequencer = sequencers.find(pattern->getOperatorId());

    if (sequencer == sequencers.end())
        return nullptr;

    auto thumbnail = PatternThumbnail::create(pattern, sequencer->second, subscriptions, butler);

    if (thumbnail == nullptr)
        return nullptr;

    auto* result = thumbnail.get();
    thumbnails[pattern] = std::move(thumbnail);
    return result;
}

void PatternThumbnails::operatorAdded(Operator* op)
{
    addSequencer(op);
}

void PatternThumbnails::operatorRemoved(Operator* op)
{
    if (op == nullptr || !operators::isStepSequencer(op->getType()))
        return;

    const auto id = op->getId();
    // Erased before the announcements below, so a listener that asks for an uncached pattern of
    // this sequencer gets null instead of a new thumbnail.
    sequencers.erase(id);

    // Collected first because erasing inside the loop would invalidate its iterator, and the
    // disposal listeners may change the map too.
    std::vector<Pattern*> doomed;

    for (auto& [pattern, thumbnail] : thumbnails)
        if (pattern->getOperatorId() == id)
            doomed.push_back(pattern);

    for (auto* pattern : doomed)
    {
        auto found = thumbnails.find(pattern);

        // A disposal listener may have asked for thumbnails meanwhile; only what is still there goes.
        if (found == thumbnails.end())
            continue;

        disposer.dispose(found->second.get());
        thumbnails.erase(pattern);
    }

    if (auto* patterns = patternsOf(op))
        patterns->getDisposer().removeListener(this);
}

void PatternThumbnails::disposing(Pattern* pattern)
{
    auto found = thumbnails.find(pattern);

    if (found == thumbnails.end())
        return;

    disposer.dispose(found->second.get());
    thumbnails.erase(pattern);
}

} // namespace pattern
