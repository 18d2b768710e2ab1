// The frame tick of a real mixer page with 64 channel strips and the master
// panel: with nothing changed, and with every meter moving. Reported per
// tick: the heap requests the mixer page made (the editor's own listeners on
// the same tick, measured before the page exists, taken off) and the strip
// meters that changed what they show (each of them, and only they,
// repaints). Goal: under 2 ms per tick with nothing allocated.

#include "EditorRig.h"

#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/Track.h"
#include "hosting/mixer/nodes/DigitalLevelMeterNode.h"
#include "support/HeapCounter.h"
#include "ui/pages/mixer/BodyComp.h"
#include "ui/pages/mixer/ChannelStripComp.h"
#include "ui/pages/mixer/ChannelStripsComp.h"
#include "ui/pages/mixer/Meter.h"
#include "ui/pages/mixer/MixerFrame.h"
#include "ui/pages/mixer/MixerFrameContents.h"
#include "ui/pages/mixer/MixerFrameController.h"
#include "ui/window/PagesContainer.h"
#include "widgets/perframe/PerFrame.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int numTracks = 64;

struct StripsBench
{
    StripsBench()
    {
        // What the editor's other per-frame listeners (the transport's position text among them) ask
        // of the heap on a tick, before the page exists.
        for (int i = 0; i < 20; ++i)
        {
            HeapCounter counter;
            perFrame().callListeners();
            editorAllocations = counter.allocations();
        }
        frame = dynamic_cast<MixerFrame*>(rig.editor().getPages().getOrCreatePage(5));
        for (int t = 0; t < numTracks; ++t)
            frame->getController().addNewTrack();
        frame->setBounds(0, 0, 1600, 1000);
        auto& mixer = rig.editor().getMixer();
        auto& strips = dynamic_cast<ChannelStripsComp&>(frame->getContents().getBody().getStripsRow());
        for (int t = 0; t < numTracks; ++t)
        {
            auto* track = mixer.getTrack(t);
            if (auto* node = dynamic_cast<mixer::nodes::DigitalLevelMeterNode*>(track->getMeterNode()))
                cells.push_back({node->getPeak(false), node->getPeak(true)});
            auto* strip = strips.findStrip(track);
            meters.push_back(&strip->getLeftMeter());
            meters.push_back(&strip->getRightMeter());
        }
        if (auto* master = mixer.getMasterMeterNode())
            cells.push_back({master->getPeak(false), master->getPeak(true)});
        shown.resize(meters.size());
        rig.pump(20);
    }

    void feed(float level)
    {
        for (auto& pair : cells)
        {
            pair.first->store(level, std::memory_order_relaxed);
            pair.second->store(level * 0.9f, std::memory_order_relaxed);
        }
    }

    /** One tick; answers the heap requests it made and the strip meters that changed what they show. */
    std::pair<std::int64_t, int> tick()
    {
        for (size_t i = 0; i < meters.size(); ++i)
            shown[i] = meters[i]->getShownLevel();
        std::int64_t allocations = 0;
        {
            HeapCounter counter;
            perFrame().callListeners();
            allocations = counter.allocations() - editorAllocations;
        }
        int changed = 0;
        for (size_t i = 0; i < meters.size(); ++i)
            changed += meters[i]->getShownLevel() != shown[i] ? 1 : 0;
        return {allocations, changed};
    }

    PerFrame& perFrame() { return rig.editor().getPerFrame(); }

    editorrig::TempHome home;
    editorrig::EditorRig rig{juce::AudioProcessor::wrapperType_VST, &home};
    MixerFrame* frame = nullptr;
    std::int64_t editorAllocations = 0;
    std::vector<std::pair<std::atomic<float>*, std::atomic<float>*>> cells;
    std::vector<Meter*> meters;
    std::vector<float> shown;
};

void report(benchmark::State& state, std::int64_t allocations, std::int64_t changed)
{
    const auto ticks = static_cast<double>(state.iterations());
    state.counters["page allocs/tick"] = static_cast<double>(allocations) / ticks;
    state.counters["meters changed/tick"] = static_cast<double>(changed) / ticks;
}

void frameTickNothingChanged(benchmark::State& state)
{
    StripsBench bench;
    bench.feed(0.0f);
    for (int i = 0; i < 200; ++i) // the meters fall to rest
        bench.tick();
    std::int64_t allocations = 0, changed = 0;
    for (auto _ : state)
    {
        const auto [a, c] = bench.tick();
        allocations += a;
        changed += c;
    }
    report(state, allocations, changed);
}

void frameTickEveryMeterMoving(benchmark::State& state)
{
    StripsBench bench;
    std::int64_t allocations = 0, changed = 0;
    // Ticks here come microseconds apart, so the meters barely fall between them: a level that rises a
    // little at each tick moves every meter at every tick.
    float level = 0.05f;
    for (int i = 0; i < 50; ++i) // the meters' histories reach their steady size
    {
        bench.feed(level += 4e-6f);
        bench.tick();
    }
    for (auto _ : state)
    {
        bench.feed(level += 4e-6f);
        const auto [a, c] = bench.tick();
        allocations += a;
        changed += c;
    }
    report(state, allocations, changed);
}
} // namespace

BENCHMARK(frameTickNothingChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(frameTickEveryMeterMoving)->Unit(benchmark::kMicrosecond);
