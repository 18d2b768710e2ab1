#pragma once

#include "mappings/base/SourceProvider.h"

namespace controller
{

/**
    The source provider of one internal mapper operator of the patch: the
    operator itself is the source, under the owner id "module-" + its id. The
    manual mappers list these providers by the module's id and name.

    Implemented by the operators that offer an internal source; each enters its
    provider in InternalMappingSources while it is in the patch. Message thread.
*/
class InternalMappingSourceProvider : public SourceProvider
{
public:
    /** "module-" followed by getModuleId(). */
    juce::String getOwnerId() const override;

    /** The id of the operator that offers the source. */
    virtual int getModuleId() const = 0;

    /** That operator's name, as the user sees it. */
    virtual juce::String getModuleName() const = 0;
};

} // namespace controller
