/*
 * Connects the type ids of the built-in operators to the functions that make them. The creators
 * share one signature, so the factory can store any of them under an id and call it later with the
 * id, serial, parent and services of the operator wanted. Those that need a real-time service test
 * for it at that call and return null without it. Operators that belong to a family are installed
 * by that family's own registration function.
 */
#include "operators/BuiltInOperators.h"

#include "operators/ErrorOperator.h"
#include "operators/KeyPressOperator.h"
#include "operators/MacroOperator.h"
#include "operators/MidiInputOperator.h"
#include "operators/MidiOutputOperator.h"
#include "operators/PollKeyOperator.h"
#include "operators/PrintOperator.h"
#include "operators/checks/CheckOperators.h"
#include "operators/collections/CollectionOperators.h"
#include "operators/flow/FlowOperators.h"
#include "operators/mapping/MappingOperators.h"
#include "operators/notes/NoteOperators.h"
#include "operators/notes/ScaleOperators.h"
#include "operators/panel/PanelOperators.h"
#include "operators/random/RandomOperators.h"
#include "operators/timing/DelayOperators.h"
#include "operators/timing/TransportOperators.h"
#include "operators/midi/MidiOperators.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "timing/midi/MidiDeviceAccess.h"

namespace operators
{
namespace
{

// The registry is tested at each creation, not at registration, so the outcome follows the
// services passed in with that call. The constructor takes the registry by dereferencing the
// pointer, so the test has to come first.
std::unique_ptr<Operator> createMidiInput(int id, int serial, TypeId type, Operator* parent,
                                          const CommonOpObjs& common, const OperatorServices& services)
{
    if (services.realTime.midiSources == nullptr)
        return nullptr;

    return std::make_unique<MidiInputOperator>(id, serial, type, parent, common,
                                               *services.realTime.midiSources, MidiDeviceAccess::getSystem());
}

// Mirrors the input creator, but depends on the sinks: a factory with sources and no sinks can
// make inputs and no outputs.
std::unique_ptr<Operator> createMidiOutput(int id, int serial, TypeId type, Operator* parent,
                                           const CommonOpObjs& common, const OperatorServices& services)
{
    if (services.realTime.midiSinks == nullptr)
        return nullptr;

    return std::make_unique<MidiOutputOperator>(id, serial, type, parent, common,
                                                *services.realTime.midiSinks, MidiDeviceAccess::getSystem());
}

// Serves two type ids and tells them apart by the type passed in: 303 gives the mode that prints
// only while debugging, and 10 the one that always prints. The debugger is handed over in both
// cases.
std::unique_ptr<Operator> createPrint(int id, int serial, TypeId type, Operator* parent,
                                      const CommonOpObjs& common, const OperatorServices& services)
{
    const auto mode = type == PrintOperator::debugPrintType ? PrintOperator::Mode::onlyWhileDebugging
                                                            : PrintOperator::Mode::always;
    return std::make_unique<PrintOperator>(id, serial, type, parent, common, mode, services.editor.debugger);
}

// Needs no service, so that parameter is unnamed; it stays in the signature because the factory
// calls all creators the same way.
std::unique_ptr<Operator> createMacro(int id, int serial, TypeId type, Operator* parent,
                                      const CommonOpObjs& common, const OperatorServices&)
{
    return std::make_unique<MacroOperator>(id, serial, type, parent, common);
}

std::unique_ptr<Operator> createError(int id, int serial, TypeId type, Operator* parent,
                                      const CommonOpObjs& common, const OperatorServices&)
{
    return std::make_unique<ErrorOperator>(id, serial, type, parent, common);
}

// Depends on the key press events alone; polling keys uses a separate service, so either operator
// can be available without the other.
std::unique_ptr<Operator> createKeyPress(int id, int serial, TypeId type, Operator* parent,
                                         const CommonOpObjs& common, const OperatorServices& services)
{
    if (services.realTime.keyPressEvents == nullptr)
        return nullptr;

    return std::make_unique<KeyPressOperator>(id, serial, type, parent, common,
                                              *services.realTime.keyPressEvents);
}

std::unique_ptr<Operator> createPollKey(int id, int serial, TypeId type, Operator* parent,
                                        const CommonOpObjs& common, const OperatorServices& services)
{
    // Tested before the dereference below, as with the other real-time services.
    if (services.realTime.keyStates == nullptr)
        return nullptr;

    return std::make_unique<PollKeyOperator>(id, serial, type, parent, common, *services.realTime.keyStates);
}

} // namespace

// Only stores creators under their ids; no operator is made here, so the services need not be
// present yet.
void registerBuiltInOperators(OperatorFactoryImpl& factory)
{
    factory.setCreator(MidiInputOperator::typeId, createMidiInput);
    factory.setCreator(MidiOutputOperator::typeId, createMidiOutput);
    // Both print ids share one creator, which picks the mode from the type it is given; a new
    // print variant would have to be handled there too.
    factory.setCreator(PrintOperator::printType, createPrint);
    factory.setCreator(PrintOperator::debugPrintType, createPrint);
    factory.setCreator(MacroOperator::typeId, createMacro);
    factory.setCreator(ErrorOperator::typeId, createError);
    factory.setCreator(KeyPressOperator::typeId, createKeyPress);
    factory.setCreator(PollKeyOperator::typeId, createPollKey);
    // Each call hands the same factory to one family, which adds its own creators.
    registerCollectionOperators(factory);
    registerFlowOperators(factory);
    registerCheckOperators(factory);
    registerMappingOperators(factory);
    registerNoteOperators(factory);
    registerScaleOperators(factory);
    registerDelayOperators(factory);
    registerTransportOperators(factory);
    registerRandomOperators(factory);
    registerMidiOperators(factory);
    registerPanelOperators(factory);
}

} // namespace operators
