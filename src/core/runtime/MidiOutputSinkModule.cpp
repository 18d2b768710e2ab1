/*
 * On each render, has the registered MIDI sinks flush with the engine's sample rate and the stored
 * latency, after an all-notes-off request while panic is set.
 */
#include "core/runtime/MidiOutputSinkModule.h"

#include "timing/midi/MidiSinkRegistry.h"
#include "ugen/engine/UgEngineImpl.h"

MidiOutputSinkModule::MidiOutputSinkModule()
{
    alwaysRender = true;
}

MidiOutputSinkModule::~MidiOutputSinkModule() = default;

void MidiOutputSinkModule::registerWith(UgEngine& engine)
{
    engine.registerModuleType(typeId, [] { return std::make_unique<MidiOutputSinkModule>(); });
}

MidiOutputSinkModule* MidiOutputSinkModule::find(const UgEngine& engine) noexcept
{
    return dynamic_cast<MidiOutputSinkModule*>(engine.findModule(chain, moduleId));
}

void MidiOutputSinkModule::render(int)
{
    if (sinks == nullptr)
        return;

    // Rendering does not clear the flag: the request repeats on every render until
    // setPanic(false).
    if (panic.load(std::memory_order_acquire))
        sinks->requestAllNotesOff();

    sinks->flushAll(engine->getSampleRate(), latency.load(std::memory_order_acquire));
}
