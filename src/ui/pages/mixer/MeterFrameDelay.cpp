/*
 * Turns path latencies into whole frames of meter delay. Adding or removing a meter recomputes at
 * once, while the graph's reports only raise a flag that the next frame takes down.
 */
#include "ui/pages/mixer/MeterFrameDelay.h"

#include "ui/pages/mixer/Meter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double framesPerSecond = 30.0;
}

MeterFrameDelay::MeterFrameDelay(FilterGraph& g, PerFrame& frames) : graph(g), perFrame(frames)
{
    graph.addListener(this);
    perFrame.addListener(this);
}

MeterFrameDelay::~MeterFrameDelay()
{
    perFrame.removeListener(this);
    graph.removeListener(this);
}

void MeterFrameDelay::add(int nodeId, Meter& meter)
{
    entries.emplace_back(nodeId, &meter);
    recompute();
}

void MeterFrameDelay::remove(int nodeId)
{
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [nodeId](const auto& e) { return e.first == nodeId; }),
        entries.end());
    recompute();
}

void MeterFrameDelay::sampleRateChanged(FilterGraph&, double newSampleRate)
{
    // A rate of 0 or less is dropped because recompute divides by it. The rate is stored before
    // the flag is raised, so the recompute that sees the flag sees the rate too.
    if (newSampleRate > 0.0)
        sampleRate.store(newSampleRate, std::memory_order_relaxed);
    stale.store(true);
}

void MeterFrameDelay::onFrame()
{
    // Lowered before the work, so a report arriving during recompute raises it again for the next
    // frame.
    if (stale.exchange(false))
        recompute();
}

void MeterFrameDelay::recompute()
{
    if (entries.empty())
        return;
    int slowest = 0;
    for (const auto& [nodeId, meter] : entries)
        slowest = std::max(slowest, graph.getEndToEndLatency(nodeId));
    const double rate = getSampleRate();
    for (const auto& [nodeId, meter] : entries)
    {
        // A latency a plug-in reports may be absurd; the meter limits what it keeps.
        // Taken apart in double: a latency reported below 0 must not overflow the difference.
        const double frames =
            std::ceil((double(slowest) - double(graph.getEndToEndLatency(nodeId))) / rate * framesPerSecond);
        // At 44100 Hz, 4096 samples behind the slowest is 2.79 frames, rounded up to 3. The limit
        // comes before the cast, as a huge double does not fit an int.
        meter->setDelayFrames(static_cast<int>(std::min(frames, double(Meter::maxDelayFrames))));
    }
}
