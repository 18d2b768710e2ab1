#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

/**
    The timeline's edit caret: a blinking one-pixel line as tall as the lane
    area, ruler included, at a tick. It never takes clicks and stays on top;
    the body places it. A move shows it solid for a second before it blinks
    again every 500 ms. Message thread.
*/
class ArrCaret : public juce::Component, private juce::Timer
{
public:
    static constexpr juce::uint32 colour = 0xff2196f3;
    static constexpr int blinkInterval = 500;
    static constexpr int holdAfterMove = 1000;

    ArrCaret();
    ~ArrCaret() override;

    std::int64_t getPosition() const noexcept { return position; }
    /** True when the position changed: the blink restarts, solid for holdAfterMove ms. */
    bool setPosition(std::int64_t tick);
    bool isBlinkOn() const noexcept { return blinkOn; }
    /** The blink timer's next interval, for tests. */
    int getBlinkInterval() const noexcept { return getTimerInterval(); }
    /** One tick of the blink timer, as the timer runs it. */
    void blink();

    void paint(juce::Graphics&) override;

private:
    void timerCallback() override { blink(); }

    std::int64_t position = 0;
    bool blinkOn = true;
};
