/*
 * Tells the operator factory how to build each flow operator, by pairing type ids with creator
 * functions. The creators share one parameter list: create serves classes that need only the
 * common arguments, createOfKind adds a pin type fixed at compile time, and createPassThrough
 * picks its settings from the type id at run time. registerFlowOperators has to run before the
 * factory can build these types through them.
 */
#include "operators/flow/FlowOperators.h"

#include "operators/flow/MemoryOperators.h"
#include "operators/flow/PassThroughOperator.h"
#include "operators/flow/RoutingOperators.h"
#include "operators/flow/SendReceiveOperators.h"
#include "operators/flow/StateOperators.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/pins/Pins.h"

namespace operators
{
namespace
{

// The type id is handed on to the constructor, but the class itself is fixed by the template
// argument, so a wrong pairing below would build the wrong class under that id.
template <class Kind>
std::unique_ptr<Operator> create(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                                 const OperatorServices&)
{
    return std::make_unique<Kind>(id, serial, type, parent, common);
}

// The pin type is a template argument, so each instance keeps the parameter list of create and can
// be registered the same way, while one class serves data, MIDI and memory cables.
template <class Kind, int pinType>
std::unique_ptr<Operator> createOfKind(int id, int serial, TypeId type, Operator* parent,
                                       const CommonOpObjs& common, const OperatorServices&)
{
    return std::make_unique<Kind>(id, serial, type, parent, common, pinType);
}

std::unique_ptr<Operator> createPassThrough(int id, int serial, TypeId type, Operator* parent,
                                            const CommonOpObjs& common, const OperatorServices&)
{
    using Pin = PassThroughOperator::Pin;
    // What distinguishes one pass-through type from another; the rest of the construction is
    // identical.
    struct Shape
    {
        int pinType;
        Pin pins;
        int icon;
    };

    const auto shape = [type]() -> Shape
    {
        switch (type)
        {
        case types::dataOutlet:
            return {Pins::data, Pin::inletOnly, 6};
        case types::thruData:
            return {Pins::data, Pin::both, 9};
        case types::midiInlet:
            return {Pins::midi, Pin::outletOnly, 11};
        case types::midiOutlet:
            return {Pins::midi, Pin::inletOnly, 11};
        case types::thruMidi:
            return {Pins::midi, Pin::both, 11};
        case types::memoryInlet:
            return {Pins::memory, Pin::outletOnly, 5};
        case types::memoryOutlet:
            return {Pins::memory, Pin::inletOnly, 6};
        // Meant for types::thruMemory, the one id registered with this function that has no case
        // of its own. A new pass-through type needs its own case, or it would silently become a
        // memory one with both pins.
        default:
            return {Pins::memory, Pin::both, 7};
        }
    }();

    return std::make_unique<PassThroughOperator>(id, serial, type, parent, common, shape.pinType, shape.pins,
                                                 shape.icon);
}

} // namespace

void registerFlowOperators(OperatorFactoryImpl& factory)
{
    factory.setCreator(types::dataBranch, create<BranchOperator>);
    factory.setCreator(types::midiBranch, create<MidiBranchOperator>);
    factory.setCreator(types::dataSwitch1N, create<DataSwitch1NOperator>);
    factory.setCreator(types::dataSwitchN1, create<DataSwitchN1Operator>);
    factory.setCreator(types::midiSwitch1N, create<MidiSwitch1NOperator>);
    factory.setCreator(types::midiSwitchN1, create<MidiSwitchN1Operator>);
    factory.setCreator(types::dataOrder, createOfKind<OrderOperator, Pins::data>);
    factory.setCreator(types::midiOrder, createOfKind<OrderOperator, Pins::midi>);

    // This list and the switch in createPassThrough belong together: an id added here must be
    // handled there.
    for (TypeId type : {types::dataOutlet, types::thruData, types::midiInlet, types::midiOutlet, types::thruMidi,
                        types::memoryInlet, types::memoryOutlet, types::thruMemory})
        factory.setCreator(type, createPassThrough);

    factory.setCreator(types::latch, create<LatchOperator>);
    factory.setCreator(types::latchOnce, create<HoldLatchOperator>);
    factory.setCreator(types::hold, create<HoldOperator>);
    factory.setCreator(types::toggle, create<ToggleOperator>);
    factory.setCreator(types::memory, create<VariableOperator>);
    factory.setCreator(types::memoryStore, create<WriteVariableOperator>);
    factory.setCreator(types::memoryLoad, create<ReadVariableOperator>);

    factory.setCreator(types::sendData, createOfKind<SendOperator, Pins::data>);
    factory.setCreator(types::sendMidi, createOfKind<SendOperator, Pins::midi>);
    factory.setCreator(types::sendMemory, createOfKind<SendOperator, Pins::memory>);
    factory.setCreator(types::receiveData, createOfKind<ReceiveOperator, Pins::data>);
    factory.setCreator(types::receiveMidi, createOfKind<ReceiveOperator, Pins::midi>);
    factory.setCreator(types::receiveMemory, createOfKind<ReceiveOperator, Pins::memory>);
}

} // namespace operators
