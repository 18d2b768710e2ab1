#include "widgets/perframe/PerFrame.h"

PerFrame::PerFrame(bool startTicking)
{
    if (startTicking)
        startTimer(firstTickMilliseconds);
}

PerFrame::~PerFrame()
{
    stopTimer();
}

void PerFrame::tick()
{
    listeners.call([](Listener& l) { l.onFrame(); });
}

void PerFrame::timerCallback()
{
    if (first)
    {
        first = false;
        startTimer(frameMilliseconds);
    }

    tick();
}
