#pragma once

#include "mappings/base/SourceProvider.h"

namespace controller
{

/**
    Makes PluginParameterSource objects from tags {"OwnerId" "performanceParameter",
    "Index"}. Holds nothing and never broadcasts. Message thread.
*/
class PluginParameterSourceProvider : public SourceProvider
{
public:
    /** The number of host parameters a source can name. */
    static constexpr int numParameters = 256;

    PluginParameterSourceProvider() = default;

    /** "performanceParameter". */
    juce::String getOwnerId() const override;

    /** Null unless "Index" is 0 to 255; a missing "Index" names parameter 0. */
    std::unique_ptr<Source> createSource(const Tag& tag) override;
};

} // namespace controller
