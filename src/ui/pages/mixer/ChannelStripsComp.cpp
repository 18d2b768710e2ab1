#include "ui/pages/mixer/ChannelStripsComp.h"

#include "hosting/mixer/Mixer.h"
#include "ui/pages/mixer/ChannelStripComp.h"
#include "ui/pages/mixer/LanesLayout.h"
#include "ui/pages/mixer/MeterFrameDelay.h"
#include "ui/pages/mixer/TrackMouseFocusListener.h"

ChannelStripsComp::ChannelStripsComp(const MixerFrame::Services& s, LanesLayout& l)
    : services(s), layout(l),
      frameDelay(std::make_unique<MeterFrameDelay>(s.mixer.getFilterGraph(), s.perFrame))
{
    setInterceptsMouseClicks(false, true);
    services.mixer.addListener(this);
    layout.addListener(this);
    services.mixer.addDisposalListener(this);
    addMissingStrips();
}

ChannelStripsComp::~ChannelStripsComp()
{
    services.mixer.removeDisposalListener(this);
    services.mixer.removeListener(this);
    layout.removeListener(this);
    for (auto& [track, listener] : focusListeners)
        if (auto found = strips.find(track); found != strips.end())
            found->second->removeMouseListener(listener.get());
    focusListeners.clear();
    strips.clear();
    frameDelay.reset();
}

void ChannelStripsComp::addMissingStrips()
{
    auto& mixer = services.mixer;
    for (int i = 0; i < mixer.getNumTracks(); ++i)
    {
        auto* track = mixer.getTrack(i);
        if (strips.count(track) != 0)
            continue;
        auto strip = std::make_unique<ChannelStripComp>(*track, services, *frameDelay);
        addAndMakeVisible(*strip);
        auto listener = std::make_unique<TrackMouseFocusListener>(*track, *strip, services.selection);
        strip->addMouseListener(listener.get(), true);
        focusListeners.emplace(track, std::move(listener));
        strips.emplace(track, std::move(strip));
    }
    placeStrips();
}

void ChannelStripsComp::placeStrips()
{
    for (auto& [track, strip] : strips)
        strip->setBounds(layout.getLeft(track), 0, track->getWidth(), getHeight());
}

ChannelStripComp* ChannelStripsComp::findStrip(const mixer::Track* track) const
{
    const auto found = strips.find(const_cast<mixer::Track*>(track));
    return found != strips.end() ? found->second.get() : nullptr;
}

void ChannelStripsComp::broadcasterChanged(Broadcaster& source)
{
    if (&source == &services.mixer)
        addMissingStrips();
    else
        placeStrips();
}

void ChannelStripsComp::disposing(mixer::Track* track)
{
    auto found = strips.find(track);
    if (found == strips.end())
        return;
    if (auto listener = focusListeners.find(track); listener != focusListeners.end())
    {
        found->second->removeMouseListener(listener->second.get());
        focusListeners.erase(listener);
    }
    strips.erase(found);
}
