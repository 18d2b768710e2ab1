#pragma once

#include "foundation/notification/Broadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VisibleTime;

/**
    The rows above the lanes: the bar and beat labels of the visible grid,
    the time-signature and tempo marks. It draws what the body's VisibleTime
    holds and repaints when that is refilled; it takes no clicks of its own
    yet, so presses reach the body. Message thread.
*/
class RulerComp : public juce::Component, private Broadcaster::Listener
{
public:
    /** The visible time must outlive the ruler. */
    explicit RulerComp(VisibleTime& visibleTime);
    ~RulerComp() override;

    void paint(juce::Graphics&) override;

private:
    void broadcasterChanged(Broadcaster&) override { repaint(); }

    VisibleTime& visibleTime;
};
