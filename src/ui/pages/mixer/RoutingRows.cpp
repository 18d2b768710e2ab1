#include "ui/pages/mixer/RoutingRows.h"

#include "hosting/mixer/Mixer.h"
#include "ui/pages/mixer/LanesLayout.h"
#include "ui/pages/mixer/RoutingComp.h"
#include "ui/pages/mixer/TrackMouseFocusListener.h"
#include "timing/midi/MidiDeviceAccess.h"

RoutingsRow::RoutingsRow(bool in, const MixerFrame::Services& s, LanesLayout& l)
    : inputs(in), services(s), layout(l)
{
    setInterceptsMouseClicks(false, true);
    services.mixer.addListener(this);
    layout.addListener(this);
    services.mixer.addDisposalListener(this);
    addMissingCells();
}

RoutingsRow::~RoutingsRow()
{
    services.mixer.removeDisposalListener(this);
    services.mixer.removeListener(this);
    layout.removeListener(this);
    for (auto& [track, listener] : focusListeners)
        if (auto found = cells.find(track); found != cells.end())
            found->second->removeMouseListener(listener.get());
    focusListeners.clear();
    cells.clear();
}

void RoutingsRow::addMissingCells()
{
    auto& mixer = services.mixer;
    auto& devices = services.midiDevices != nullptr ? *services.midiDevices : MidiDeviceAccess::getSystem();
    for (int i = 0; i < mixer.getNumTracks(); ++i)
    {
        auto* track = mixer.getTrack(i);
        if (cells.count(track) != 0)
            continue;
        std::unique_ptr<RoutingComp> cell;
        if (inputs)
            cell = std::make_unique<InputRoutingComp>(*track, mixer, mixer.getFilterGraph(),
                                                      services.actionHandler, devices);
        else
            cell = std::make_unique<OutputRoutingComp>(*track, mixer, mixer.getFilterGraph(),
                                                       services.actionHandler, devices);
        addAndMakeVisible(*cell);
        auto listener = std::make_unique<TrackMouseFocusListener>(*track, *cell, services.selection);
        cell->addMouseListener(listener.get(), true);
        focusListeners.emplace(track, std::move(listener));
        cells.emplace(track, std::move(cell));
    }
    placeCells();
}

void RoutingsRow::placeCells()
{
    for (auto& [track, cell] : cells)
        cell->setBounds(layout.getLeft(track), 0, track->getWidth(), getHeight());
}

RoutingComp* RoutingsRow::findCell(const mixer::Track* track) const
{
    const auto found = cells.find(const_cast<mixer::Track*>(track));
    return found != cells.end() ? found->second.get() : nullptr;
}

void RoutingsRow::broadcasterChanged(Broadcaster& source)
{
    if (&source == &services.mixer)
        addMissingCells();
    else
        placeCells();
}

void RoutingsRow::disposing(mixer::Track* track)
{
    // The other panels may be listening to the track or its plug-ins.
    for (auto& [other, cell] : cells)
        if (other != track)
            cell->trackDisposing(*track);

    auto found = cells.find(track);
    if (found == cells.end())
        return;
    if (auto listener = focusListeners.find(track); listener != focusListeners.end())
    {
        found->second->removeMouseListener(listener->second.get());
        focusListeners.erase(listener);
    }
    cells.erase(found);
}
