#pragma once

#include "sequencers/StepSequencerOperator.h"
#include "timing/midi/HeldNotes.h"

#include <cstdint>
#include <vector>

/**
    The base of the sequencers that play notes (mono, poly, grid): the notes
    sounding until their note-off, the notes to end at the next tick, the
    note preview of the editors (inner events of sub-command 10) and the
    recording inlets.

    At most maxPendingNotes notes sound at once; with the list full, the
    oldest is ended before a new note-on goes out, so no note is ever left
    without its note-off. Every note-off goes out on the channel of its
    note-on. Audio thread, as the base.
*/
class NoteStepSequencerOperator : public StepSequencerOperator
{
public:
    struct SoundingNote
    {
        std::uint8_t note = 0;
        std::uint8_t channel = 1;
        bool legato = false;
        std::int32_t ticksLeft = 0;
    };

    static constexpr int maxPendingNotes = 128;
    static constexpr int noteOutletKey = 100;
    static constexpr int previewVelocity = 100;
    static constexpr int previewTicks = 960;
    /** The recording inlets. */
    enum InletKey
    {
        writeIndexInlet = 500,
        skipStepInlet = 501,
        recordInlet = 502,
    };

    AttrBool& notePreview() const noexcept { return *notePreviewAttr; }
    int getWriteIndex() const noexcept { return writeIndex; }
    const std::vector<SoundingNote>& getPendingNotes() const noexcept { return pending; }

    /** The MIDI channel of the notes, 1 to 16. */
    virtual int getChannel() const = 0;

    void releaseNotes() override;
    void onTick(dataflow::CallState& state) override;
    void handleInnerEvent(const InnerEvent& event, dataflow::CallState& state) override;
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    /** The panic: recording starts again from step 0. */
    void activate() override { writeIndex = 0; }

protected:
    NoteStepSequencerOperator(int id, int serial, operators::TypeId type, Operator* parent,
                              const CommonOpObjs& common, const Services& services);

    /** Records a note-on or note-off into the pattern (anything else is ignored). */
    virtual void recordInput(Pattern& pattern, const vm::Object* midi) = 0;

    /** The step to record into, set back to 0 when it lies outside the pattern. */
    int recordStep(const Pattern& pattern) noexcept;
    void advanceWriteIndex(const Pattern& pattern) noexcept;
    void setHeldCount(int count) noexcept { heldCount = count; }
    int getHeldCount() const noexcept { return heldCount; }

    /** The note length of a step with the gate (percent), at least 1 tick, within the clip. */
    static std::int32_t noteLength(std::int64_t tick, const StepEvent& event, double gatePercent) noexcept;
    static int clampVelocity(int velocity) noexcept
    {
        return velocity <= 0 ? 1 : velocity > 127 ? 127 : velocity;
    }

    /** Starts a note as the poly and grid kinds and the preview do (a legato entry of it is tied). */
    void startNote(int note, int velocity, int channel, std::int32_t length, bool legato,
                   dataflow::CallState& state, bool tieLegato = true);

    /** The pending entry of the note on the channel; -1 when none. */
    int findPending(int note, int channel) const noexcept;
    void removePending(int position) noexcept;
    /** Appends, ending the oldest note first when the list is full. */
    void appendPending(const SoundingNote& entry, dataflow::CallState& state);
    void moveAllToReleaseSet() noexcept;

    void sendNoteOn(int note, int velocity, int channel, dataflow::CallState& state);
    void sendNoteOff(int note, int channel, dataflow::CallState& state);

    std::vector<SoundingNote>& pendingNotes() noexcept { return pending; }

private:
    void flushReleaseSet(dataflow::CallState& state);
    void preview(int note, dataflow::CallState& state);

    std::vector<SoundingNote> pending;
    HeldNotes releaseSet;
    int writeIndex = 0;
    int heldCount = 0;
    Outlet* noteOut = nullptr;
    AttrBool* notePreviewAttr = nullptr;
};
