#include "operators/PollKeyOperator.h"

#include "operators/KeyIdentity.h"
#include "operators/KeyStates.h"
#include "patch/Outlet.h"
#include "patch/Pins.h"
#include "values/AttrString.h"
#include "values/ObjectFactory.h"
#include "values/SyncNotifier.h"

namespace
{
constexpr int keyPaletteCategory = 16;
}

PollKeyOperator::PollKeyOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                 const CommonOpObjs& common, KeyStates& statesToUse)
    : Operator(id, serial, type, parent, common), states(statesToUse)
{
    setRuntimeFlags(showsDisplayText);
    setIconNumber(keyPaletteCategory);

    key = addPersistable("key", std::make_unique<AttrString>());
    key->addNotifier(std::make_unique<SyncNotifier>());
    key->addNotifier(std::make_unique<CallbackNotifier>(static_cast<CallbackNotifier::Listener*>(this)));

    getInlets()->addPin(0, "read", Pins::data, true);
    outlet = createOutlet(0);
    getOutlets()->addPin(0, {}, Pins::data, false);
}

PollKeyOperator::~PollKeyOperator()
{
    if (const auto watched = getKeyIdentity(); watched != 0)
        states.unregisterKey(watched);
}

juce::String PollKeyOperator::getDisplayText()
{
    return key->getValue();
}

bool PollKeyOperator::doReceive(int, const vm::Object*, dataflow::CallState& state)
{
    const auto watched = getKeyIdentity();
    if (watched == 0)
        return true;

    return outlet->send(getFactory()->makeBool(states.isDown(watched)), state);
}

void PollKeyOperator::attributeChanged(Attribute& changed)
{
    if (&changed != key)
        return;

    const auto newIdentity = keyIdentity::ofDescription(key->getValue());
    const auto oldIdentity = getKeyIdentity();
    if (newIdentity == oldIdentity)
        return;

    if (oldIdentity != 0)
        states.unregisterKey(oldIdentity);

    identity.store(newIdentity, std::memory_order_relaxed);

    if (newIdentity != 0)
        states.registerKey(newIdentity);
}
