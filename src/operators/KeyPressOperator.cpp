/*
 * Sends one signal in a tick whose drained presses include the watched key, however often that key
 * was pressed.
 */
#include "operators/KeyPressOperator.h"

#include "operators/KeyPressEvents.h"
#include "patch/cables/Outlet.h"
#include "values/heap/ObjectFactory.h"

// The same object serves as the base's watch list and as the source asked in onTick(), because it
// posts only the identities registered with it.
KeyPressOperator::KeyPressOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                   const CommonOpObjs& common, KeyPressEvents& eventsToUse)
    : KeyOperator(id, serial, type, parent, common, eventsToUse), events(eventsToUse)
{
    setRuntimeFlags(wantsTick | showsDisplayText);
}

void KeyPressOperator::onTick(dataflow::CallState& state)
{
    const auto watched = getKeyIdentity();
    if (watched != 0 && events.wasPressed(watched))
        getKeyOutlet().send(getFactory()->makeSignal(), state);
}
