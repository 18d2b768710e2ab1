#pragma once

#include "hosting/graph/MivoAudioProcessorGraph.h"
#include "timing/midi/MidiAppender.h"

#include <atomic>
#include <memory>
#include <vector>

/**
    The operations a render sequence is made of, and the buffers they work on.

    A sequence holds one list of operations per render thread; running a list
    performs its operations in order. None of them allocates, locks or throws:
    they run on the audio thread and the "audio-job-" workers. Each has a
    one-line text form (print) for tests and diagnostics; rendering never asks
    for it.
*/
namespace renderops
{

/** Progress a render thread has published in the current block: the number of its nodes done, as
    far as another thread reads their output. Written by its own thread (release), read by the
    others (acquire), reset to 0 by the audio thread before the workers are posted. */
struct ThreadPosition
{
    alignas(64) std::atomic<int> position{0};
};

/** The buffers of one render sequence: one audio channel per audio slot and one MIDI buffer per
    MIDI slot, each block-size long, and one progress position per render thread. */
struct RenderBuffers
{
    juce::AudioBuffer<float> audio;
    /** The audio channels' samples, taken once when allocated: a write pointer taken while
        rendering would write the buffer's clear flag from several threads at once. */
    std::vector<float*> channels;
    std::vector<juce::MidiBuffer> midi;
    std::unique_ptr<ThreadPosition[]> positions;
    int numPositions = 0;

    /** Allocates; message thread, before the sequence is published. */
    void allocate(int numAudio, int numMidi, int numThreads, int blockSize);
};

/** Bytes each MIDI buffer of a sequence reserves, so that ordinary blocks never grow one: 4,096 three-byte
    messages (6 bytes each besides their own), what a mixer track's MIDI bus may bring in one render. */
constexpr int midiReserveBytes = 4096 * 9;

class RenderOp
{
public:
    virtual ~RenderOp() = default;
    virtual void perform(RenderBuffers& buffers, int numSamples) noexcept = 0;
    virtual juce::String print() const = 0;
};

using OpList = std::vector<std::unique_ptr<RenderOp>>;

/** Spins until another thread has published at least the position: its node that this thread
    reads has finished in this block. */
class Wait final : public RenderOp
{
public:
    Wait(int thread, int position) : thread(thread), position(position) {}
    void perform(RenderBuffers& buffers, int numSamples) noexcept override;
    juce::String print() const override;

    const int thread, position;
};

class SetPosition final : public RenderOp
{
public:
    SetPosition(int thread, int position) : thread(thread), position(position) {}
    void perform(RenderBuffers& buffers, int numSamples) noexcept override;
    juce::String print() const override;

    const int thread, position;
};

class ClearAudioBuffer final : public RenderOp
{
public:
    explicit ClearAudioBuffer(int channel) : channel(channel) {}
    void perform(RenderBuffers& buffers, int numSamples) noexcept override;
    juce::String print() const override;

    const int channel;
};

class CopyAudioBuffer final : public RenderOp
{
public:
    CopyAudioBuffer(int source, int destination) : source(source), destination(destination) {}
    void perform(RenderBuffers& buffers, int numSamples) noexcept override;
    juce::String print() const override;

    const int source, destination;
};

class AddAudioBuffer final : public RenderOp
{
public:
    AddAudioBuffer(int source, int destination) : source(source), destination(destination) {}
    void perform(RenderBuffers& buffers, int numSamples) noexcept override;
    juce::String print() const override;

    const int source, destination;
};

/** Delays a channel by a fixed number of samples; the line carries over from block to block. */
class DelayAudioBuffer final : public RenderOp
{
public:
    DelayAudioBuffer(int channel, int delay);
    void perform(RenderBuffers& buffers, int numSamples) noexcept override;
    juce::String print() const override;

    const int channel, delay;

private:
    std::vector<float> line;
    size_t readIndex = 0, writeIndex;
};

class ClearMidiBuffer final : public RenderOp
{
public:
    explicit ClearMidiBuffer(int buffer) : buffer(buffer) {}
    void perform(RenderBuffers& buffers, int numSamples) noexcept override;
    juce::String print() const override;

    const int buffer;
};

class CopyMidiBuffer final : public RenderOp
{
public:
    CopyMidiBuffer(int source, int destination) : source(source), destination(destination) {}
    void perform(RenderBuffers& buffers, int numSamples) noexcept override;
    juce::String print() const override;

    const int source, destination;
};

class AddMidiBuffer final : public RenderOp
{
public:
    AddMidiBuffer(int source, int destination) : source(source), destination(destination) {}
    void perform(RenderBuffers& buffers, int numSamples) noexcept override;
    juce::String print() const override;

    const int source, destination;
};

/** Holds every event back by exactly the delay, across any number of blocks. What it holds is
    reserved as much as any MIDI buffer of the sequence (midiReserveBytes), so that ordinary densities
    never allocate; more in flight than that grows it, and no event is lost. */
class DelayMidiBuffer final : public RenderOp
{
public:
    DelayMidiBuffer(int buffer, int delay);
    void perform(RenderBuffers& buffers, int numSamples) noexcept override;
    juce::String print() const override;

    const int buffer, delay;

private:
    juce::MidiBuffer pending, scratch;
    // Events come in and go out in time order: appended, never inserted.
    MidiAppender pendingAppender{pending}, scratchAppender{scratch};
};

/** Runs one node in place on its slots. A suspended processor, or a node the message thread holds
    out while it changes it, is not called: its channels are cleared and its MIDI left alone. The
    processor's callback lock is never taken. */
class RunPlugin final : public RenderOp
{
public:
    RunPlugin(MivoAudioProcessorGraph::Node::Ptr node, std::vector<int> audioSlots, int midiSlot);
    /** Message thread, once the sequence's buffers are allocated: takes the channel pointers. */
    void bind(RenderBuffers& buffers);
    void perform(RenderBuffers& buffers, int numSamples) noexcept override;
    juce::String print() const override;

    const MivoAudioProcessorGraph::Node::Ptr node;
    juce::AudioProcessor* const processor;
    const juce::uint32 nodeId;
    const std::vector<int> audioSlots;
    const std::vector<int> midiSlots;

private:
    /** The channels an audio buffer refers to without a heap block of its own for the pointers. */
    static constexpr int inlineChannels = 32;

    void processWide(int numChannels, int numSamples, juce::MidiBuffer& midi) noexcept;

    MivoAudioProcessorGraph::AudioGraphIOProcessor* io;
    std::vector<float*> channels;
    /** Refers to the slots' channels; shrinks in place for shorter blocks. */
    juce::AudioBuffer<float> view;
    int viewLength = 0;
    int longest = 0;

    // Past inlineChannels, referring anew allocates the pointer array, so a view can shrink but never grow
    // on the audio thread. A node that wide keeps a view of the full length for full blocks beside the
    // shrinking one, and copies a block that neither can take through a buffer of its own, all made at bind.
    juce::AudioBuffer<float> fullView;
    juce::AudioBuffer<float> ownBuffer;
};

/** Performs every operation of the list in order. */
void runOps(const OpList& ops, RenderBuffers& buffers, int numSamples) noexcept;

} // namespace renderops
