#pragma once

#include "ui/pages/timeline/Header.h"
#include "widgets/buttons/PushButton.h"
#include "widgets/buttons/ToggleButton.h"

#include <memory>

namespace arrange
{
class EnablementProxy;
class Lane;
} // namespace arrange

namespace mivo
{
class SvgPushButton;
class SvgToggleButton;
} // namespace mivo

/**
    One lane's header in the list: the lane's colour strip and name, a power
    toggle that switches the sequencer or curve on and off (one undo step,
    and mappable) and a close button that deletes the lane. Selected lanes
    are filled in the accent colour. The header itself takes no clicks: the
    list handles presses on it. Message thread.
*/
class Header::LaneHeader : public juce::Component,
                           private Broadcaster::Listener,
                           private mivo::PushButton::Listener,
                           private mivo::ToggleButton::Listener
{
public:
    /** The lane's operator or curve must exist; the content outlives the header. */
    LaneHeader(arrange::Lane& lane, Content& content);
    ~LaneHeader() override;

    /** Watches the "name" of a sequencer lane's operator or the name of a curve lane's curve. */
    static std::unique_ptr<NameWatcher> makeNameWatcher(arrange::Lane* lane, Content& content);
    /** Watches the sequencer's "colour" or the curve's colour. */
    static std::unique_ptr<ColourWatcher> makeColourWatcher(arrange::Lane* lane, Content& content);

    arrange::Lane& getLane() const noexcept { return lane; }
    const juce::String& getShownName() const noexcept { return name; }
    juce::Colour getShownColour() const noexcept { return colour; }
    bool isShownSelected() const noexcept { return selected; }
    mivo::SvgPushButton& getCloseButton() const noexcept { return *closeButton; }
    /** Null for a lane without an on/off switch. */
    mivo::SvgToggleButton* getPowerButton() const noexcept;

    void paint(juce::Graphics&) override;
    void resized() override;
    void handleCommandMessage(int commandId) override;

private:
    void broadcasterChanged(Broadcaster& source) override;
    void pushButtonClicked(mivo::PushButton*) override;
    void toggleStateChanged(mivo::ToggleButton*, bool on) override;
    void updateTooltips();

    arrange::Lane& lane;
    std::unique_ptr<arrange::EnablementProxy> proxy;
    std::unique_ptr<NameWatcher> nameWatcher;
    std::unique_ptr<ColourWatcher> colourWatcher;
    Content& content;
    juce::String name;
    juce::Colour colour;
    bool selected = false;
    std::unique_ptr<mivo::SvgPushButton> closeButton;
    std::unique_ptr<juce::Component> powerButton; // a mappable power toggle

    JUCE_DECLARE_NON_COPYABLE(LaneHeader)
};
