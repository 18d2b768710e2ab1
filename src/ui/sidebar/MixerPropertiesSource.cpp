/*
 * Turns the mixer selection into a single provider. update() works out which track and plug-in the
 * selection stands for, compares them with the pair it holds and makes a provider only on a
 * difference. The constructor runs it once before listening; each selection broadcast runs it
 * again before being passed on, so listeners already find the new provider.
 */
#include "ui/sidebar/MixerPropertiesSource.h"

#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/Selection.h"
#include "ui/sidebar/SheetProviders.h"

MixerPropertiesSource::MixerPropertiesSource(mixer::Mixer& m, mixer::Selection& s, SheetLookup& lookup)
    : PropertiesSource(sourceName), mixer(m), selection(s), sheets(lookup)
{
    update();
    selection.addListener(this);
}

MixerPropertiesSource::~MixerPropertiesSource()
{
    selection.removeListener(this);
}

void MixerPropertiesSource::broadcasterChanged(Broadcaster&)
{
    update();
    broadcast();
}

void MixerPropertiesSource::update()
{
    mixer::Track* wantedTrack = nullptr;
    mixer::PluginConfig* wantedPlugin = nullptr;
    const int tracks = selection.getNumSelectedTracks();

    if (selection.getNumSelectedNodes() == 1)
    {
        const int nodeId = selection.getSelectedNodes().front();
        // A node that no track owns counts as no plug-in, and its config is not even looked up.
        auto* owner = mixer.findTrackOwningNode(nodeId);
        auto* config = owner != nullptr ? mixer.findPluginConfig(nodeId) : nullptr;
        // With a node of track A selected, no selected track or A alone passes; B alone, or A and
        // B, leaves both pointers null.
        const bool onlyItsTrack = tracks == 0 || (tracks == 1 && selection.getSelectedTrack(0) == owner);
        if (config != nullptr && onlyItsTrack)
        {
            wantedTrack = owner;
            wantedPlugin = config;
        }
    }
    else if (selection.getNumSelectedNodes() == 0 && tracks == 1)
    {
        wantedTrack = selection.getSelectedTrack(0);
    }

    if (wantedTrack == track && wantedPlugin == plugin)
        return;

    track = wantedTrack;
    plugin = wantedPlugin;
    if (plugin != nullptr)
        provider = makePluginProvider(*track, *plugin, sheets);
    else if (track != nullptr)
        provider = makeTrackProvider(*track, sheets);
    else
        provider = nullptr;
}
