#include "ui/mappings/MappingsPropertiesSource.h"

#include "mappings/ControllerMappings.h"
#include "mappings/Mapping.h"
#include "ui/mappings/FilterSheets.h"
#include "values/attributes/PropertiesSettings.h"
#include "widgets/properties/Properties.h"

/**
    Stands for one mapping's filter in the sidebar. It leaves when the
    collection removes the mapping, or when the source lets go of it: a
    filter sheet is shown only while its mapping is the selected one.
*/
class MappingsPropertiesSource::FilterProvider : public PropertiesProvider,
                                                 private ControllerMappings::CollectionListener
{
public:
    FilterProvider(MappingsPropertiesSource& o, controller::Mapping& m)
        : owner(o), mapping(m), filterId(m.getFilter().getId())
    {
        owner.mappings.addCollectionListener(this);
    }

    ~FilterProvider() override { retire(); }

    juce::String getPropertiesTitle() override { return "Mapping"; }

    std::unique_ptr<Properties> createProperties(PropertiesDisplay& display, EditorBase& editor) override
    {
        if (retired)
            return nullptr;

        return makeFilterSheet(mapping, owner.mappings, owner.settingsFor(filterId), display, editor);
    }

    /** Stops standing for the filter and tells the sidebar, once; the owner holds a share meanwhile. */
    void retire()
    {
        if (retired)
            return;

        retired = true;
        owner.mappings.removeCollectionListener(this);
        notifyDisposed();
    }

private:
    void mappingAdded(controller::Mapping*) override {}

    void mappingRemoved(controller::Mapping* removed) override
    {
        if (removed != &mapping)
            return;

        owner.filterDisposed(filterId);
        retire();
    }

    MappingsPropertiesSource& owner;
    controller::Mapping& mapping;
    const int filterId;
    bool retired = false;
};

MappingsPropertiesSource::MappingsPropertiesSource(ControllerMappings& m)
    : PropertiesSource("mappings"), mappings(m)
{
}

MappingsPropertiesSource::~MappingsPropertiesSource()
{
    if (provider != nullptr)
        provider->retire();
}

void MappingsPropertiesSource::setMapping(controller::Mapping* newMapping)
{
    if (newMapping == mapping)
        return;

    // The old provider retires once the sidebar has heard of the new one.
    auto old = std::move(provider);
    mapping = newMapping;
    if (mapping != nullptr)
        provider = std::make_shared<FilterProvider>(*this, *mapping);

    broadcast();

    if (old != nullptr)
        old->retire();
}

std::shared_ptr<PropertiesProvider> MappingsPropertiesSource::getProvider()
{
    return provider;
}

PropertiesSettings& MappingsPropertiesSource::settingsFor(int filterId)
{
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
