/*
 * Polls the record of host parameter changes in each tick and sends the selected parameter's value
 * when it is marked as changed. The constructor requests ticks and creates the attribute and
 * outlet that onTick() uses without null checks.
 */
#include "operators/mapping/ParameterModule.h"

#include "core/parameters/HostParameterChanges.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"
#include "values/heap/ObjectFactory.h"

namespace operators
{

ParameterModule::ParameterModule(int id, int serial, TypeId type, Operator* parent,
                                 const CommonOpObjs& common, const HostParameterChanges* changesToUse)
    : Operator(id, serial, type, parent, common), changes(changesToUse)
{
    setIconNumber(16);
    setRuntimeFlags(wantsTick);
    getPropertiesSettings()->addDefaultOpenGroup("Parameters");
    // The bounds keep the number a valid index into the record: default 0, highest numParameters -
    // 1.
    parameter = addPersistable("parameter",
                               std::make_unique<CnAttrInt>(0, 0, HostParameterChanges::numParameters - 1));
    parameter->addNotifier(std::make_unique<SyncNotifier>());
    getOutlets()->addPin(0, {}, Pins::data, false);
    outlet = createOutlet(0);
}

void ParameterModule::onTick(dataflow::CallState& state)
{
    if (changes == nullptr)
        return;

    // Read anew in each tick, so a changed selection takes effect at the next one.
    const int index = parameter->getValue();
    if (changes->isChanged(index))
        outlet->sendFloat(changes->getValue(index), state);
}

} // namespace operators
