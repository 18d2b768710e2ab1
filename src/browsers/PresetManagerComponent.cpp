#include "browsers/PresetManagerComponent.h"

// Skeleton: completed with the browsers.
PresetManagerComponent::PresetManagerComponent(Host& h, int m, DocumentState&, PresetService&,
                                               const filesystem::FileSystem&, const juce::String&, juce::PropertySet*,
                                               int, std::unique_ptr<CloseCallback>, presetfinder::RecentPresets&)
    : host(h), mode(m)
{
}
PresetManagerComponent::~PresetManagerComponent() = default;
juce::String PresetManagerComponent::getSelectedFolder() const { return {}; }
bool PresetManagerComponent::hasAuthorChanged() const { return false; }
juce::String PresetManagerComponent::getAuthor() const { return {}; }
URLs PresetManagerComponent::getListedPresets() const { return {}; }
