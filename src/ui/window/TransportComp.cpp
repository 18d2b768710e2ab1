/*
 * Shows rewind, play and stop buttons and keeps commands apart from display. Clicks go to a
 * TransportControl, while the play button's colour follows the playing flag polled from the
 * transport source on each frame. A click therefore does not recolour the button itself; the
 * colour changes once the transport reports the new state. Tooltips are rebuilt when the shortcuts
 * change. The transport source, frame source, shortcuts and control are held by reference and must
 * outlive the bar.
 */
#include "ui/window/TransportComp.h"

#include "core/transport/Player.h"
#include "foundation/settings/Shortcuts.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/factories/ComponentFactories.h"

namespace
{
const juce::String playIcon = "plugin/transport-play.svg";

// Looks the player up on every call instead of keeping a pointer, so it copes with there being
// none: the transport then reads as stopped and the commands do nothing.
class StandaloneTransportControl : public TransportControl
{
public:
    bool isPlaying() const override
    {
        auto* player = Player::getStandalonePlayer();
        return player != nullptr && player->isPlaying();
    }

    void setPlaying(bool playing) override
    {
        if (auto* player = Player::getStandalonePlayer())
            player->setPlaying(playing);
    }

    void setPosition(double quarterNotes) override
    {
        if (auto* player = Player::getStandalonePlayer())
            player->setPosition(quarterNotes);
    }
};
} // namespace

TransportControl& TransportControl::standalone()
{
    // Created on the first call and kept until the program ends, so a bar may hold the returned
    // reference for its whole life.
    static StandaloneTransportControl control;
    return control;
}

TransportComp::TransportComp(transport::TransportInfoSource& transportSource, PerFrame& frames,
                             keyboard::Shortcuts& keys, TransportControl& playerControl)
    : transport(transportSource), perFrame(frames), shortcuts(keys), control(playerControl)
{
    // Clicks between the buttons fall through to whatever lies behind the bar, while the buttons
    // themselves still receive theirs.
    setInterceptsMouseClicks(false, true);

    const auto normal = juce::Colour(normalColour);
    const auto over = juce::Colour(overColour);
    rewind = component::makeSvgPushButton("plugin/transport-rewind.svg", normal, over);
    stop = component::makeSvgPushButton("plugin/transport-stop.svg", normal, over);
    play = component::makeSvgPushButton(playIcon, normal, over);
    // The buttons cover x 5 to 27, 31 to 69 and 73 to 95, with 4 pixels between them. All three
    // are centred on y 20, the middle of a bar 40 pixels high.
    rewind->setBounds(5, 9, 22, 22);
    play->setBounds(31, 1, 38, 38);
    stop->setBounds(73, 9, 22, 22);

    // The images were made for a stopped transport; a bar opened while it
    // plays must not wait for a change to show it.
    onFrame();
    updateTooltips();

    perFrame.addListener(this);
    // Keyboard focus moves in the order seen on screen: rewind 1, play 2, stop 3. The numbers are
    // set explicitly because the children are added below in a different order.
    int order = 1;
    for (auto* button : {rewind.get(), play.get(), stop.get()})
    {
        button->addListener(this);
        button->setExplicitFocusOrder(order++);
    }
    for (auto* button : {rewind.get(), stop.get(), play.get()})
        addAndMakeVisible(*button);
    shortcuts.addListener(this);
}

TransportComp::~TransportComp()
{
    shortcuts.removeListener(this);
    for (auto* button : {rewind.get(), play.get(), stop.get()})
        button->removeListener(this);
    perFrame.removeListener(this);
}

// The images are replaced only when the playing state differs from the one shown, not on every
// frame.
void TransportComp::onFrame()
{
    const bool playing = transport.getTransportInfo().playing;
    if (playing == shownPlaying)
        return;

    shownPlaying = playing;
    setPlayImages(playing);
}

void TransportComp::setPlayImages(bool playing)
{
    // While playing, the normal and the mouse-over image share one colour, so hovering does not
    // alter the button.
    if (playing)
        component::setSvgButtonImages(*play, playIcon, juce::Colour(playingColour),
                                      juce::Colour(playingColour));
    else
        component::setSvgButtonImages(*play, playIcon, juce::Colour(normalColour), juce::Colour(overColour));
}

void TransportComp::pushButtonClicked(mivo::PushButton* button)
{
    if (button == play.get())
        control.setPlaying(true);
    else if (button == stop.get())
    {
        // Stop works in two steps: the first click halts playback where it is, and a click while
        // already stopped returns to position 0. The state is asked of the control that receives
        // the command, not taken from the displayed one.
        if (control.isPlaying())
            control.setPlaying(false);
        else
            control.setPosition(0.0);
    }
    else if (button == rewind.get())
        control.setPosition(0.0);
}

// The source needs no check, because the shortcuts are the one broadcaster the constructor
// registers with.
void TransportComp::broadcasterChanged(Broadcaster&)
{
    updateTooltips();
}

void TransportComp::updateTooltips()
{
    rewind->setTooltip(appendKeyDescription("Rewind the transport", shortcuts, "transport--rewind"));
    play->setTooltip(appendKeyDescription("Play the transport", shortcuts, "transport--play"));
    stop->setTooltip(appendKeyDescription("Stop the transport", shortcuts, "transport--stop"));
}

controller::Tag makeTransportTargetTag()
{
    controller::Tag tag;
    tag.setString("OwnerId", "transport");
    tag.setString("Type", "transport");
    return tag;
}

std::unique_ptr<MappableTransportComp> makeMappableTransportComp(controller::LocalMappings& localMappings,
                                                                 keyboard::Shortcuts& shortcuts,
                                                                 transport::TransportInfoSource& transport,
                                                                 PerFrame& perFrame,
                                                                 TransportControl& control)
{
    // The last four arguments follow the order of TransportComp's own constructor, which is why
    // shortcuts is passed a second time.
    auto bar = std::make_unique<MappableTransportComp>(makeTransportTargetTag(), localMappings, shortcuts,
                                                       transport, perFrame, shortcuts, control);
    // The button bounds are fixed and reach x 95 and y 39, so this size holds them all.
    bar->setSize(98, 40);
    return bar;
}
