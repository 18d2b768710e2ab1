#pragma once

#include "support/WindowFixture.h"

using testsupport::GuiFixture;
using testsupport::WindowFixture;

/** A component that reports its own deletion. */
class WatchedComponent : public juce::Component
{
public:
    explicit WatchedComponent(bool& deletedFlag, int width = 340, int height = 96) : deleted(deletedFlag)
    {
        setSize(width, height);
    }

    ~WatchedComponent() override { deleted = true; }

private:
    bool& deleted;
};

/** A mouse event of the main mouse on the component at a local point. */
inline juce::MouseEvent mouseEventAt(juce::Component& component, juce::Point<int> at,
                                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto position = at.toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), position, mods,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false);
}

/** A vertical wheel movement on the component. */
inline juce::MouseWheelDetails wheelBy(float deltaY)
{
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = deltaY;
    return wheel;
}
