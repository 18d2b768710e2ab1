/*
 * Measures what scripts cost, from whole audio blocks down to a single callback. The first group
 * builds a plug-in core with a script module in its patch and times processBlock. The others drive
 * a TavLuaEngine directly, with a stub in place of the module: an empty tick, a conversion of
 * values in both directions, ticks that have to be stopped, and a comparison of nested arrays. An
 * engine is given its environment, and a printer where one is used, before load(); callTick()
 * comes after that. Heap use is reported beside the times where it matters.
 */
#include "foundation/memory/MemoryPool.h"
#include "lua/engine/PrinterStack.h"
#include "lua/module/LuaScriptOperator.h"
#include "lua/module/TavLuaEngine.h"
#include "lua/values/ScriptValues.h"
#include "operators/MidiOutputOperator.h"
#include "patch/Patch.h"
#include "patch/cables/CableId.h"
#include "root/PluginProcess.h"
#include "support/HeapCounter.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/MidiDeviceAttribute.h"
#include "values/heap/ElementListObj.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectBuilder.h"
#include "values/heap/ObjectFactory.h"
#include "values/pins/PinsConfig.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 44100.0;

// The wrapper type has to be set before the plug-in is created, because the AudioProcessor
// constructor picks it up. It is put back afterwards so that processors made later are not marked
// as VST. The caller owns the core.
std::unique_ptr<PluginProcess> makeCore()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_VST);
    std::unique_ptr<PluginProcess> core(static_cast<PluginProcess*>(createPluginFilter()));
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    return core;
}

/**
    A core whose patch holds one "Lua script" module running the script; with
    `toHost`, its MIDI outlet feeds a MIDI output on "Host".
*/
void processBlocksRunning(benchmark::State& state, const char* script, bool toHost)
{
    // Declared before the core, so that JUCE is shut down only after the core is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    auto core = makeCore();
    auto& patch = core->getDocumentParts().getPatch();
    // The cast yields null both when no operator was made and when it has another type, so the one
    // check below covers both.
    auto* module = dynamic_cast<LuaScriptOperator*>(patch.createAndActivateOperator(
        patch.nextFreeId(), patch.nextSerial(), LuaScriptOperator::typeId, 0, -1, 0, 0, nullptr));

    if (module == nullptr)
    {
        state.SkipWithError("the Lua script module could not be made");
        return;
    }

    if (toHost)
    {
        module->getOutletsConfig().resize(1);
        module->getOutletsConfig().setPinType(0, 1, false);
        auto* output = dynamic_cast<MidiOutputOperator*>(patch.createAndActivateOperator(
            patch.nextFreeId(), patch.nextSerial(), MidiOutputOperator::typeId, 0, -1, 0, 0, nullptr));
        output->getDeviceAttribute().setValue("Host");
        patch.addCable(patch::CableId(module->getId(), 0, output->getId(), 0, 1));
    }

    // The script goes in after the module and its cable. The snapshot is then rebuilt from the
    // finished patch, before playback is prepared and the first block runs.
    module->getScriptAttribute().setValue(script);
    core->getDocumentParts().rebuildRuntimeSnapshot();
    core->prepareToPlay(sampleRate, blockSize);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    // Reserves 65,536 bytes up front, so that adding events to this buffer does not show up among
    // the counted allocations.
    midi.ensureSize(1 << 16);

    std::int64_t allocations = 0, locks = 0, returned = 0;
    for (auto _ : state)
    {
        // The block returns its events in the same buffer. Left there, they would go in as input
        // to the next block and be counted twice.
        midi.clear();
        // A new counter per block, created after the clear, so its figures cover processBlock and
        // not the handling of the buffer.
        HeapCounter counter;
        core->processBlock(buffer, midi);
        allocations += counter.allocations();
        locks += counter.locks();
        returned += midi.getNumEvents();
    }

    // Allocations and locks are totals over the whole run, while events are divided by the number
    // of blocks. A single allocation therefore stays visible and is not averaged to nearly zero.
    state.counters["allocations"] = (double)allocations;
    state.counters["locks"] = (double)locks;
    state.counters["events_per_block"] = state.iterations() > 0 ? (double)returned / state.iterations() : 0.0;
    // Reports 1 if the script failed, in which case the time is not that of the intended tick.
    state.counters["error"] = module->hasError() ? 1 : 0;
    core->releaseResources();
}

