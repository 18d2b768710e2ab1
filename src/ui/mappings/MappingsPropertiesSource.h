#pragma once

#include "widgets/properties/PropertiesProvider.h"
#include "widgets/properties/PropertiesSource.h"

#include <map>
#include <memory>

class ControllerMappings;
class PropertiesSettings;

namespace controller
{
class Mapping;
}

/**
    What the properties sidebar shows for the mappings panel: the filter sheet
    of the selected mapping, titled "Mapping", or nothing. The provider it
    hands out stands for the mapping's filter and leaves when the collection
    removes the mapping or another mapping is selected;
    each filter's open groups and scroll position are kept for as long as the
    filter lives. Broadcasts when the mapping changes. Message thread.
*/
class MappingsPropertiesSource : public PropertiesSource
{
public:
    /** The collection must outlive the source. */
    explicit MappingsPropertiesSource(ControllerMappings& mappings);
    ~MappingsPropertiesSource() override;

    controller::Mapping* getMapping() const noexcept { return mapping; }
    /** Broadcasts when it differs from the current one. */
    void setMapping(controller::Mapping* newMapping);

    /** Null without a mapping. */
    std::shared_ptr<PropertiesProvider> getProvider() override;

private:
    class FilterProvider;
    friend class FilterProvider;

    PropertiesSettings& settingsFor(int filterId);
    void filterDisposed(int filterId);

    ControllerMappings& mappings;
    controller::Mapping* mapping = nullptr;
    std::shared_ptr<FilterProvider> provider;
    std::map<int, std::unique_ptr<PropertiesSettings>> settings;
};
