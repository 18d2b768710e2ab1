#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>

namespace midi
{
class Pool;

/** The audio thread's view of the pool: element name (UTF-8) to its file; the later of equal names wins. */
using PoolSnapshot = std::map<std::string, std::shared_ptr<const juce::MidiFile>>;

/**
    Hands snapshots of the MIDI pool from the message thread to the audio
    thread without locks: publish() builds a snapshot and links it behind the
    newest; takeNewest() moves the reader to the newest; nodes the reader has
    left are freed by the next publish(), so the audio thread never allocates
    or frees and no MIDI file dies there. One producer (the message thread),
    one consumer (the audio thread).
*/
class PoolSnapshotQueue
{
public:
    explicit PoolSnapshotQueue(const Pool& pool);
    /** Frees every node; the reader must be done with the queue. */
    ~PoolSnapshotQueue();

    /** Message thread: snapshots the pool as it is now. */
    void publish();

    /** Audio thread: moves to the newest published snapshot, if any is new. */
    void takeNewest() noexcept;

    /** Audio thread: the snapshot taken last; null before the first. Valid until the next takeNewest(). */
    const PoolSnapshot* getCurrent() const noexcept { return current; }

private:
    struct Node
    {
        std::unique_ptr<PoolSnapshot> snapshot;
        std::atomic<Node*> next{nullptr};
    };

    const Pool& pool;
    Node* first;
    std::atomic<Node*> divider;
    std::atomic<Node*> last;
    const PoolSnapshot* current = nullptr;

    JUCE_DECLARE_NON_COPYABLE(PoolSnapshotQueue)
};
} // namespace midi
