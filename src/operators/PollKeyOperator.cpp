/*
 * Answers each received value, whatever it is, with a boolean telling whether the chosen key is
 * down.
 */
#include "operators/PollKeyOperator.h"

#include "operators/KeyStates.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/heap/ObjectFactory.h"

PollKeyOperator::PollKeyOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                 const CommonOpObjs& common, KeyStates& statesToUse)
    : KeyOperator(id, serial, type, parent, common, statesToUse), states(statesToUse)
{
    getInlets()->addPin(0, "read", Pins::data, true);
}

bool PollKeyOperator::doReceive(int, const vm::Object*, dataflow::CallState& state)
{
    // Read once, so the test and the lookup use the same key even if it changes meanwhile; 0 means
    // no key.
    const auto watched = getKeyIdentity();
    if (watched == 0)
        return true;

    return getKeyOutlet().send(getFactory()->makeBool(states.isDown(watched)), state);
}
