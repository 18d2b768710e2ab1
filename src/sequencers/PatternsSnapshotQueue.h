#pragma once

#include <atomic>
#include <deque>
#include <memory>

class RtPatterns;

/**
    Hands a step sequencer's pattern snapshots from the message thread to the
    audio thread.

    The message thread pushes a new snapshot after every change of the
    patterns; the audio thread takes the newest before each patch tick. A
    snapshot the audio thread never took is replaced by the next push, so edits
    made while the audio thread does not tick keep one pending snapshot, not
    one per edit; the removed patterns it owned pass to its successor. Each
    push frees the snapshots the audio thread has moved past, and with them the
    patterns removed before they were made: a removed pattern therefore lives
    until the audio thread has let go of every snapshot that names it.

    One producer (the message thread: push, destruction) and one consumer (the
    audio thread: take, getLatest), which never allocates, frees or blocks.
*/
class PatternsSnapshotQueue
{
public:
    PatternsSnapshotQueue() = default;
    /** The consumer must have stopped. */
    ~PatternsSnapshotQueue();

    PatternsSnapshotQueue(const PatternsSnapshotQueue&) = delete;
    PatternsSnapshotQueue& operator=(const PatternsSnapshotQueue&) = delete;

    /** Message thread: publishes the snapshot (null is ignored) and frees the ones passed. */
    void push(std::unique_ptr<RtPatterns> snapshot);

    /** Audio thread: adopts the newest pushed snapshot and returns it; the one held before when none is new. */
    const RtPatterns* take() noexcept;

    /** Audio thread: the snapshot taken last; null before the first take. */
    const RtPatterns* getLatest() const noexcept { return latest; }

    /** Message thread: how many snapshots are alive (in use, pending or not yet freed). */
    int getNumAlive() const noexcept { return (int)published.size(); }

private:
    void freePassed();

    std::deque<std::unique_ptr<RtPatterns>> published; // producer only, in push order
    std::atomic<RtPatterns*> pending{nullptr};
    std::atomic<RtPatterns*> inUse{nullptr};
    const RtPatterns* latest = nullptr; // consumer only
};