void processBlockWithAnEmptyLuaTick(benchmark::State& state)
{
    processBlocksRunning(state, "function tav.module.tick() end", false);
}
BENCHMARK(processBlockWithAnEmptyLuaTick)->Unit(benchmark::kMicrosecond);

void processBlockWithALuaTickSendingANoteOn(benchmark::State& state)
{
    // The note is made once, when the script loads, so a tick measures sending and not making it.
    // Lua counts outlets from 1: outlets[1] is pin 0 of the cable.
    processBlocksRunning(state,
                         "local n = tav.noteon.new(60, 100, 1)\n"
                         "function tav.module.tick() tav.module.outlets[1]:send(n) end",
                         true);
}
BENCHMARK(processBlockWithALuaTickSendingANoteOn)->Unit(benchmark::kMicrosecond);

/** Only the environment calls: a module with one data outlet that nobody hears. */
struct QuietModule : lua::TavLuaEngine::Environment
{
    juce::String getModuleName() override { return "lua"; }
    int getNumInlets() override { return 0; }
    juce::String getInletName(int) override { return {}; }
    int getInletType(int) override { return 0; }
    bool isInletActive(int) override { return false; }
    // Pushes nil, so that the caller finds one value on the stack even though there is no default.
    void getDefault(lua_State* L, int) override { lua_pushnil(L); }
    int getNumOutlets() override { return 1; }
    juce::String getOutletName(int) override { return {}; }
    int getOutletType(int) override { return 0; }
    bool isOutletConnected(int) override { return false; }
    void send(int, lua_State*, int) override {}
};

/** One empty tick callback, as the module makes it: allowance armed, callback looked up and called. */
void emptyTickCallback(benchmark::State& state)
{
    // Declared before the engine, which is given a pointer to it, so that it is destroyed later
    // than the engine.
    QuietModule module;
    lua::TavLuaEngine engine("function tav.module.tick() end", 1 << 20, 0, 0);
    engine.setEnvironment(&module);
    engine.load();

    std::int64_t allocations = 0;
    for (auto _ : state)
    {
        // The counter is made inside the timed loop, so its own small cost is part of the measured
        // nanoseconds.
        HeapCounter counter;
        benchmark::DoNotOptimize(engine.callTick());
        allocations += counter.allocations();
    }

    state.counters["allocations"] = (double)allocations;
}
BENCHMARK(emptyTickCallback)->Unit(benchmark::kNanosecond);

/** A 1,000-element array from the value heap into a script and back. */
void arrayConversionBothWays(benchmark::State& state)
{
    rt::MemoryPool pool(16 << 20);
    vm::Heap heap(pool);
    vm::ObjectFactory factory(heap);
    QuietModule module;
    lua::TavLuaEngine engine("", 4 << 20, 0, 0);
    engine.setEnvironment(&module);
    engine.load();
    auto* L = engine.getState();

    auto* array = factory.makeArray(1000);
    for (int i = 0; i < 1000; ++i)
        array->set(i, factory.makeInt(i * 1000));
    // The loop collects the heap in every round. The pin keeps this array through that, as
    // otherwise only a C++ pointer refers to it.
    factory.pin(array);

    for (auto _ : state)
    {
        // The pushed value is on top of the stack, which is why it is read back at -1. The pop
        // then evens out the stack, which would otherwise grow by one entry per round.
        lua::pushObject(L, array);
        vm::ObjectBuilder builder(factory, pool);
        benchmark::DoNotOptimize(lua::toObject(L, -1, builder));
        lua_pop(L, 1);
        // Clears up the copies of this round on both sides without counting the time. Otherwise
        // garbage would build up and its collection would fall into some later, timed round.
        state.PauseTiming();
        heap.collect();
        lua_gc(L, LUA_GCCOLLECT, 0);
        state.ResumeTiming();
    }

    factory.unpin(array);
}
BENCHMARK(arrayConversionBothWays)->Unit(benchmark::kMicrosecond);

