#include "ugen/engine/Module.h"
#include "ugen/utility/UGDbgDump.h"
#include "ugen/engine/UgEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

// Cost per sample of each unit generator of the library at 44.1 kHz, rendered by the
// engine in chunks of 256. Signal inputs carry a block signal (a ramp); control inputs
// carry constants, as they usually do. "baseline" is the engine with the source alone.

namespace
{

/** A block signal: a slow ramp between -1 and 1. */
class Ramp : public Module
{
public:
    Ramp() { numOutputs = 1; }

    void declarePorts() override { outputs.bind(0, &out); }
    bool prepare() override { return true; }
    void render(int n) override
    {
        for (int i = 0; i < n; ++i)
        {
            *out++ = value;
            value = value > 1.0f ? -1.0f : value + 0.001f;
        }
    }
    void handleEvent(const UgEvent&) override {}

private:
    float* out = nullptr;
    float value = 0.0f;
};

/** One constant, written once per chunk. */
class Constant : public Module
{
public:
    Constant() { numOutputs = 1; }

    void declarePorts() override { outputs.bind(0, &out); }
    bool prepare() override
    {
        outputs.markConstant(0);
        return true;
    }
    void render(int) override { *out++ = value; }
    void handleEvent(const UgEvent& e) override { value = e.getFloat(); }

private:
    float* out = nullptr;
    float value = 0.0f;
};

constexpr int rampType = 960, constantType = 961;
constexpr int unitId = 100;

struct Input
{
    int input;
    bool ramp;
    float value;
};

struct Unit
{
    const char* name;
    int type;
    std::vector<Input> inputs;
    std::vector<UgEvent> events;
    int maxDelayMs = 0;
};

UgEvent event(int type, float value)
{
    return UgEvent::makeFloat(type, value).setInt(static_cast<int>(value));
}

const std::vector<Unit>& units()
{
    static const std::vector<Unit> list = {
        {"baseline", -1, {{0, true, 0}}, {}},
        {"UGDbgDump", 0, {{0, true, 0}}, {}},
        {"UGInertiaV", 1, {}, {event(13, 10000.0f), event(12, 1.0f)}},
        {"UGADSR", 2, {}, {event(8, 100000.0f), event(9, 100.0f), event(10, 0.5f), event(7, 1.0f)}},
        {"UGFadeIn", 3, {{0, true, 0}}, {event(8, 100000.0f), event(7, 1.0f)}},
        {"UGFadeOut", 4, {{0, true, 0}}, {event(7, 1.0f)}},
        {"UGSmoother", 8, {{0, true, 0}}, {}},
        {"UGNoise", 9, {}, {}},
        {"UGStatic", 10, {}, {event(12, 0.5f)}},
        {"UGLinearCrossfade", 15, {{0, true, 0}, {1, true, 0}, {2, false, 0.1f}}, {}},
        {"UGPhasorHz", 16, {{0, false, 440.0f}}, {}},
        {"UGPhasorTuned", 17, {{0, false, 0.1f}}, {}},
        {"UGPhasorTempo", 18, {}, {}},
        {"UGDelay", 19, {{0, true, 0}, {1, false, 0.0f}}, {event(12, 250.5f)}, 1000},
        {"EchoModule", 20, {{0, true, 0}, {2, false, 0.5f}}, {event(12, 250.5f)}, 1000},
        {"UGMixer (8 inputs)",
         21,
         {{0, true, 0},
          {1, true, 0},
          {2, true, 0},
          {3, true, 0},
          {4, true, 0},
          {5, true, 0},
          {6, true, 0},
          {7, true, 0}},
         {}},
        {"UGPan", 22, {{0, true, 0}, {1, false, 0.2f}}, {}},
        {"UGWrap", 23, {{0, true, 0}}, {event(12, 0.3f)}},
        {"UGDLFilter", 24, {{0, true, 0}, {1, false, 0.2f}, {2, false, 0.5f}}, {}},
        {"UGSampleAndHold", 25, {{0, true, 0}, {1, true, 0}}, {}},
        {"UGLFO (sine)", 27, {{0, true, 0}}, {event(29, 1.0f)}},
        {"UGWidenStereo", 28, {{0, true, 0}, {1, true, 0}, {2, false, 1.5f}}, {}},
        {"UGState", 29, {}, {}},
        {"UGCompare", 31, {{0, true, 0}}, {event(21, 2.0f)}},
        {"UGSelectIn", 32, {{0, true, 0}, {1, true, 0}, {2, true, 0}}, {}},
        {"UGLevelMeter", 33, {{0, true, 0}}, {}},
        {"UGGenFilter (low-pass)", 34, {{0, true, 0}, {1, false, 0.2f}}, {}},
        {"UGGenFilter (notch)", 34, {{0, true, 0}, {1, false, 0.2f}, {2, false, 0.7f}}, {event(15, 3.0f)}},
        {"UGSuperOsc (saw)", 35, {{0, false, 0.1f}}, {event(29, 0.0f)}},
        {"UGSuperOsc (sine)", 35, {{0, false, 0.1f}}, {event(29, 1.0f)}},
        {"UGSuperOsc (pulse)", 35, {{0, false, 0.1f}, {2, false, 0.3f}}, {event(29, 2.0f)}},
        {"UGSuperOsc (triangle)", 35, {{0, false, 0.1f}}, {event(29, 3.0f)}},
    };

    return list;
}

void unitCostPerSample(benchmark::State& state)
{
    const auto& unit = units()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(unit.name);

    char pattern[] = "/tmp/tav-bench-XXXXXX";
    const std::filesystem::path folder = mkdtemp(pattern);
    UGDbgDump::setDumpFolder(folder.string());

    {
        UgEngine engine;
        engine.registerModuleType(rampType, [] { return std::make_unique<Ramp>(); });
        engine.registerModuleType(constantType, [] { return std::make_unique<Constant>(); });
        int mapped = unitId;

        if (unit.type >= 0)
        {
            engine.createModule(unit.type, -1, unitId);

            if (unit.maxDelayMs > 0)
                engine.setModuleParameter(-1, unitId, {0, unit.maxDelayMs});
        }

        std::vector<UgEvent> setup;

        for (const auto& in : unit.inputs)
        {
            const int source = 10 + in.input;
            engine.createModule(in.ramp ? rampType : constantType, -1, source);
            setup.push_back(UgEvent::makeFloat(12, in.value).targetOutputChainModule(source));

            if (unit.type >= 0)
                engine.connect(-1, source, 0, -1, unitId, in.input);
            else
                mapped = source;
        }

        for (auto e : unit.events)
            setup.push_back(e.targetOutputChainModule(unitId));

        engine.setNumOutputs(1);
        engine.setOutputMapping(0, mapped, 0);
        engine.setOutputEnabled(0, true);
        engine.setSampleRate(44100.0f);
        engine.enable();

        std::vector<float> channel(256);
        float* outputs[1] = {channel.data()};
        const std::vector<UgEvent> none;
        engine.process(nullptr, outputs, 256, setup, false);

        for (auto _ : state)
        {
            engine.process(nullptr, outputs, 256, none, false);
            benchmark::DoNotOptimize(channel.data());
        }

        // Nanoseconds per sample: seconds per iteration over 256 samples.
        state.counters["ns_per_sample"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * 256.0 * 1.0e-9,
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    UGDbgDump::setDumpFolder({});
    std::filesystem::remove_all(folder);
}

BENCHMARK(unitCostPerSample)->DenseRange(0, 31)->Unit(benchmark::kMicrosecond);

} // namespace
