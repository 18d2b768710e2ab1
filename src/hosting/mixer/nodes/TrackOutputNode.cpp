/*
 * Ends a track's chain by recording each block's MIDI into a take and then passing it to the
 * output sink. The message thread sets up the recorder, its naming configuration and the sink;
 * processBlock then drives the take from the play head's state. Take positions come from a running
 * tick count that grows with each block. The recorder refers to the configuration, so it is always
 * destroyed or replaced first.
 */
#include "hosting/mixer/nodes/TrackOutputNode.h"

#include "foundation/undo/ActionHandler.h"
#include "timing/midi/MidiSinkRegistry.h"
#include "timing/midi/PhysicalMidiOutput.h"
#include "timing/time/TimeSignature.h"

#include <cmath>
#include <limits>

namespace mixer::nodes
{

TrackOutputNode::TheTrackConfig::TheTrackConfig(Track& trackToName)
    : track(&trackToName), name(trackToName.getName())
{
    track->addListener(this);
}

TrackOutputNode::TheTrackConfig::~TheTrackConfig()
{
    detach();
}

// Clearing the pointer makes a second call do nothing, so the destructor can call this after an
// explicit detach.
void TrackOutputNode::TheTrackConfig::detach()
{
    if (track != nullptr)
        track->removeListener(this);
    track = nullptr;
}

juce::String TrackOutputNode::TheTrackConfig::getName()
{
    const std::lock_guard<std::mutex> hold(nameLock);
    return name;
}

void TrackOutputNode::TheTrackConfig::trackChanged(Track*)
{
    if (track == nullptr)
        return;
    // The track is asked before the lock is taken, so the jobs thread waits in getName only for a
    // string assignment.
    const auto newName = track->getName();
    const std::lock_guard<std::mutex> hold(nameLock);
    name = newName;
}

TrackOutputNode::TrackOutputNode()
    : MixerNode(BusesProperties()
                    .withInput("Stereo Input", juce::AudioChannelSet::stereo(), true)
                    .withOutput("Stereo Output", juce::AudioChannelSet::stereo(), true))
{
}

TrackOutputNode::~TrackOutputNode()
{
    // This comes before the early return because a node can hold a sink without ever having had a
    // recorder.
    heldSink.releaseUse();

    if (recorder == nullptr)
        return;

    // The job leaves the jobs thread before the stop is queued: that thread would hand the take to a
    // later message, and the recorder's destruction below drops takes still on their way.
    recorder->removeJob();

    // Processing has ended: the take's fields are ours now. A take left open would otherwise be
    // lost with the recorder, together with whatever it recorded.
    if (recording)
    {
        recording = false;
        recorder->stop(wholeTicks(ticks));
    }
    // Must come before the reset, which would drop a take still on its way.
    recorder->finishHere();
    recorder.reset();
    config.reset();
}

void TrackOutputNode::detachTrack()
{
    if (config != nullptr)
        config->detach();
}

void TrackOutputNode::setRecordingTarget(midi::Pool& pool, juce::TimeSliceThread& jobs,
                                         ActionHandler& actions, MidiSinkRegistry* sinks, Track& track,
                                         MidiDeviceAccess& access)
{
    // The recorder gets a reference to the configuration object. Moving the unique_ptr into the
    // member later does not move that object, so the reference stays valid.
    auto newConfig = std::make_unique<TheTrackConfig>(track);
    auto newRecorder = std::make_unique<midi::WriteToMidiPool>(
        pool, *newConfig, jobs,
        [&actions](std::shared_ptr<AbstractAction> action, bool allowMeld)
        { return actions.performAction(std::move(action), allowMeld); });

    recorder = std::move(newRecorder); // the old recorder goes first: it uses the old configuration
    config = std::move(newConfig);
    // Added only once both members are in place.
    recorder->addJob();

    registry = sinks;
    devices = &access;
}

void TrackOutputNode::setMidiCapture(bool shouldCapture) noexcept
{
    capture.store(shouldCapture, std::memory_order_seq_cst);
}

void TrackOutputNode::setOutput(const MidiEndpoint& endpoint)
{
    // The endpoint is remembered even if its device turns out to be absent and the previous sink
    // stays connected.
    output = endpoint;
    connectOutputDevice(endpoint.kind == MidiEndpoint::Device ? endpoint.deviceName : juce::String());
}

void TrackOutputNode::connectOutputDevice(const juce::String& deviceName)
{
    // Stays null for an empty name or "None", and the change at the end then just releases the
    // held sink.
    std::shared_ptr<MidiSink> wanted;

    if (deviceName.isNotEmpty() && deviceName != "None")
    {
        // A registered sink is shared rather than opening the device a second time. Before
        // setRecordingTarget supplies a registry, every real device name ends in the last branch.
        if (registry != nullptr && registry->contains(deviceName))
        {
            wanted = registry->find(deviceName);
        }
        else if (registry != nullptr && devices->getOutputNames().contains(deviceName))
        {
            wanted = std::make_shared<PhysicalMidiOutput>(registry, deviceName, registry->getIndicators(),
                                                          *devices);
            registry->add(deviceName, wanted);
        }
        else
        {
            return; // a device that is not connected keeps the one chosen before
        }
    }

    heldSink.change(std::move(wanted));
}

void TrackOutputNode::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Recording goes first, so the take holds the events as they arrived at the node.
    recordMidi(buffer, midi);
    forwardMidi(midi);
}

