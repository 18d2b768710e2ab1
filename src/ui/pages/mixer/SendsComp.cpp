#include "ui/pages/mixer/SendsComp.h"

#include "hosting/mixer/Mixer.h"
#include "ui/pages/mixer/ChannelSendsComp.h"
#include "ui/pages/mixer/LanesLayout.h"
#include "ui/pages/mixer/TrackMouseFocusListener.h"

SendsComp::SendsComp(const MixerFrame::Services& s, LanesLayout& l) : services(s), layout(l)
{
    setInterceptsMouseClicks(false, true);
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
    for (auto& [track, listener] : focusListeners)
        if (auto found = channels.find(track); found != channels.end())
            found->second->removeMouseListener(listener.get());
    focusListeners.clear();
    channels.clear();
}

void SendsComp::updateChannels()
{
    auto& mixer = services.mixer;
    for (int i = 0; i < mixer.getNumTracks(); ++i)
    {
        auto* track = mixer.getTrack(i);
        if (channels.count(track) != 0)
            continue;
        auto channel = std::make_unique<ChannelSendsComp>(*track, services);
        addAndMakeVisible(*channel);
        auto listener = std::make_unique<TrackMouseFocusListener>(*track, *channel, services.selection);
        channel->addMouseListener(listener.get(), true);
        focusListeners.emplace(track, std::move(listener));
        channels.emplace(track, std::move(channel));
    }
}

void SendsComp::resized()
{
    for (auto& [track, channel] : channels)
        channel->setBounds(layout.getLeft(track), 0, track->getWidth(), getHeight());
}

ChannelSendsComp* SendsComp::findChannel(const mixer::Track* track) const
{
    const auto found = channels.find(const_cast<mixer::Track*>(track));
    return found != channels.end() ? found->second.get() : nullptr;
}

void SendsComp::broadcasterChanged(Broadcaster& source)
{
    if (&source == &services.mixer)
        updateChannels();
    resized();
}

void SendsComp::disposing(mixer::Track* track)
{
    // Sends of other tracks may listen to the track as their destination.
    for (auto& [other, channel] : channels)
        if (other != track)
            channel->trackDisposing(*track);

    auto found = channels.find(track);
    if (found == channels.end())
        return;
    if (auto listener = focusListeners.find(track); listener != focusListeners.end())
    {
        found->second->removeMouseListener(listener->second.get());
        focusListeners.erase(listener);
    }
    channels.erase(found);
}
