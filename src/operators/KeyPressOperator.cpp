#include "operators/KeyPressOperator.h"

#include "operators/KeyIdentity.h"
#include "operators/KeyPressEvents.h"
#include "patch/Outlet.h"
#include "patch/Pins.h"
#include "values/AttrString.h"
#include "values/ObjectFactory.h"
#include "values/SyncNotifier.h"

namespace
{
constexpr int keyPaletteCategory = 16;
}

KeyPressOperator::KeyPressOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                   const CommonOpObjs& common, KeyPressEvents& eventsToUse)
    : Operator(id, serial, type, parent, common), events(eventsToUse)
{
    setRuntimeFlags(wantsTick | showsDisplayText);
    setIconNumber(keyPaletteCategory);

    key = addPersistable("key", std::make_unique<AttrString>());
    key->addNotifier(std::make_unique<SyncNotifier>());
    key->addNotifier(std::make_unique<CallbackNotifier>(static_cast<CallbackNotifier::Listener*>(this)));

    outlet = createOutlet(0);
    getOutlets()->addPin(0, {}, Pins::data, false);
}

KeyPressOperator::~KeyPressOperator()
{
    if (const auto watched = getKeyIdentity(); watched != 0)
        events.unregisterKey(watched);
}

juce::String KeyPressOperator::getDisplayText()
{
    return key->getValue();
}

void KeyPressOperator::onTick(dataflow::CallState& state)
{
    const auto watched = getKeyIdentity();
    if (watched != 0 && events.wasPressed(watched))
        outlet->send(getFactory()->makeSignal(), state);
}

void KeyPressOperator::attributeChanged(Attribute& changed)
{
    if (&changed != key)
        return;

    const auto newIdentity = keyIdentity::ofDescription(key->getValue());
    const auto oldIdentity = getKeyIdentity();
    if (newIdentity == oldIdentity)
        return;

    if (oldIdentity != 0)
        events.unregisterKey(oldIdentity);

    identity.store(newIdentity, std::memory_order_relaxed);

    if (newIdentity != 0)
        events.registerKey(newIdentity);
}
