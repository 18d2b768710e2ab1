#pragma once

#include "foundation/queues/SnapshotQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>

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
    thread: publish() posts a snapshot of the pool as it is, the audio thread
    takes the newest (takeNewest(), getCurrent()). Snapshots the reader has left
    are freed by the next publish(), so no MIDI file dies on the audio thread.
*/
class PoolSnapshotQueue : public SnapshotQueue<const PoolSnapshot>
{
public:
    explicit PoolSnapshotQueue(const Pool& pool);

    /** Message thread: snapshots the pool as it is now. */
    void publish();

private:
    const Pool& pool;
};
} // namespace midi