/** The wall time from calling a runaway tick to its stop. */
void stoppingARunawayTick(benchmark::State& state, const char* body)
{
    QuietModule module;
    lua::PrinterStack printers;
    // The body is wrapped into the callback: "while true do end" becomes "function
    // tav.module.tick() while true do end end".
    lua::TavLuaEngine engine(juce::String("function tav.module.tick() ") + body + " end", 32 << 20, 0, 0);
    engine.setEnvironment(&module);
    engine.setPrinter(&printers);
    engine.load();

    double longest = 0.0;
    for (auto _ : state)
    {
        // Timed by hand as well, because the benchmark reports an average and a single late stop
        // would be lost in it.
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(engine.callTick());
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        longest = std::max(longest, took.count());
    }

    state.counters["longest_ms"] = longest;
}
// Runs nothing but Lua instructions, with no library call and no memory growth.
BENCHMARK_CAPTURE(stoppingARunawayTick, plainLoop, "while true do end")->Unit(benchmark::kMillisecond);
// Adds an element per round, so memory grows along with the instruction count.
BENCHMARK_CAPTURE(stoppingARunawayTick, tableGrowth, "local t = {} while true do t[#t + 1] = 1 end")
    ->Unit(benchmark::kMillisecond);
// A single library call that asks for a string of a billion bytes.
BENCHMARK_CAPTURE(stoppingARunawayTick, stringRep, "local s = string.rep('x', 1e9)")
    ->Unit(benchmark::kMillisecond);
// There is no "b" in the subject, so the six lazy repeats are tried in one combination after
// another, all within one call of string.find.
BENCHMARK_CAPTURE(stoppingARunawayTick, backtrackingPattern,
                  "string.find(string.rep('a', 100000), '.-.-.-.-.-.-b')")
    ->Unit(benchmark::kMillisecond);
// Work inside one library call, and calls too short for the instruction count: the deadline's cases.
BENCHMARK_CAPTURE(stoppingARunawayTick, emptyRepetition, "while true do string.rep('', math.maxinteger) end")
    ->Unit(benchmark::kMillisecond);
// One call that would move 2^40 elements, about 1.1 million million, without returning to the
// script in between.
BENCHMARK_CAPTURE(stoppingARunawayTick, hugeMove, "table.move({}, 1, 2^40, 2)")
    ->Unit(benchmark::kMillisecond);
// The script catches its own errors, so an error raised inside pcall does not end the loop.
BENCHMARK_CAPTURE(stoppingARunawayTick, caughtErrors, "while true do pcall(error, 'x') end")
    ->Unit(benchmark::kMillisecond);
// Comes to an end by itself after 8 million empty rounds, unlike the "while true" cases.
BENCHMARK_CAPTURE(stoppingARunawayTick, loopInsideTheAllowance, "for i = 1, 8e6 do end")
    ->Unit(benchmark::kMillisecond);

/** One comparison of two script arrays built alike from shared halves, 40 levels deep. */
void comparingSharedHalves(benchmark::State& state)
{
    QuietModule module;
    lua::PrinterStack printers;
    // A level holds the one below it twice, so 40 levels need few arrays, yet a walk along every
    // path would reach 2^40 ends. The halves are built twice so that x and y are different
    // objects, and at load, so that the tick does nothing but compare.
    lua::TavLuaEngine engine("function halves() local a = tav.array.new(1)\n"
                             "  for i = 1, 40 do a = tav.array.new(a, a) end return a end\n"
                             "x, y = halves(), halves()\n"
                             "function tav.module.tick() local same = x == y end",
                             1 << 20, 0, 0);
    engine.setEnvironment(&module);
    engine.setPrinter(&printers);
    engine.load();

    for (auto _ : state)
        benchmark::DoNotOptimize(engine.callTick());
}
BENCHMARK(comparingSharedHalves)->Unit(benchmark::kMicrosecond);

} // namespace
