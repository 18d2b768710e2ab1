/*
 * Forms the owner id from a shared prefix followed by the module's id, which tells modules apart.
 */
#include "mappings/sources/InternalMappingSourceProvider.h"

#include "mappings/sources/SourceTags.h"

namespace controller
{

juce::String InternalMappingSourceProvider::getOwnerId() const
{
    return sourceOwnerIds::modulePrefix + juce::String(getModuleId());
}

} // namespace controller
