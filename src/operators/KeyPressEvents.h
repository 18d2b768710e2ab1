#pragma once

#include "foundation/queues/SnapshotQueue.h"
#include "operators/KeyWatchList.h"
#include "patch/dataflow/SequencerClients.h"

#include <juce_core/juce_core.h>

#include <vector>

/**
    The computer-keyboard presses that the key-press operators react to,
    carried from the editor (message thread) to the patch (audio thread).

    Operators register the key identities they watch (keyIdentity::of); the
    editor reports every key press it did not use itself with keyPressed(),
    which posts only watched identities. Once per patch tick, before any
    operator is ticked, the sequencer module calls drain(): the presses posted
    since the previous drain become what wasPressed() answers for that tick.

    Owned by the processor core, one per instance. Neither side waits for the
    other; the audio side neither allocates nor frees. Should more distinct
    keys be pressed between two ticks than drain() has room for, the rest are
    kept for the next tick rather than lost.
*/
class KeyPressEvents : public SequencerClients::KeyPresses, public KeyWatchList
{
public:
    /** Distinct identities one drain takes; reserved at construction. */
    static constexpr int capacityPerTick = 128;

    KeyPressEvents();
    ~KeyPressEvents() override;

    /** Message thread: posts the identity and answers true when it is watched; otherwise false. */
    bool keyPressed(int identity);

    /** Audio thread, once per tick: replaces the pressed set with the identities posted since. */
    void drain() override;

    /** Audio thread: whether the identity was pressed before the last drain (and after the one before). */
    bool wasPressed(int identity) const noexcept;

private:
    SnapshotQueue<const int> presses;
    std::vector<int> pressed; // audio thread; capacity reserved, never grown

    JUCE_DECLARE_NON_COPYABLE(KeyPressEvents)
};