std::int32_t TrackOutputNode::wholeTicks(double fractional) noexcept
{
    // Limiting before the conversion keeps the result within int32: 479.6 becomes 480, and a
    // negative position becomes 0.
    constexpr double largest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::llround(juce::jlimit(0.0, largest, fractional)));
}

void TrackOutputNode::recordMidi(const juce::AudioBuffer<float>& buffer,
                                 const juce::MidiBuffer& midi) noexcept
{
    auto* head = getPlayHead();
    if (head == nullptr || recorder == nullptr)
        return;

    const auto position = head->getPosition();
    if (!position)
        return;

    const double bpm = position->getBpm().orFallback(120.0);
    const auto signature = position->getTimeSignature().orFallback(juce::AudioPlayHead::TimeSignature{});
    // Both conditions are needed, so switching capture off ends a take even while the transport
    // keeps playing.
    const bool wanted = position->getIsPlaying() && capture.load(std::memory_order_relaxed);

    if (!recording)
    {
        if (!wanted)
            return;

        // Tempo and signature are stored as well as sent, so the comparisons further down find no
        // change in the first block and send nothing twice.
        tempo = bpm;
        numerator = signature.numerator;
        denominator = signature.denominator;
        ticks = 0.0;
        recording = true;
        recorder->start(0);
        recorder->setTempo(0, tempo);
        recorder->setTimeSignature(0, numerator, denominator);
    }
    else if (!wanted)
    {
        // The ending block adds no events; the take's length is what the earlier blocks counted.
        recording = false;
        recorder->stop(wholeTicks(ticks));
        return;
    }

    if (bpm != tempo)
    {
        tempo = bpm;
        // Changes are seen once per block and placed at its start, because ticks has not yet
        // advanced.
        recorder->setTempo(wholeTicks(ticks), tempo);
    }
    if (signature.numerator != numerator || signature.denominator != denominator)
    {
        numerator = signature.numerator;
        denominator = signature.denominator;
        recorder->setTimeSignature(wholeTicks(ticks), numerator, denominator);
    }

    // Each block advances the take at its own tempo: converting the whole sample count with the
    // newest tempo instead would move later events before earlier ones after a slow-down.
    const double samplesPerQuarter = getNodeSampleRate() * (bpm > 0.0 ? 60.0 / bpm : 0.5);
    // At 44100 Hz and 120 bpm a quarter lasts 44100 * 60 / 120 = 22050 samples, so an event at
    // sample 11025 lies half a quarter into the block. A tempo of 0 or less counts as 120 bpm,
    // which avoids dividing by zero.
    const double ticksPerSample = metre::ticksPerQuarter / samplesPerQuarter;

    for (const auto event : midi)
        recorder->sendMessage(wholeTicks(ticks + event.samplePosition * ticksPerSample), 0, event.data,
                              event.numBytes);

    // Advances only after the events are sent, since their offsets count from the block's start.
    // The fraction is kept; rounding happens on each position sent.
    ticks += buffer.getNumSamples() * ticksPerSample;
}

void TrackOutputNode::forwardMidi(const juce::MidiBuffer& midi) noexcept
{
    // Blocks without MIDI do not touch the sink's spin flag.
    if (midi.isEmpty())
        return;

    // The whole block is sent within one use, so a sink swap falls between blocks and never splits
    // one.
    heldSink.use(
        [&midi](MidiSink& sink)
        {
            for (const auto event : midi)
                sink.sendRaw(event.numBytes, event.data, event.samplePosition);
        });
}

} // namespace mixer::nodes
