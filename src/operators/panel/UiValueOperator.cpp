/*
 * Holds the shared send timing of panel values: ticks send signalled changes and resets send the
 * setup value, both refreshing through updateValue() first.
 */
#include "operators/panel/UiValueOperator.h"

#include "values/attributes/PodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"

UiValueOperator::UiValueOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                 const CommonOpObjs& common, bool setupEventByDefault)
    : UiOperator(id, serial, type, parent, common)
{
    setupEvent = addPersistable("setupEvent", std::make_unique<AttrBool>(setupEventByDefault));
    setupEvent->addNotifier(std::make_unique<SyncNotifier>());
    setRuntimeFlags(getRuntimeFlags() | wantsTick | wantsReset);
}

void UiValueOperator::onTick(dataflow::CallState& state)
{
    updateValue();
    // The flag is taken before sendsOnChange() is asked, so a refused change is dropped, not kept
    // for a later tick.
    if (pendingChange.testAndClear() && sendsOnChange())
        sendValue(SendReason::change, state);
}

void UiValueOperator::onReset(dataflow::CallState& state)
{
    if (!setupEvent->getValue())
        return;

    updateValue();
    // Cleared before sending, so the next tick doesn't repeat the value.
    pendingChange.clear();
    sendValue(SendReason::setup, state);
}

bool UiValueOperator::sendValue(SendReason, dataflow::CallState&)
{
    return true;
}
