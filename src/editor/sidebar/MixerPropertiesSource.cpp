/*
 * Chooses what the sidebar shows for the mixer selection: the plugin when exactly one node is
 * selected, the track when no node and exactly one track are, otherwise nothing. The constructor
 * takes the present selection before it starts listening; each later change runs update and then
 * broadcasts, even if the choice stayed the same.
 */
#include "editor/sidebar/MixerPropertiesSource.h"

#include "editor/sidebar/SheetProviders.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/Selection.h"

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

    if (selection.getNumSelectedNodes() == 1)
    {
        const int nodeId = selection.getSelectedNodes().front();
        wantedTrack = mixer.findTrackOwningNode(nodeId);
        // A node that has no plugin config drops its track too, so a selected node never shows the
        // track's sheet instead.
        wantedPlugin = wantedTrack != nullptr ? mixer.findPluginConfig(nodeId) : nullptr;
        if (wantedPlugin == nullptr)
            wantedTrack = nullptr;
    }
    else if (selection.getNumSelectedNodes() == 0 && selection.getNumSelectedTracks() == 1)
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
