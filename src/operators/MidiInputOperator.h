#pragma once

#include "foundation/queues/SpinFlag.h"
#include "operators/MidiSourceDirectory.h"
#include "patch/operators/Operator.h"
#include "timing/midi/MidiCarryBuffer.h"
#include "values/attributes/CallbackNotifier.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class MidiDeviceAccess;
class MidiInputDeviceAttribute;
class MidiSource;
class MidiSourceRegistry;

/**
    The "MIDI input" operator (type 6): binds by name to a MIDI source (the
    core's "Host" source, another registered source or a system input it opens)
    and sends every event the source delivers for the slice as a MIDI value on
    its one outlet, in the tick at or after the event's sample position.

    It filters nothing: every message it can represent goes out; others (lone
    status bytes, system messages other than the clock family, meta events,
    messages shorter than their status needs) are dropped without a word.

    Threads: the message thread chooses and binds the device ("device"
    attribute, retry timer every 250 ms while the named device is absent); the
    audio thread reads the source's events where they are, from beginBlock()
    through the slice's ticks, and endBlock() copies those still unsent (after
    the last tick) so that the next slice sends them first. A source replaced
    during a slice is no longer read: its unsent events of that slice are
    dropped. The two threads meet under a one-byte spin flag held for a
    pointer swap or a slice's start and end; ticks take no flag: they learn of
    a replaced source from a change count, and a source replaced while a slice
    runs is kept alive by the operator until that slice has ended.
*/
class MidiInputOperator : public Operator, private CallbackNotifier::Listener, private juce::Timer
{
public:
    static constexpr operators::TypeId typeId = 6;
    static constexpr int retryMilliseconds = 250;

    /** The registry and the device access must outlive the operator. */
    MidiInputOperator(int id, int serial, operators::TypeId type, Operator* parent,
                      const CommonOpObjs& common, MidiSourceRegistry& registry, MidiDeviceAccess& devices);
    ~MidiInputOperator() override;

    /** The "device" attribute: a source name or "None". */
    MidiInputDeviceAttribute& getDeviceAttribute() const noexcept { return *device; }

    /**
        Binds the source of that name: a registered one, else a system input of exactly
        that name (opened and registered), else nothing new; while nothing is bound the
        retry timer runs. Empty or "None" unbinds. Message thread.
    */
    void openDevice(const juce::String& name);

    /** The bound source; empty while unbound. Message thread. */
    std::shared_ptr<MidiSource> getSource() const;
    bool isWaitingForDevice() const noexcept { return isTimerRunning(); }

    /** The retry timer's work, also callable by tests. Message thread. */
    void retryOpenDevice();

    /** The device name while bound, else "None". */
    juce::String getDisplayText() override;

    /** Audio thread, once per slice before its ticks: starts on the carried events and the source's. */
    void beginBlock(int numSamples) override;
    /** Audio thread: sends every pending event at or before the tick's sample. */
    void onTick(dataflow::CallState& state) override;
    /** Audio thread, after the slice's last tick: copies the unsent events, moved a slice earlier. */
    void endBlock() override;
    /** Message thread, when the patch lets go of the operator: releases the source. */
    void release() override;

private:
    void attributeChanged(Attribute& changed) override;
    void timerCallback() override;
    void setSource(std::shared_ptr<MidiSource> newSource);
    /** Message thread: keeps a source let go of during a slice until that slice has ended (its
        events may still be read there), and frees those whose slice is over. While any is kept,
        the sweep timer looks again. */
    void retire(std::shared_ptr<MidiSource> old, bool duringSlice, std::uint32_t slice);
    /**
        The next unsent event in time order (carried ones first on equal times) when it stands
        at or before `time`, stepped past; null otherwise. Its bytes are read with MidiBufferBytes.
    */
    const juce::uint8* takeNext(int time) noexcept;
    void forgetSourceEvents() noexcept { sourceNext = sourceEnd = nullptr; }
    [[gnu::always_inline]] inline void updateNextDue() noexcept;
    // Inlined into the tick: every reader of a source sends every one of its events.
    [[gnu::always_inline]] inline void sendMessage(const std::uint8_t* bytes, int length,
                                                   dataflow::CallState& state);
    /** Makes the value of an event of the source being read and leaves it there for the next readers. */
    [[gnu::noinline]] const vm::Object* makeSourceEventValue(const juce::uint8* event, int length);
    /** Sends an event of the source being read, taking the value another reader made of it. */
    [[gnu::always_inline]] inline void sendSourceEvent(const juce::uint8* event, int length,
                                                       dataflow::CallState& state);

    // What a tick reads comes first, on one cache line of its own (the operator's first line holds the
    // idle mark): a patch may hold hundreds of these, every one of them ticked and sending the same
    // events. The time of the next unsent event is the idle mark (setIdleUntil()): ticks before it
    // touch neither this line nor the events.
    alignas(64) Outlet* outlet = nullptr;
    // The unsent events of the carry and of the source, as bytes.
    const juce::uint8* carryNext = nullptr;
    const juce::uint8* carryEnd = nullptr;
    const juce::uint8* sourceNext = nullptr;
    const juce::uint8* sourceEnd = nullptr;
    // The source whose events sourceNext walks, from beginBlock() to endBlock(); kept alive by
    // `source` or by retire().
    MidiSource* reading = nullptr;
    // Counts the changes of source (written under sourceLock, read by ticks without it): a slice
    // reads its source's events only while the count it started with holds.
    std::atomic<std::uint32_t> sourceChanges{0};
    std::uint32_t readingChanges = 0;
    // Whether a source is bound, for ticks (written with sourceChanges).
    std::atomic<bool> bound{false};
    mutable SpinFlag sourceLock;
    // What the last endBlock() left in carryEvents, so that a slice that carries nothing reads none of
    // it; none since the last beginBlock() means that what was left unsent cannot be trusted.
    enum Carry : std::uint8_t
    {
        noEndBlock,
        carriedNothing,
        carriedEvents
    };
    Carry carry = noEndBlock;
    // Under sourceLock: whether the audio thread is between a slice's start and end, and which slice.
    bool inSlice = false;
    std::uint32_t slicesBegun = 0;
    std::shared_ptr<MidiSource> source;
    int sliceLength = 0;
    MidiSourceRegistry& registry;
    MidiDeviceAccess& devices;
    MidiSourceDirectory directory;
    MidiInputDeviceAttribute* device = nullptr;
    // In the registry's arena, away from the small objects that every delivery reads.
    MidiCarryBuffer carryEvents, nextCarry;
    juce::String statusText{"None"};
    struct Retired
    {
        std::shared_ptr<MidiSource> source;
        std::uint32_t slice;
    };
    // Message thread only: replaced sources that a running slice may still read.
    std::vector<Retired> retired;

    /** Frees the retired sources once their slice has ended, without waiting for another change of source. */
    class RetiredSweep : public juce::Timer
    {
    public:
        explicit RetiredSweep(MidiInputOperator& owner) noexcept : owner(owner) {}
        void timerCallback() override { owner.retire(nullptr, false, 0); }

    private:
        MidiInputOperator& owner;
    };

    // A slice lasts a few milliseconds: a kept source goes within a few sweeps.
    static constexpr int sweepMilliseconds = 20;
    RetiredSweep retiredSweep{*this};
};
