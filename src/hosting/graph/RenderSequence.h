#pragma once

#include "hosting/graph/JobThreads.h"
#include "hosting/graph/RenderOp.h"

#include <map>
#include <memory>
#include <vector>

/**
    A compiled snapshot of the processing graph: one op list per render
    thread, the buffers they share, and the latencies the build recorded.

    Built on the message thread (build()), published to the audio thread by one
    atomic exchange and destroyed on the message thread once the audio thread
    has acknowledged a newer one. Its operations hold references to the nodes
    they run, so a removed node lives as long as a sequence that runs it.
*/
struct MivoAudioProcessorGraph::RenderSequence
{
    /** Compiles the nodes and connections (all legal) for the given number of render threads.
        With a block size of 0 the sequence only records order, threads and latencies: it renders
        silence. The rate bounds the latencies compensated (maxLatencyFor). */
    static std::unique_ptr<RenderSequence> build(const juce::ReferenceCountedArray<Node>& nodes,
                                                 const std::vector<Connection>& connections, int numThreads,
                                                 bool delayCompensation, int blockSize, double sampleRate);

    /** The most latency, in seconds, that delay compensation makes up for one plug-in or along one path. */
    static constexpr double maxLatencySeconds = 10.0;
    /** maxLatencySeconds in samples at the rate, and never more than 2^23 samples whatever the rate. */
    static int maxLatencyFor(double sampleRate) noexcept;

    std::vector<renderops::OpList> threadOps;
    int numAudioBuffers = 0;
    int numMidiBuffers = 0;
    int totalLatency = 0;
    std::map<juce::uint32, int> nodeLatencies;
    /** Render thread of every node. */
    std::map<juce::uint32, int> nodeThreads;
    int blockSize = 0;
    renderops::RenderBuffers buffers;
    /** The workers of this sequence's thread count; null with one render thread. */
    std::shared_ptr<JobThreads> workers;

    bool isRenderable() const noexcept { return blockSize > 0; }
};
