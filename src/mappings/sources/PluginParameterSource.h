#pragma once

#include "mappings/base/Source.h"

namespace controller
{

/**
    One of the processor's 256 host parameters ("performance parameters"):
    numeric, its normalised value unchanged. Made by PluginParameterSourceProvider.
*/
class PluginParameterSource : public Source
{
public:
    PluginParameterSource(const Tag& tag, int index);

    /** "performance parameter5" in full, "param5" short. */
    juce::String getDescription(bool full) const override;
    SourceKind getKind() const override { return SourceKind::numeric; }

    /** Audio thread: compares the stored index only. */
    bool matchesPluginParameter(int index) const override;
    MatchKey getMatchKey() const override;

    int getIndex() const noexcept { return index; }

private:
    const std::int32_t index;
};

} // namespace controller
