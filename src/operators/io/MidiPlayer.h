#pragma once

#include "patch/operators/Operator.h"
#include "timing/midi/HeldNotes.h"
#include "timing/pools/PoolSnapshotQueue.h"
#include "timing/time/TickFollower.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace operators
{

/**
    "MIDI player" (298): plays one track of a MIDI pool element in a loop,
    following the transport's tick position, and sends its events as MIDI.

    A truthy value at "play" looks up the element named by "file" (the first
    of that exact name) and takes its track "track number" (from 0); the loop
    starts at the tick "play" arrived in and is as long as the track's last
    event time plus one tick. A falsy "play" ends the notes the player
    started. While the transport runs, each tick plays the events whose loop
    position it reaches; a late tick (up to 41 behind) plays the skipped
    ticks at once, a bigger move relocates: notes end, the controllers,
    program and pitch bend in force at the new position are sent, and play
    goes on from there. Stopping the transport ends every note started;
    deleting the element being played ends them at the next tick.

    The pool is read through the snapshot the engine takes at every block
    start, compared by identity at each tick start. Audio thread but for
    construction; nothing allocates there.
*/
class MidiPlayer final : public Operator
{
public:
    /** The snapshots may be null: the player then plays nothing. */
    MidiPlayer(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
               const midi::PoolSnapshotQueue* snapshots);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void beginTick(bool playing, std::int64_t tick) override;
    void onTick(dataflow::CallState& state) override;
    void resetRunState() override;

    bool isPlayingSequence() const noexcept { return sequence != nullptr; }

private:
    void endNotes(HeldNotes& notes, dataflow::CallState& state);
    void sendEvent(const juce::MidiMessage& message, dataflow::CallState& state, bool count);
    void start(const vm::Object* file, std::int64_t tick);
    void chase(std::int64_t position, dataflow::CallState& state);
    void play(std::int64_t from, std::int64_t to, dataflow::CallState& state);
    bool stillInTable() const noexcept;

    const midi::PoolSnapshotQueue* const snapshots;
    Outlet* outlet = nullptr;
    int trackNumber = 0;
    const midi::PoolSnapshot* poolSnapshot = nullptr;
    const juce::MidiMessageSequence* sequence = nullptr;
    std::int64_t loopStart = 0;
    std::int64_t loopLength = 1;
    int nextIndex = 0;
    HeldNotes heldNotes;
    HeldNotes orphanNotes;
    bool wasPlaying = false;
    metre::TickFollower tickRange;
};

} // namespace operators
