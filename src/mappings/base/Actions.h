#pragma once

#include <juce_core/juce_core.h>

namespace controller
{

/**
    The named actions a sink offers (play, stop, gate on...), in a fixed order, and
    which one a new mapping uses by default for each role (0: on, true or fired;
    1: off or false; 2: kept, unused). Immutable; lives as long as its sink.
*/
class Actions
{
public:
    virtual ~Actions() = default;
    virtual int getNumActions() const = 0;
    virtual juce::String getName(int index) const = 0;
    virtual int getDefault(int role) const = 0;
};

} // namespace controller
