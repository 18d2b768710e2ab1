#pragma once

#include "core/transport/TransportInfoSource.h"
#include "foundation/notification/Broadcaster.h"
#include "timing/time/BarTimeline.h"
#include "timing/time/Signature.h"
#include "ui/header/HeaderReadout.h"
#include "ui/header/PlayerControl.h"

class Metre;

/**
    The song position in the header, as bar.beat.tick, refreshed every frame.
    In the standalone program the bars follow the song's time signatures and
    a typed position moves the player; inside a plug-in host the host's
    position is shown with the host's time signature (4/4 when it reports
    none) and cannot be edited. Message thread.
*/
class TickDisplay : public HeaderReadout, public Broadcaster::Listener
{
public:
    TickDisplay(Metre& metre, transport::TransportInfoSource& transport, metre::SignatureSource& signatures,
                PerFrame& perFrame, PlayerControl& player = PlayerControl::standalone());
    ~TickDisplay() override;

    const juce::String& getText() const noexcept { return text; }
    bool isEditable() const override;
    juce::String getShownText() const override { return text; }

    void mouseUp(const juce::MouseEvent&) override;

    void onFrame() override;
    void broadcasterChanged(Broadcaster& source) override;

private:
    void applyTypedText(const juce::String& text) override;

    Metre& metre;
    metre::BarTimeline timeline;
    transport::TransportInfoSource& transport;
    metre::SignatureSource& signatures;
    PlayerControl& player;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE(TickDisplay)
};
