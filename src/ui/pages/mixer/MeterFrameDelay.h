#pragma once

#include "hosting/graph/FilterGraph.h"
#include "widgets/perframe/PerFrame.h"

#include <atomic>
#include <utility>
#include <vector>

class Meter;

/**
    Aligns the track meters with the plug-in latencies: every meter is delayed
    by as many display frames (30 a second) as its node's path is faster than
    the slowest one, at most Meter::maxDelayFrames. The channel strips add and
    remove their meters under their level-meter node; the delays are computed
    again then, and on the next frame after the graph reported a new sample
    rate, a rebuild or a changed processor (those reports may come from other
    threads, so they only raise a flag). The sample rate is 44100 until the
    graph reports one. Message thread, but for the graph's reports.
*/
class MeterFrameDelay : private FilterGraph::Listener, private PerFrame::Listener
{
public:
    MeterFrameDelay(FilterGraph& graph, PerFrame& perFrame);
    ~MeterFrameDelay() override;

    void add(int nodeId, Meter& meter);
    /** Every entry of the node, keeping the order of the rest. */
    void remove(int nodeId);
    void recompute();

    int getNumEntries() const noexcept { return static_cast<int>(entries.size()); }
    double getSampleRate() const noexcept { return sampleRate.load(std::memory_order_relaxed); }

private:
    void processorChanged(FilterGraph&, juce::AudioProcessor*) override { stale.store(true); }
    void sampleRateChanged(FilterGraph&, double newSampleRate) override;
    void graphChanged(FilterGraph&) override { stale.store(true); }
    void nodeAdded(FilterGraph&, int) override { stale.store(true); }
    void nodeRemoving(FilterGraph&, int) override { stale.store(true); }
    void onFrame() override;

    FilterGraph& graph;
    PerFrame& perFrame;
    std::vector<std::pair<int, Meter*>> entries;
    std::atomic<double> sampleRate{44100.0};
    std::atomic<bool> stale{false};

    JUCE_DECLARE_NON_COPYABLE(MeterFrameDelay)
};
