#include "ugen/arithmetic/BinaryArithmeticUnit.h"
#include "ugen/engine/Module.h"
#include "ugen/engine/UgEngine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

/** Writes a ramp, so that the chain has block signals to add. */
class RampSource : public Module
{
public:
    RampSource() { numOutputs = 1; }

    void declarePorts() override { outputs.bind(0, &out); }
    bool prepare() override { return true; }
    void render(int n) override
    {
        for (int i = 0; i < n; ++i)
            *out++ = static_cast<float>(i) * 0.001f;
    }
    void handleEvent(const UgEvent&) override {}

private:
    float* out = nullptr;
};

// 512 samples at 44.1 kHz leave 11.6 ms for the whole block.
constexpr double budgetMicroseconds = 512.0 / 44100.0 * 1.0e6;

/** Every distinct event time cuts a chunk: range(0) is how many distinct times the 1,000 events use. */
void engineBlockWith1000EventsAndAChainOf32Modules(benchmark::State& state)
{
    const auto distinctTimes = static_cast<int>(state.range(0));
    UgEngine engine;
    engine.registerModuleType(900, [] { return std::make_unique<RampSource>(); });
    engine.createModule(900, -1, 1);
    int previous = 1;

    for (int id = 10; id < 42; ++id)
    {
        engine.createModule(UG2Add::typeId, -1, id);
        engine.connect(-1, previous, 0, -1, id, 0);
        previous = id;
    }

    engine.setNumOutputs(1);
    engine.setOutputMapping(0, previous, 0);
    engine.setOutputEnabled(0, true);
    engine.setSampleRate(44100.0f);
    engine.enable();

    std::vector<float> channel(512);
    float* outputs[1] = {channel.data()};
    std::vector<UgEvent> events;

    for (int i = 0; i < 1000; ++i)
        events.push_back(UgEvent::makeFloat(UgEvent::setConstant, 0.001f * static_cast<float>(i))
                             .setTime((i % distinctTimes) * (512 / distinctTimes))
                             .targetOutputChainModule(10 + i % 32));

    for (auto _ : state)
    {
        engine.process(nullptr, outputs, 512, events, false);
        benchmark::DoNotOptimize(channel.data());
    }

    // Seconds per block as a share of the budget.
    state.counters["budget_percent"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * budgetMicroseconds * 1.0e-8,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(engineBlockWith1000EventsAndAChainOf32Modules)
    ->Arg(1)
    ->Arg(8)
    ->Arg(64)
    ->Arg(512)
    ->Unit(benchmark::kMicrosecond);

} // namespace
