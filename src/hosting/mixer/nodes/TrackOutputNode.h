#pragma once

#include "hosting/mixer/MidiEndpoint.h"
#include "hosting/mixer/Track.h"
#include "hosting/mixer/nodes/HeldEndpoint.h"
#include "hosting/mixer/nodes/MixerNode.h"
#include "timing/midi/MidiDeviceAccess.h"
#include "timing/midi/MidiSink.h"
#include "timing/pools/WriteToMidiPool.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class ActionHandler;
class MidiSinkRegistry;

namespace mixer::nodes
{

/**
    "Track Output": where a track ends. Its audio passes unchanged to the
    master; its MIDI goes to the track's MIDI output device and, while the
    track's MIDI capture is on and the transport plays, into the MIDI pool as
    a take named after the track.

    A take starts when the play head reports playing with capture on and ends
    when either stops; its times are ticks counted block by block, each block
    at its own tempo, so a tempo change never moves later events before
    earlier ones. A node destroyed during a take ends it, and the take still
    reaches the pool.

    The output sink is found in the sink registry by name or opened there; the
    node counts itself as one of its users while it holds it. It is swapped on
    the message thread and used on the processing thread under a one-byte spin
    flag, held only for a pointer swap or for one block's events.
*/
class TrackOutputNode : public MixerNode
{
public:
    /**
        What a take is named after: the track's current name; it holds one unnamed
        MIDI track. The recorder asks on its jobs thread while the message thread
        may be renaming the track, so the name is copied when it changes and read
        under a mutex. The track must outlive the configuration.
    */
    class TheTrackConfig : public midi::WriteToMidiPool::TrackConfig, private Track::Listener
    {
    public:
        explicit TheTrackConfig(Track& track);
        ~TheTrackConfig() override;

        juce::String getName() override;
        std::vector<juce::String> getTrackNames() override { return {juce::String()}; }

        /** Stops following the track, keeping the last name; for a track that dies before the node. */
        void detach();

    private:
        void trackChanged(Track* changed) override;

        Track* track;
        std::mutex nameLock;
        juce::String name;
    };

    TrackOutputNode();
    /** Releases the held sink's use and ends a take still open. Message thread. */
    ~TrackOutputNode() override;

    const juce::String getName() const override { return "Track Output"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }

    /**
        Where takes go and where output devices are found: replaces the recorder
        with a new one on the jobs thread and keeps the sink registry. Called once
        by the track right after creating the node; everything passed must
        outlive the node. Message thread.
    */
    void setRecordingTarget(midi::Pool& pool, juce::TimeSliceThread& jobs, ActionHandler& actions,
                            MidiSinkRegistry* sinks, Track& track,
                            MidiDeviceAccess& devices = MidiDeviceAccess::getSystem());

    /** Lets go of the track given to setRecordingTarget: the node may outlive it in the graph. Message
        thread. */
    void detachTrack();

    /** The track's MIDI capture switch. Any thread. */
    void setMidiCapture(bool shouldCapture) noexcept;
    bool isCapturing() const noexcept { return capture.load(std::memory_order_relaxed); }

    /** Remembers the endpoint and connects its device; another kind than Device connects none. Message
        thread. */
    void setOutput(const MidiEndpoint& endpoint);
    MidiEndpoint getOutput() const { return output; }

    /**
        An empty name or "None" releases the held sink. Otherwise holds the
        registered sink of that name, else opens the device of that name and
        registers it; a name that is neither keeps the sink held before. A
        change retains the new sink, then releases the old. Message thread.
    */
    void connectOutputDevice(const juce::String& deviceName);

    /** Replaces the held sink; does not count uses. Message thread. */
    void setSink(std::shared_ptr<MidiSink> sink) { heldSink.set(std::move(sink)); }
    MidiSink* getSink() const noexcept { return heldSink.get(); }

    /** Records the block's MIDI, then forwards it to the held sink; the audio is not touched. */
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** Processing thread: whether a take is open. */
    bool isRecording() const noexcept { return recording; }

private:
    void recordMidi(const juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept;
    void forwardMidi(const juce::MidiBuffer& midi) noexcept;
    /** A take position in whole ticks, rounded to the nearest and kept within 0..int32 max. */
    static std::int32_t wholeTicks(double fractional) noexcept;

    std::unique_ptr<TheTrackConfig> config;
    std::unique_ptr<midi::WriteToMidiPool> recorder;
    bool recording = false;
    double ticks = 0.0; // since the take began; fractional so that blocks do not accumulate rounding
    double tempo = 120.0;
    int numerator = 4;
    int denominator = 4;
    std::atomic<bool> capture{false};
    MidiEndpoint output;
    MidiSinkRegistry* registry = nullptr;
    MidiDeviceAccess* devices = &MidiDeviceAccess::getSystem();
    HeldEndpoint<MidiSink> heldSink;
};

} // namespace mixer::nodes
