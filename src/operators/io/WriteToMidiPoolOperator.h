#pragma once

#include "patch/operators/Operator.h"
#include "timing/pools/WriteToMidiPool.h"
#include "values/attributes/CallbackNotifier.h"

#include <atomic>
#include <cstdint>
#include <memory>

class ActionHandler;
class PinsConfig;

namespace metre
{
class SignatureSource;
}

namespace operators
{

/**
    "write to MIDI pool" (11): records the MIDI arriving at its track inlets,
    with the tempo and time signature, into a take that becomes a new element
    of the MIDI pool when recording stops.

    A truthy value at "record" starts recording, a falsy one stops it; the
    properties sheet does the same through requestRecording, taken at the next
    tick start. Times count ticks from the start of the take. A tempo or
    signature change while recording is written once, at the tick start after
    it. "tracks" holds 1 to 64 entries, one MIDI inlet each (keys 1 to 64,
    named after the entry), rebuilt whenever the entries change.

    Everything but construction, the inlet rebuild, the sheet's calls and
    release runs on the audio thread, which hands the recorder small records
    through its lock-free ring; the recorder's job on the "jobs" thread builds
    the take and adds it to the pool as one undo step.
*/
class WriteToMidiPoolOperator final : public Operator, public CallbackNotifier::Listener
{
public:
    static constexpr int maxTracks = 64;

    /** What requestRecording asks of the next tick. */
    enum Command : std::int32_t
    {
        none = 0,
        start = 1,
        stop = 2
    };

    WriteToMidiPoolOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                            midi::Pool& pool, juce::TimeSliceThread& jobs, metre::SignatureSource& signatures,
                            ActionHandler& actions, midi::WriteToMidiPool::Clock clock = {});
    ~WriteToMidiPoolOperator() override;

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void beginTick(bool playing, std::int64_t tick) override;
    void endTick(bool playing, std::int64_t tick) override;
    void resetRunState() override;
    void release() override;
    void attributeChanged(Attribute& changed) override;

    /** For the properties sheet, any thread. */
    bool isRecording() const noexcept { return recording.load(std::memory_order_acquire); }
    /** Message thread: start (1) or stop (2) at the next tick start. */
    void requestRecording(int command) noexcept;

    PinsConfig& getTracks() const noexcept { return *tracks; }
    std::int32_t getElapsedTicks() const noexcept { return elapsedTicks; }

private:
    class TheTrackConfig;

    void startRecording();
    void stopRecording();
    void rebuildInlets();
    void write(int track, const vm::Object* value);

    metre::SignatureSource& signatures;
    PinsConfig* tracks = nullptr;
    std::atomic<bool> recording{false};
    std::int32_t elapsedTicks = 0;
    double lastBpm = 0.0;
    int lastNumerator = 0;
    int lastDenominator = 0;
    std::atomic<std::int32_t> pendingCommand{none};
    std::unique_ptr<TheTrackConfig> trackConfig;
    std::unique_ptr<midi::WriteToMidiPool> recorder;
    bool released = false;
};

} // namespace operators
