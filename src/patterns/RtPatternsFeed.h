#pragma once

#include "core/runtime/SnapshotQueue.h"
#include "foundation/notification/Broadcaster.h"
#include "patterns/Patterns.h"

/**
    Hands a sequencer's patterns to the audio thread: a new RtPatterns
    snapshot whenever the container or its arrangement broadcasts, and one at
    construction. The audio thread takes the newest at block start; snapshots
    it has moved past are freed on the message thread at the next post,
    together with the removed patterns they own, so the audio thread never
    reads a deleted pattern.

    The container must outlive the feed. Message thread, except
    takeNewest() and getCurrent() (audio thread: no allocation, no lock).
*/
class RtPatternsFeed : private Broadcaster::Listener
{
public:
    /** Posts the first snapshot and follows the container and its arrangement. */
    explicit RtPatternsFeed(Patterns& patterns);
    /** Stops following; frees every snapshot, with the patterns they own. Nothing may read them any more. */
    ~RtPatternsFeed() override;

    /** Message thread: posts a snapshot of the container as it is now. */
    void post();

    /** Audio thread: makes the newest posted snapshot current and returns it. */
    const RtPatterns* takeNewest() noexcept { return snapshots.takeNewest(); }
    /** Audio thread: the snapshot taken last; null before the first take. */
    const RtPatterns* getCurrent() const noexcept { return snapshots.getCurrent(); }

private:
    void broadcasterChanged(Broadcaster& source) override;

    Patterns& patterns;
    SnapshotQueue<RtPatterns> snapshots;

    JUCE_DECLARE_NON_COPYABLE(RtPatternsFeed)
};
