#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"
#include "ui/pages/mixer/MixerFrame.h"
#include "ui/pages/mixer/PerTrackRow.h"

class LanesLayout;
class RoutingComp;

/**
    A row of the mixer body with one routing panel per track in the track's
    column: panels are made for new tracks on every mixer broadcast, placed
    again when the layout broadcasts, and deleted (with their focus listeners,
    which select a track when its panel is pressed) when the mixer disposes of
    their track. Message thread.
*/
class RoutingsRow : public juce::Component,
                    private Broadcaster::Listener,
                    private Disposer<mixer::Track*>::Listener
{
public:
    ~RoutingsRow() override;

    void addMissingCells();
    void resized() override { placeCells(); }

    /** Null when the track has no panel. */
    RoutingComp* findCell(const mixer::Track* track) const;
    int getNumCells() const noexcept { return cells.size(); }

protected:
    RoutingsRow(bool inputs, const MixerFrame::Services& services, LanesLayout& layout);

private:
    void broadcasterChanged(Broadcaster& source) override;
    void disposing(mixer::Track* track) override;
    void placeCells();

    const bool inputs;
    const MixerFrame::Services& services;
    LanesLayout& layout;
    PerTrackRow<RoutingComp> cells;

    JUCE_DECLARE_NON_COPYABLE(RoutingsRow)
};

/** Where every track's audio and MIDI come from. */
class InputRoutingsComp : public RoutingsRow
{
public:
    InputRoutingsComp(const MixerFrame::Services& services, LanesLayout& layout)
        : RoutingsRow(true, services, layout)
    {
    }
};

/** Where every track's audio and MIDI go. */
class OutputRoutingsComp : public RoutingsRow
{
public:
    OutputRoutingsComp(const MixerFrame::Services& services, LanesLayout& layout)
        : RoutingsRow(false, services, layout)
    {
    }
};
