/*
 * Keeps the watch list in step with the "key" text. An edit arrives in attributeChanged(), which
 * turns the text into an identity, swaps the registration and stores the identity for the audio
 * thread to read. The stored identity also records what is registered, so the destructor knows
 * what to give back.
 */
#include "operators/KeyOperator.h"

#include "operators/KeyIdentity.h"
#include "operators/KeyWatchList.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"

namespace
{
constexpr int keyPaletteCategory = 16;
}

KeyOperator::KeyOperator(int id, int serial, operators::TypeId type, Operator* parent,
                         const CommonOpObjs& common, KeyWatchList& watchListToUse)
    : Operator(id, serial, type, parent, common), watchList(watchListToUse)
{
    setRuntimeFlags(showsDisplayText);
    setIconNumber(keyPaletteCategory);
    getPropertiesSettings()->addDefaultOpenGroup("Parameters");

    key = addPersistable("key", std::make_unique<AttrString>());
    key->addNotifier(std::make_unique<SyncNotifier>());
    key->addNotifier(std::make_unique<CallbackNotifier>(static_cast<CallbackNotifier::Listener*>(this)));

    outlet = createOutlet(0);
    getOutlets()->addPin(0, {}, Pins::data, false);
}

KeyOperator::~KeyOperator()
{
    if (const auto watched = getKeyIdentity(); watched != 0)
        watchList.unregisterKey(watched);
}

juce::String KeyOperator::getDisplayText()
{
    return key->getValue();
}

void KeyOperator::attributeChanged(Attribute& changed)
{
    if (&changed != key)
        return;

    // Two texts that describe one key give the same identity, so such a rewording leaves the
    // registration alone. Clearing the text gives 0: the old key is unregistered and nothing is
    // registered in its place.
    const auto newIdentity = keyIdentity::ofDescription(key->getValue());
    const auto oldIdentity = getKeyIdentity();
    if (newIdentity == oldIdentity)
        return;

    if (oldIdentity != 0)
        watchList.unregisterKey(oldIdentity);

    identity.store(newIdentity, std::memory_order_relaxed);

    if (newIdentity != 0)
        watchList.registerKey(newIdentity);
}
