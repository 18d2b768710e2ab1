/*
 * Builds a source's owner id: module id 12 gives "module-12".
 */
#include "mappings/modules/InternalMappingSourceProvider.h"

namespace controller
{

juce::String InternalMappingSourceProvider::getOwnerId() const
{
    return "module-" + juce::String(getModuleId());
}

} // namespace controller
