#pragma once

#include "core/transport/TransportInfoSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Mouse events handed straight to a component, and a transport whose state a test sets. */
namespace pointerinput
{
/** A press, drag or release at `at`, pressed first at `pressedAt`, with the buttons and keys given. */
inline juce::MouseEvent mouseAt(juce::Component& c, juce::Point<int> at, juce::Point<int> pressedAt,
                                juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &c, &c, now, pressedAt.toFloat(), now, 1, false);
}

/** A left click in the middle of the component, without moving between press and release. */
inline void click(juce::Component& button)
{
    const auto centre = button.getLocalBounds().getCentre();
    button.mouseDown(mouseAt(button, centre, centre));
    button.mouseUp(mouseAt(button, centre, centre));
}

class FakeTransport : public transport::TransportInfoSource
{
public:
    Info info;
    Info getTransportInfo() const override { return info; }
};
} // namespace pointerinput
