/*
 * Runs the blink on a single timer, whose interval setPosition lengthens and the next blink sets
 * back.
 */
#include "ui/pages/timeline/ArrCaret.h"

ArrCaret::ArrCaret()
{
    setInterceptsMouseClicks(false, false);
    setAlwaysOnTop(true);
    startTimer(blinkInterval);
}

ArrCaret::~ArrCaret()
{
    stopTimer();
}

bool ArrCaret::setPosition(std::int64_t tick)
{
    if (tick == position)
        return false;

    // Restarting the timer discards the pending blink, so the line stays lit for the whole hold.
    startTimer(holdAfterMove);
    position = tick;
    blinkOn = true;
    repaint();
    return true;
}

void ArrCaret::blink()
{
    if (isVisible())
    {
        blinkOn = !blinkOn;
        repaint();
    }

    startTimer(blinkInterval);
}

void ArrCaret::paint(juce::Graphics& g)
{
    if (blinkOn)
        g.fillAll(juce::Colour(colour));
}
