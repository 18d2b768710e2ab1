/*
 * Fills an engine's factory map with nine basic unit types, then hands the engine to the signal
 * unit library for more. Only creation functions are passed on; no module is built here.
 */
#include "ugen/engine/UnitGeneratorLibrary.h"

#include "ugen/arithmetic/BinaryArithmeticUnit.h"
#include "ugen/arithmetic/UG4Add.h"
#include "ugen/arithmetic/UGBounds.h"
#include "ugen/arithmetic/UGCopy.h"
#include "ugen/engine/SignalUnitLibrary.h"
#include "ugen/engine/UgEngineImpl.h"
#include "ugen/utility/UGBuffer.h"
#include "ugen/utility/UGChainState.h"

void registerUnitGeneratorLibrary(UgEngine::Impl& engine)
{
    engine.registerModuleType(UGCopy::typeId, &UGCopy::create);
    engine.registerModuleType(UGBuffer::typeId, &UGBuffer::create);
    engine.registerModuleType(UG2Multiply::typeId, &UG2Multiply::create);
    engine.registerModuleType(UG2Add::typeId, &UG2Add::create);
    engine.registerModuleType(UG4Add::typeId, &UG4Add::create);
    engine.registerModuleType(UG2Subtract::typeId, &UG2Subtract::create);
    engine.registerModuleType(UG2Divide::typeId, &UG2Divide::create);
    engine.registerModuleType(UGBounds::typeId, &UGBounds::create);
    engine.registerModuleType(UGChainState::typeId, &UGChainState::create);
    // Both libraries fill the same map, which holds one factory per type id, so their ids must not
    // overlap.
    registerSignalUnitLibrary(engine);
}
