#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace barDrag
{

/** A left-button mouse event of the desktop's main pointer at a point of the component. */
inline juce::MouseEvent leftMouse(juce::Component& c, juce::Point<int> at, juce::Point<int> downAt)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(),
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &c, &c, now, downAt.toFloat(), now, 1, at != downAt);
}

/** Presses the pointer on the component, moves it by the travels in turn, and lets go. */
inline void drag(juce::Component& c, std::initializer_list<juce::Point<int>> travels)
{
    const juce::Point<int> start(1, 1);
    c.mouseDown(leftMouse(c, start, start));
    for (auto travel : travels)
        c.mouseDrag(leftMouse(c, start + travel, start));
    c.mouseUp(leftMouse(c, start + *(travels.end() - 1), start));
}

} // namespace barDrag
