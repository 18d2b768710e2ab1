#include "operators/BuiltInOperators.h"

#include "operators/ErrorOperator.h"
#include "operators/KeyPressOperator.h"
#include "operators/MacroOperator.h"
#include "operators/MidiInputOperator.h"
#include "operators/MidiOutputOperator.h"
#include "operators/PollKeyOperator.h"
#include "operators/PrintOperator.h"
#include "patch/OperatorFactoryImpl.h"
#include "timing/midi/MidiDeviceAccess.h"

namespace operators
{
namespace
{

std::unique_ptr<Operator> createMidiInput(int id, int serial, TypeId type, Operator* parent,
                                          const CommonOpObjs& common, const OperatorServices& services)
{
    if (services.midiSources == nullptr)
        return nullptr;

    return std::make_unique<MidiInputOperator>(id, serial, type, parent, common, *services.midiSources,
                                               MidiDeviceAccess::getSystem());
}

std::unique_ptr<Operator> createMidiOutput(int id, int serial, TypeId type, Operator* parent,
                                           const CommonOpObjs& common, const OperatorServices& services)
{
    if (services.midiSinks == nullptr)
        return nullptr;

    return std::make_unique<MidiOutputOperator>(id, serial, type, parent, common, *services.midiSinks,
                                                MidiDeviceAccess::getSystem());
}

std::unique_ptr<Operator> createPrint(int id, int serial, TypeId type, Operator* parent,
                                      const CommonOpObjs& common, const OperatorServices& services)
{
    const auto mode = type == PrintOperator::debugPrintType ? PrintOperator::Mode::onlyWhileDebugging
                                                            : PrintOperator::Mode::always;
    return std::make_unique<PrintOperator>(id, serial, type, parent, common, mode, services.debugger);
}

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

std::unique_ptr<Operator> createKeyPress(int id, int serial, TypeId type, Operator* parent,
                                         const CommonOpObjs& common, const OperatorServices& services)
{
    if (services.keyPressEvents == nullptr)
        return nullptr;

    return std::make_unique<KeyPressOperator>(id, serial, type, parent, common, *services.keyPressEvents);
}

std::unique_ptr<Operator> createPollKey(int id, int serial, TypeId type, Operator* parent,
                                        const CommonOpObjs& common, const OperatorServices& services)
{
    if (services.keyStates == nullptr)
        return nullptr;

    return std::make_unique<PollKeyOperator>(id, serial, type, parent, common, *services.keyStates);
}

} // namespace

void registerBuiltInOperators(OperatorFactoryImpl& factory)
{
    factory.setCreator(MidiInputOperator::typeId, createMidiInput);
    factory.setCreator(MidiOutputOperator::typeId, createMidiOutput);
    factory.setCreator(PrintOperator::printType, createPrint);
    factory.setCreator(PrintOperator::debugPrintType, createPrint);
    factory.setCreator(MacroOperator::typeId, createMacro);
    factory.setCreator(ErrorOperator::typeId, createError);
    factory.setCreator(KeyPressOperator::typeId, createKeyPress);
    factory.setCreator(PollKeyOperator::typeId, createPollKey);
}

} // namespace operators
