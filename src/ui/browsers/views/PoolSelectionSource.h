#pragma once

#include "widgets/properties/PropertiesSource.h"

#include <memory>
#include <utility>

/**
    The properties source of a pool page: the items of the selected rows, and
    the sheet provider of the one item when exactly one is selected and the
    pool still holds it (none otherwise). The same item keeps its provider, so
    the sidebar does not rebuild its sheet; a new selection gets a new
    provider, since an item deleted meanwhile may share its address with a new
    one. It broadcasts what it hears. Message thread.
*/
template <typename Item, typename Selection>
class PoolSelectionSource : public PropertiesSource, public Broadcaster::Listener
{
public:
    std::shared_ptr<PropertiesProvider> getProvider() override
    {
        if (items.size() != 1)
            return nullptr;

        auto* item = *items.begin();

        if (!isInPool(item))
            return nullptr;

        if (provider == nullptr || providerItem != item)
        {
            provider = makeProvider(*item);
            providerItem = item;
        }

        return provider;
    }

    void broadcasterChanged(Broadcaster&) override { broadcast(); }

protected:
    using PropertiesSource::PropertiesSource;

    /** Takes the selection and broadcasts when it differs from the one held; false when it does not. */
    bool select(Selection newItems)
    {
        if (newItems == items)
            return false;

        items = std::move(newItems);
        provider = nullptr;
        providerItem = nullptr;
        broadcast();
        return true;
    }

    Selection items;

private:
    virtual bool isInPool(const Item* item) const = 0;
    virtual std::shared_ptr<PropertiesProvider> makeProvider(Item& item) = 0;

    std::shared_ptr<PropertiesProvider> provider;
    Item* providerItem = nullptr;
};
