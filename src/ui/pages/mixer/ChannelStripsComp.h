#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"
#include "ui/pages/mixer/MixerFrame.h"
#include "ui/pages/mixer/PerTrackRow.h"

#include <memory>

class ChannelStripComp;
class LanesLayout;
class MeterFrameDelay;

/**
    The channel strip row of the mixer body: one strip per track in the
    track's column, made on every mixer broadcast for new tracks, placed again
    when the layout broadcasts and deleted (with its focus listener) when the
    mixer disposes of its track. Owns the frame delay the strips' meters
    share. Message thread.
*/
class ChannelStripsComp : public juce::Component,
                          private Broadcaster::Listener,
                          private Disposer<mixer::Track*>::Listener
{
public:
    ChannelStripsComp(const MixerFrame::Services& services, LanesLayout& layout);
    ~ChannelStripsComp() override;

    void addMissingStrips();
    void resized() override { placeStrips(); }

    ChannelStripComp* findStrip(const mixer::Track* track) const;
    int getNumStrips() const noexcept { return strips.size(); }
    MeterFrameDelay& getFrameDelay() noexcept { return *frameDelay; }

private:
    void broadcasterChanged(Broadcaster& source) override;
    void disposing(mixer::Track* track) override;
    void placeStrips();

    const MixerFrame::Services& services;
    LanesLayout& layout;
    std::unique_ptr<MeterFrameDelay> frameDelay;
    /** After the frame delay, which the strips' meters use. */
    PerTrackRow<ChannelStripComp> strips;

    JUCE_DECLARE_NON_COPYABLE(ChannelStripsComp)
};
