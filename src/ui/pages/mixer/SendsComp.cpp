/*
 * Keeps the sends of each track in step with the mixer and the layout. Both broadcasts end in a
 * new placement, and one from the mixer first adds the channels that are missing. PerTrackRow owns
 * the channels and finds them by track.
 */
#include "ui/pages/mixer/SendsComp.h"

#include "hosting/mixer/Mixer.h"
#include "ui/pages/mixer/ChannelSendsComp.h"
#include "ui/pages/mixer/LanesLayout.h"

SendsComp::SendsComp(const MixerFrame::Services& s, LanesLayout& l)
    : services(s), layout(l), channels(*this, s.selection)
{
    setInterceptsMouseClicks(false, true);
    // Makes channels for the tracks already present; they are placed in resized.
    updateChannels();
    services.mixer.addListener(this);
    services.mixer.addDisposalListener(this);
    layout.addListener(this);
}

SendsComp::~SendsComp()
{
    layout.removeListener(this);
    services.mixer.removeDisposalListener(this);
    services.mixer.removeListener(this);
}

void SendsComp::updateChannels()
{
    channels.addMissing(services.mixer, [this](mixer::Track& track)
                        { return std::make_unique<ChannelSendsComp>(track, services); });
}

void SendsComp::resized()
{
    channels.place(layout, getHeight());
}

ChannelSendsComp* SendsComp::findChannel(const mixer::Track* track) const
{
    return channels.find(track);
}

void SendsComp::broadcasterChanged(Broadcaster& source)
{
    if (&source == &services.mixer)
        updateChannels();
    // Called directly, because new channels or moved columns need placing even when the row keeps
    // its size.
    resized();
}

// The other channels are told first, while the track can still be used, and then its own channel
// goes.
void SendsComp::disposing(mixer::Track* track)
{
    // Sends of other tracks may listen to the track as their destination.
    channels.forEach(
        [track](mixer::Track* other, ChannelSendsComp& channel)
        {
            if (other != track)
                channel.trackDisposing(*track);
        });
    channels.drop(track);
}
