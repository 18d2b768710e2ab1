#pragma once

#include "core/transport/TransportInfoSource.h"
#include "foundation/notification/Broadcaster.h"
#include "ui/mappings/MappableComponent.h"
#include "widgets/buttons/PushButton.h"
#include "widgets/perframe/PerFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace keyboard
{
class Shortcuts;
}
namespace mivo
{
class SvgPushButton;
}

/**
    The transport bar's way to the standalone program's player. The editor's
    controller implements it over the process-wide player; without a player
    (inside a plug-in host) it reports stopped and every command does nothing.
    Commands only queue: the audio thread applies them. Message thread.
*/
class TransportControl
{
public:
    virtual ~TransportControl() = default;

    /** The player's own playing flag; false without a player. */
    virtual bool isPlaying() const = 0;
    virtual void setPlaying(bool playing) = 0;
    /** Quarter notes; 0 is the start. */
    virtual void setPosition(double quarterNotes) = 0;

    /** The control over the process-wide standalone player. */
    static TransportControl& standalone();
};

/**
    Rewind, play and stop for the standalone program, 98 × 40. The play button
    turns green within a frame of the transport starting, whatever started it,
    and back when it stops; stop pressed while stopped rewinds. The tooltips
    show the keys of the matching commands and follow their changes.
    The editor makes it a mapping target as MappableComponent<TransportComp,
    transport::TransportInfoSource&, PerFrame&, keyboard::Shortcuts&, TransportControl&>.
    Message thread.
*/
class TransportComp : public juce::Component,
                      public PerFrame::Listener,
                      public mivo::PushButton::Listener,
                      public Broadcaster::Listener
{
public:
    static constexpr juce::uint32 playingColour = 0xff00bc42;
    static constexpr juce::uint32 normalColour = 0xff808088;
    static constexpr juce::uint32 overColour = 0xffa0a0a8;

    /** All four must outlive the bar. */
    TransportComp(transport::TransportInfoSource& transport, PerFrame& perFrame,
                  keyboard::Shortcuts& shortcuts, TransportControl& control);
    ~TransportComp() override;

    mivo::SvgPushButton& getRewindButton() noexcept { return *rewind; }
    mivo::SvgPushButton& getPlayButton() noexcept { return *play; }
    mivo::SvgPushButton& getStopButton() noexcept { return *stop; }
    /** The playing flag the play button shows. */
    bool isShownPlaying() const noexcept { return shownPlaying; }

    void onFrame() override;
    void pushButtonClicked(mivo::PushButton*) override;
    void broadcasterChanged(Broadcaster&) override;

private:
    void setPlayImages(bool playing);
    void updateTooltips();

    transport::TransportInfoSource& transport;
    PerFrame& perFrame;
    keyboard::Shortcuts& shortcuts;
    TransportControl& control;
    std::unique_ptr<mivo::SvgPushButton> rewind, stop, play;
    bool shownPlaying = false;

    JUCE_DECLARE_NON_COPYABLE(TransportComp)
};

/** The transport bar as the editor window makes it: a mapping target, so that a controller or key can drive
 * it. */
using MappableTransportComp = MappableComponent<TransportComp, transport::TransportInfoSource&, PerFrame&,
                                                keyboard::Shortcuts&, TransportControl&>;

/** The target tag of the transport bar: {"OwnerId": "transport", "Type": "transport"}. */
controller::Tag makeTransportTargetTag();

/** The bar over the window's local mappings and key bindings; everything must outlive it. */
std::unique_ptr<MappableTransportComp> makeMappableTransportComp(controller::LocalMappings& localMappings,
                                                                 keyboard::Shortcuts& shortcuts,
                                                                 transport::TransportInfoSource& transport,
                                                                 PerFrame& perFrame,
                                                                 TransportControl& control);
