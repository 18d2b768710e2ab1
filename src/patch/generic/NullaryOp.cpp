#include "patch/generic/NullaryOp.h"

#include "patch/dataflow/CallState.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/attributes/AttributeWriter.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"

namespace module
{

NullaryOp::NullaryOp(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
                     const NullaryDescriptor& descriptorToUse)
    : Operator(id, serial, type, parent, common), descriptor(descriptorToUse)
{
    setRuntimeFlags(wantsTick | wantsReset);
    setModuleStyle(2);
    setIconNumber(0);
    getPropertiesSettings()->addDefaultOpenGroup("Events");

    getInlets()->addPin(0, "call", 0, true);
    getOutlets()->addPin(0, descriptor.outletName(), 0, false);
    outlet = createOutlet(0);
    setupEvent = addPersistable("setupEvent", std::make_unique<AttrBool>(true));
    // The sheet's check box watches it, and follows undo and redo through it.
    setupEvent->addNotifier(std::make_unique<SyncNotifier>());
}

bool NullaryOp::sendValue(dataflow::CallState& state)
{
    const auto* value = descriptor.operation(*getFactory());
    return value != nullptr && outlet->send(value, state);
}

bool NullaryOp::doReceive(int, const vm::Object*, dataflow::CallState& state)
{
    return sendValue(state);
}

void NullaryOp::onReset(dataflow::CallState& state)
{
    // Once per run, and only as the constant's first word: a value that came
    // to "call" earlier in the run has already sent it.
    if (setupEvent->getValue() && isAnyOutletConnected() && !isActive())
        sendValue(state);
}

void NullaryOp::onTick(dataflow::CallState& state)
{
    if (sendPending.exchange(0, std::memory_order_seq_cst) != 0)
        sendValue(state);
}

} // namespace module
