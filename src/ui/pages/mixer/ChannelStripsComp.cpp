/*
 * Keeps a row of strips in step with two broadcasters, which broadcasterChanged tells apart by
 * address. A mixer broadcast creates strips for tracks without one and then places the row, while
 * a layout broadcast only places it. Removal takes a third path, the mixer's disposal notice,
 * which drops the strip by its track pointer.
 */
#include "ui/pages/mixer/ChannelStripsComp.h"

#include "hosting/mixer/Mixer.h"
#include "ui/pages/mixer/ChannelStripComp.h"
#include "ui/pages/mixer/LanesLayout.h"
#include "ui/pages/mixer/MeterFrameDelay.h"

ChannelStripsComp::ChannelStripsComp(const MixerFrame::Services& s, LanesLayout& l)
    : services(s), layout(l),
      frameDelay(std::make_unique<MeterFrameDelay>(s.mixer.getFilterGraph(), s.perFrame)),
      strips(*this, s.selection)
{
    setInterceptsMouseClicks(false, true);
    services.mixer.addListener(this);
    layout.addListener(this);
    services.mixer.addDisposalListener(this);
    // Tracks already in the mixer would otherwise have no strip until its next broadcast.
    addMissingStrips();
}

ChannelStripsComp::~ChannelStripsComp()
{
    services.mixer.removeDisposalListener(this);
    services.mixer.removeListener(this);
    layout.removeListener(this);
}

void ChannelStripsComp::addMissingStrips()
{
    strips.addMissing(services.mixer, [this](mixer::Track& track)
                      { return std::make_unique<ChannelStripComp>(track, services, *frameDelay); });
    placeStrips();
}

void ChannelStripsComp::placeStrips()
{
    strips.place(layout, getHeight());
}

ChannelStripComp* ChannelStripsComp::findStrip(const mixer::Track* track) const
{
    return strips.find(track);
}

void ChannelStripsComp::broadcasterChanged(Broadcaster& source)
{
    // The layout is the only other broadcaster this listens to, so the else branch needs no test.
    if (&source == &services.mixer)
        addMissingStrips();
    else
        placeStrips();
}

void ChannelStripsComp::disposing(mixer::Track* track)
{
    strips.drop(track);
}
