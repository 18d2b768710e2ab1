/*
 * Feeds one controller mapping's filter to the sidebar as a properties sheet. setMapping wraps the
 * mapping in a FilterProvider and broadcasts; getProvider then hands that provider out, and its
 * createProperties builds the sheet. The settings belong to the source and are kept by filter id,
 * so they outlast a provider and go when the filter reports its disposal.
 */
#include "editor/mappings/MappingsPropertiesSource.h"

#include "mappings/Mapping.h"
#include "editor/mappings/FilterSheets.h"
#include "widgets/properties/Properties.h"
#include "values/attributes/PropertiesSettings.h"

/** Stands for one mapping's filter in the sidebar, and leaves with it. */
class MappingsPropertiesSource::FilterProvider : public PropertiesProvider,
                                                 private PropertiesProvider::DisposalListener
{
public:
    FilterProvider(MappingsPropertiesSource& o, controller::Mapping& m)
        : owner(o), mapping(m), filter(m.getFilter())
    {
        filter.addDisposalListener(this);
    }

    ~FilterProvider() override
    {
        notifyDisposed();
        // Once the filter has announced its own disposal it must not be touched again, so the
        // listener is removed only while the filter still stands.
        if (!disposed)
            filter.removeDisposalListener(this);
    }

    juce::String getPropertiesTitle() override { return filter.getPropertiesTitle(); }

    Properties* createProperties(PropertiesDisplay& display, EditorBase& editor) override
    {
        if (disposed)
            return nullptr;

        return makeFilterSheet(mapping, owner.mappings, owner.settingsFor(filter.getId()), display, editor)
            .release();
    }

private:
    void providerDisposed(PropertiesProvider*) override
    {
        // Set before listeners are told, so a createProperties call made in response already gets
        // null. The settings are erased last because sheets were built with a reference to them.
        disposed = true;
        notifyDisposed();
        owner.filterDisposed(filter.getId());
    }

    MappingsPropertiesSource& owner;
    controller::Mapping& mapping;
    controller::Filter& filter;
    bool disposed = false;
};

MappingsPropertiesSource::MappingsPropertiesSource(ControllerMappings& m)
    : PropertiesSource("mappings"), mappings(m)
{
}

MappingsPropertiesSource::~MappingsPropertiesSource() = default;

void MappingsPropertiesSource::setMapping(controller::Mapping* newMapping)
{
    if (newMapping == mapping)
        return;

    // The old provider stays until the sidebar has heard of the new one and let go of it.
    auto old = std::move(provider);
    // The move above left provider null, so a null mapping needs no further step.
    mapping = newMapping;
    if (mapping != nullptr)
        provider = std::make_unique<FilterProvider>(*this, *mapping);

    broadcast();
}

PropertiesProvider* MappingsPropertiesSource::getProvider()
{
    return provider.get();
}

PropertiesSettings& MappingsPropertiesSource::settingsFor(int filterId)
{
    // Indexing adds a null slot for an unseen id, which is filled below; later sheets for that
    // filter share the same object.
    auto& slot = settings[filterId];
    if (slot == nullptr)
    {
        slot = std::make_unique<PropertiesSettings>();
        slot->addDefaultOpenGroup("Settings");
    }
    return *slot;
}

void MappingsPropertiesSource::filterDisposed(int filterId)
{
    settings.erase(filterId);
}
