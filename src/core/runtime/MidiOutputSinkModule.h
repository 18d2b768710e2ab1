#pragma once

#include "ugen/engine/Module.h"

#include <atomic>

class MidiSinkRegistry;
class UgEngine;

/**
    Makes every registered MIDI sink deliver what the patch sent to it: the
    engine module of type 53458 in the output chain (-1) with id 4, rendered
    after the input chain (where the patch ticks) in every chunk.

    Wiring (the core runtime's connectEngine): registerWith(engine),
    engine.createModule(typeId, chain, moduleId), find(engine), then
    setSinkRegistry() with the core's MIDI sink registry. The core's pre-slice
    work writes the plug-in graph's latency and the slice's panic flag.
*/
class MidiOutputSinkModule : public Module
{
public:
    static constexpr int typeId = 53458;
    static constexpr int chain = UgEvent::outputChain;
    static constexpr int moduleId = 4;

    MidiOutputSinkModule();
    ~MidiOutputSinkModule() override;

    /** Setup thread: registers the type with its factory (a second registration changes nothing). */
    static void registerWith(UgEngine& engine);
    /** The module at (chain -1, id 4), or null. */
    static MidiOutputSinkModule* find(const UgEngine& engine) noexcept;

    /** Setup thread, before the engine runs; not owned. Without a registry nothing is flushed. */
    void setSinkRegistry(MidiSinkRegistry* registry) noexcept { sinks = registry; }

    /** Any thread: the delay, in samples, that the sinks add for the plug-in graph's latency. */
    void setLatency(int samples) noexcept { latency.store(samples, std::memory_order_release); }
    int getLatency() const noexcept { return latency.load(std::memory_order_acquire); }

    /** Any thread: while set, every render first has every sink end all its notes. */
    void setPanic(bool shouldPanic) noexcept { panic.store(shouldPanic, std::memory_order_release); }
    bool isPanicking() const noexcept { return panic.load(std::memory_order_acquire); }

    void declarePorts() override {}
    bool prepare() override { return true; }
    /** Audio thread: flushes every sink at the engine's sample rate with the latency as delay. */
    void render(int numSamples) override;
    void handleEvent(const UgEvent&) override {}

private:
    MidiSinkRegistry* sinks = nullptr;
    std::atomic<int> latency{0};
    std::atomic<bool> panic{false};
};
