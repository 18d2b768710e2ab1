#pragma once

#include "ugen/engine/UgEngine.h"

/**
    Registers the library's signal unit generators (envelopes, comparison,
    debug dump, delays, filters, fades, LFO, mixer, phasors, oscillator, noise
    and the small routing and measuring units) under their type ids. Called by
    registerUnitGeneratorLibrary; setup only.
*/
void registerSignalUnitLibrary(UgEngine::Impl& engine);
