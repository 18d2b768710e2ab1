#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/properties/PropertiesSource.h"

#include <memory>

class SheetLookup;

namespace mixer
{
class Mixer;
class PluginConfig;
class Selection;
class Track;
} // namespace mixer

/**
    The properties source "mixer": the one selected track when no plug-in is
    selected, the one selected plug-in when no other track than its own is
    selected, each with the lookup's sheet of it, and nothing for any other
    selection (two tracks, a plug-in beside another track, a node without a
    plug-in). Every broadcast of the selection is passed on; the provider
    stays the same while the same object is selected. The mixer, the
    selection and the lookup must outlive it. Message thread.
*/
class MixerPropertiesSource : public PropertiesSource, private Broadcaster::Listener
{
public:
    static constexpr const char* sourceName = "mixer";

    MixerPropertiesSource(mixer::Mixer& mixer, mixer::Selection& selection, SheetLookup& sheets);
    ~MixerPropertiesSource() override;

    std::shared_ptr<PropertiesProvider> getProvider() override { return provider; }

    /** The track the provider stands for, or the plug-in's track; null when there is no provider. */
    mixer::Track* getTrack() const noexcept { return track; }
    /** The plug-in the provider stands for; null unless it stands for one. */
    mixer::PluginConfig* getPlugin() const noexcept { return plugin; }

private:
    void broadcasterChanged(Broadcaster&) override;
    void update();

    mixer::Mixer& mixer;
    mixer::Selection& selection;
    SheetLookup& sheets;
    mixer::Track* track = nullptr;
    mixer::PluginConfig* plugin = nullptr;
    std::shared_ptr<PropertiesProvider> provider;

    JUCE_DECLARE_NON_COPYABLE(MixerPropertiesSource)
};
