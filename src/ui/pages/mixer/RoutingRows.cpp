/*
 * Keeps a routing panel for each mixer track by reacting to two broadcasters: the mixer leads to
 * new panels and a new placement, the layout to a placement alone. PerTrackRow holds the panels,
 * and the side given to the constructor decides which kind is made. When a track is disposed of,
 * the other panels let go of it before its own panel is dropped.
 */
#include "ui/pages/mixer/RoutingRows.h"

#include "hosting/mixer/Mixer.h"
#include "timing/midi/MidiDeviceAccess.h"
#include "ui/pages/mixer/LanesLayout.h"
#include "ui/pages/mixer/RoutingComp.h"

RoutingsRow::RoutingsRow(bool in, const MixerFrame::Services& s, LanesLayout& l)
    : inputs(in), services(s), layout(l), cells(*this, s.selection)
{
    // The row itself lets clicks through, while the panels in it still receive them.
    setInterceptsMouseClicks(false, true);
    services.mixer.addListener(this);
    layout.addListener(this);
    services.mixer.addDisposalListener(this);
    // Covers the tracks that were in the mixer before this row began to listen.
    addMissingCells();
}

RoutingsRow::~RoutingsRow()
{
    services.mixer.removeDisposalListener(this);
    services.mixer.removeListener(this);
    layout.removeListener(this);
}

void RoutingsRow::addMissingCells()
{
    auto& mixer = services.mixer;
    // Uses the system's MIDI devices when the services bring none.
    auto& devices = services.midiDevices != nullptr ? *services.midiDevices : MidiDeviceAccess::getSystem();
    cells.addMissing(mixer,
                     [&](mixer::Track& track) -> std::unique_ptr<RoutingComp>
                     {
                         if (inputs)
                             return std::make_unique<InputRoutingComp>(track, mixer, mixer.getFilterGraph(),
                                                                       services.actionHandler, devices);
                         return std::make_unique<OutputRoutingComp>(track, mixer, mixer.getFilterGraph(),
                                                                    services.actionHandler, devices);
                     });
    // New panels have no bounds yet, and the row's size need not change for them, so they are
    // placed here.
    placeCells();
}

void RoutingsRow::placeCells()
{
    cells.place(layout, getHeight());
}

RoutingComp* RoutingsRow::findCell(const mixer::Track* track) const
{
    return cells.find(track);
}

void RoutingsRow::broadcasterChanged(Broadcaster& source)
{
    if (&source == &services.mixer)
        addMissingCells();
    else
        placeCells();
}

// The track must still be alive throughout: the other panels remove their listeners from it, and
// the destructor of its own panel does the same.
void RoutingsRow::disposing(mixer::Track* track)
{
    // The other panels may be listening to the track or its plug-ins.
    cells.forEach(
        [track](mixer::Track* other, RoutingComp& cell)
        {
            if (other != track)
                cell.trackDisposing(*track);
        });
    cells.drop(track);
}
