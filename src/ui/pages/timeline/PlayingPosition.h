#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The play-position marker of the timeline: a 16 px strip as tall as the lane
    area with a downward triangle and a stem. It exists only while the
    transport plays and never takes clicks. Message thread.
*/
class PlayingPosition : public juce::Component
{
public:
    static constexpr juce::uint32 colour = 0xff6272a4;

    PlayingPosition();
    void paint(juce::Graphics&) override;
};
