/*
 * Keeps a map from each track to the lane component it owns, and places the lanes at the positions
 * the layout gives. Mixer broadcasts add lanes and layout broadcasts only move them, while
 * disposal of a track removes its lane.
 */
#include "mixer_ui/PluginsComp.h"

#include "hosting/mixer/Mixer.h"
#include "mixer_ui/LaneComponent.h"
#include "mixer_ui/LanesLayout.h"
#include "mixer_ui/MixerFrameCursor.h"

PluginsComp::PluginsComp(const MixerFrame::Services& s, LanesLayout& l, juce::ScrollBar& v,
                         MixerFrame::Cursor& c, MixerFrame::Controller& ctrl)
    : services(s), layout(l), vertical(v), cursor(c), controller(ctrl)
{
    // The row itself lets clicks through, but its lanes still receive them.
    setInterceptsMouseClicks(false, true);
    addMissingLanes();
    services.mixer.addListener(this);
    services.mixer.addDisposalListener(this);
    layout.addListener(this);
}

PluginsComp::~PluginsComp()
{
    layout.removeListener(this);
    services.mixer.removeDisposalListener(this);
    services.mixer.removeListener(this);
    // The cursor can refer to a lane, so it is hidden before the lanes are deleted.
    cursor.hide();
    lanes.clear();
}

void PluginsComp::addMissingLanes()
{
    cursor.hide();
    auto& mixer = services.mixer;
    for (int i = 0; i < mixer.getNumTracks(); ++i)
    {
        auto* track = mixer.getTrack(i);
        // Existing lanes are kept, so repeated calls add nothing twice.
        if (lanes.count(track) != 0)
            continue;
        auto lane = std::make_unique<LaneComponent>(*track, services, vertical, cursor, controller);
        addAndMakeVisible(*lane);
        lanes.emplace(track, std::move(lane));
    }
    layOutLanes();
}

void PluginsComp::layOutLanes()
{
    for (auto& [track, lane] : lanes)
        lane->setBounds(layout.getLeft(track), 0, track->getWidth(), getHeight());
}

LaneComponent* PluginsComp::findLane(const mixer::Track* track) const
{
    // The cast only makes a key of the map's type; the track is not changed.
    const auto found = lanes.find(const_cast<mixer::Track*>(track));
    return found != lanes.end() ? found->second.get() : nullptr;
}

void PluginsComp::broadcasterChanged(Broadcaster& source)
{
    if (&source == &services.mixer)
        addMissingLanes();
    else
        layOutLanes();
}

void PluginsComp::disposing(mixer::Track* track)
{
    // Must precede the erase, which deletes the lane the cursor may be on.
    if (auto* lane = findLane(track); lane != nullptr && cursor.getLane() == lane)
        cursor.hide();
    lanes.erase(track);
}
