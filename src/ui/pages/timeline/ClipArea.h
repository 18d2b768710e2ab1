#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The container of the timeline's lane components: clicks on it pass to its children only. Message thread.
 */
class ClipArea : public juce::Component
{
public:
    ClipArea() { setInterceptsMouseClicks(false, true); }
};
