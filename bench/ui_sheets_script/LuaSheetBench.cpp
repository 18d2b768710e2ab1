// The Lua module's sheet open while its script runs on another thread, as the
// audio thread runs it: each frame polls "Memory Used". Goal: a poll never
// waits for the running script; the worst frame stays in the microseconds.

#include "core/runtime/GraphOrder.h"
#include "foundation/queues/InnerEventQueue.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "lua/module/LuaOperators.h"
#include "lua/module/LuaScriptOperator.h"
#include "mappings/ControllerMapper.h"
#include "mappings/ControllerMappings.h"
#include "mappings/LocalMappings.h"
#include "mappings/base/SinkProviders.h"
#include "mappings/base/SourceProviders.h"
#include "patch/Patch.h"
#include "patch/dataflow/CallState.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/settings/RackSettings.h"
#include "timing/scales/Scales.h"
#include "ui/sheets/catalog/ModuleSheets.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/AttributeSubscriptions.h"
#include "widgets/perframe/PerFrame.h"
#include "widgets/properties/PropertiesDisplay.h"
#include "widgets/properties/TextProperty.h"

#include "support/OperatorEngine.h"
#include "ui/sheets/modules/ModuleSheetRig.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace
{
/** Ticks the module as the audio thread does, measuring its pool now and then, until stopped. */
void runScript(LuaScriptOperator& op, std::atomic<bool>& stop, std::atomic<std::int64_t>& ticks)
{
    // Relaxed order is enough for both atomics, as they carry only a flag and a count; the
    // caller's join() is what orders the operator's data between the threads.
    for (std::int64_t tick = 0; !stop.load(std::memory_order_relaxed); ++tick)
    {
        // Built anew for each tick with the default limits and the tick's number, so no call state
        // is carried from one tick to the next.
        dataflow::CallState state(dataflow::CallState::defaultDepthLimit,
                                  dataflow::CallState::defaultCallLimit, true, tick, 0);
        op.beginTick(true, tick);
        op.preTick();
        op.runTick(state);
        op.endTick(true, tick);
        // True at ticks 0, 64, 128 and so on, so the first measurement has been made before the
        // count below leaves 0.
        if (tick % 64 == 0)
            op.periodicMaintenance();
        // The number of finished ticks, not the index of the last one: it reads 1 after tick 0.
        ticks.store(tick + 1, std::memory_order_relaxed);
    }
}

void LuaSheetPolledWhileTheScriptRuns(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::OperatorEngine engine;
    std::mt19937 random{1};
    OperatorFactoryImpl factory(engine.services(random));
    lua::registerLuaOperators(factory);
    Patch patch{nullptr, nullptr};
    patch.setFactory(&factory);
    PerFrame frames;
    sheetrig::Editor editor{patch};
    // Set before the sheet is made with this editor, so that the sheet's polling is driven by the
    // callListeners() calls timed below.
    editor.perFrame = &frames;
    PropertiesDisplay display;
    display.setBounds(0, 0, 300, 1200);

    auto* op = dynamic_cast<LuaScriptOperator*>(patch.createAndActivateOperator(
        patch.nextFreeId(), patch.nextSerial(), LuaScriptOperator::typeId, 0, -1, 0, 0, nullptr));
    // Null both when no operator was made and when it has another type; op is dereferenced from
    // here on.
    if (op == nullptr)
    {
        state.SkipWithError("the Lua script module could not be made");
        return;
    }
    // The script keeps memory in use and makes garbage. With 1,999 entries the index is 1999 %
    // 2000 + 1 = 2000; with 2,000 it is 1, so the table stops growing there and later ticks
    // replace entry 1. The 200 short strings per tick are dropped at once.
    op->getScriptAttribute().setValue("local kept = {}\n"
                                      "function tav.module.tick()\n"
                                      "  kept[#kept % 2000 + 1] = {tostring(#kept), {1, 2, 3}}\n"
                                      "  for i = 1, 200 do local s = tostring(i) .. 'x' end\n"
                                      "end");
    op->initialiseRuntime();

    auto sheet = makeModuleProperties(*op, display, editor);
    sheet->showProperties();
    display.updateLayout();

    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> ticks{0};
    // std::thread copies its arguments, and atomics cannot be copied, hence std::ref. The operator
    // and both atomics must therefore outlive the thread.
    std::thread audio(runScript, std::ref(*op), std::ref(stop), std::ref(ticks));
    // Waits for 64 finished ticks, so that starting the thread and the first ticks are not part of
    // the measured frames.
    while (ticks.load() < 64)
        std::this_thread::yield();

    double worst = 0.0;
    // Frames longer than a script tick can take: only a preempted message thread makes one without waiting.
    int slowFrames = 0;
    const auto ticksBefore = ticks.load();
    for (auto _ : state)
    {
        // Each frame is timed by hand because the library reports averages, in which a single long
        // wait would vanish.
        const auto start = std::chrono::steady_clock::now();
        frames.callListeners();
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        worst = std::max(worst, took.count());
        slowFrames += took.count() > 50.0 ? 1 : 0;
    }
    const auto ticksDuring = ticks.load() - ticksBefore;

    // The thread is stopped and joined before anything it uses is taken down: it works on the
    // operator until its last tick ends, and destroying a std::thread that is still joinable
    // terminates the program.
    stop = true;
    audio.join();
    display.clear(PropertiesDisplay::PendingInput::drop);
    sheet.reset();
    op->cleanRunState();

    state.counters["worst_frame_us"] = worst;
    state.counters["frames_over_50us"] = slowFrames;
    // Shows that the script really ran during the polls; at 0 the two frame counters would say
    // nothing about waiting.
    state.counters["script_ticks_meanwhile"] = (double)ticksDuring;
}
} // namespace

BENCHMARK(LuaSheetPolledWhileTheScriptRuns)->Unit(benchmark::kMicrosecond);
