/*
 * Registers module types with the engine, pairing each type number with the factory that creates
 * its unit, then lets the signal unit library add its own.
 */
#include "ugen/UnitGeneratorLibrary.h"

#include "ugen/SignalUnitLibrary.h"
#include "ugen/UG2Add.h"
#include "ugen/UG2Divide.h"
#include "ugen/UG2Multiply.h"
#include "ugen/UG2Subtract.h"
#include "ugen/UG4Add.h"
#include "ugen/UGBounds.h"
#include "ugen/UGBuffer.h"
#include "ugen/UGChainState.h"
#include "ugen/UGCopy.h"
#include "ugen/UgEngineImpl.h"

void registerUnitGeneratorLibrary(UgEngine::Impl& engine)
{
    // The number is what ties a type to its unit; 7, 11 and 13 match the types stated in those
    // units' headers.
    engine.registerModuleType(5, &UGCopy::create);
    engine.registerModuleType(6, &UGBuffer::create);
    engine.registerModuleType(7, &UG2Multiply::create);
    engine.registerModuleType(11, &UG2Add::create);
    engine.registerModuleType(12, &UG4Add::create);
    engine.registerModuleType(13, &UG2Subtract::create);
    engine.registerModuleType(14, &UG2Divide::create);
    engine.registerModuleType(26, &UGBounds::create);
    engine.registerModuleType(30, &UGChainState::create);
    registerSignalUnitLibrary(engine);
}
