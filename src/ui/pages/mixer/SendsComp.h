#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"
#include "ui/pages/mixer/MixerFrame.h"
#include "ui/pages/mixer/PerTrackRow.h"

class ChannelSendsComp;
class LanesLayout;

/**
    The sends row of the mixer body: one ChannelSendsComp per track in the
    track's column, made on every mixer broadcast for new tracks, placed again
    when the layout broadcasts and deleted (with its focus listener, which
    selects a track when its sends are pressed) when the mixer disposes of
    the track. Message thread.
*/
class SendsComp : public juce::Component,
                  private Disposer<mixer::Track*>::Listener,
                  private Broadcaster::Listener
{
public:
    SendsComp(const MixerFrame::Services& services, LanesLayout& layout);
    ~SendsComp() override;

    void updateChannels();
    void resized() override;

    ChannelSendsComp* findChannel(const mixer::Track* track) const;
    int getNumChannels() const noexcept { return channels.size(); }

private:
    void disposing(mixer::Track* track) override;
    void broadcasterChanged(Broadcaster& source) override;

    const MixerFrame::Services& services;
    LanesLayout& layout;
    PerTrackRow<ChannelSendsComp> channels;

    JUCE_DECLARE_NON_COPYABLE(SendsComp)
};
