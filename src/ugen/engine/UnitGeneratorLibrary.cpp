#include "ugen/engine/UnitGeneratorLibrary.h"

#include "ugen/engine/SignalUnitLibrary.h"
#include "ugen/arithmetic/UG2Add.h"
#include "ugen/arithmetic/UG2Divide.h"
#include "ugen/arithmetic/UG2Multiply.h"
#include "ugen/arithmetic/UG2Subtract.h"
#include "ugen/arithmetic/UG4Add.h"
#include "ugen/arithmetic/UGBounds.h"
#include "ugen/utility/UGBuffer.h"
#include "ugen/utility/UGChainState.h"
#include "ugen/arithmetic/UGCopy.h"
#include "ugen/engine/UgEngineImpl.h"

void registerUnitGeneratorLibrary(UgEngine::Impl& engine)
{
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
