/*
 * Turns a tag into a host parameter source, or into null when its index is out of range, so a
 * caller must test the result.
 */
#include "mappings/sources/PluginParameterSourceProvider.h"

#include "mappings/sources/PluginParameterSource.h"
#include "mappings/sources/SourceTags.h"

namespace controller
{

juce::String PluginParameterSourceProvider::getOwnerId() const
{
    return sourceOwnerIds::performanceParameter;
}

std::unique_ptr<Source> PluginParameterSourceProvider::createSource(const Tag& tag)
{
    const auto index = tag.getInt("Index");
    // Indices count from zero: 255 is the last one accepted and 256 is refused.
    if (index < 0 || index >= numParameters)
        return nullptr;

    return std::make_unique<PluginParameterSource>(tag, index);
}

} // namespace controller
