#include "operators/io/ControllerChase.h"

namespace operators
{
namespace
{

/** The first index whose event lies after (`inclusive` false) or at or after (`inclusive` true) `time`. */
int firstIndexFrom(const juce::MidiMessageSequence& sequence, double time, bool inclusive) noexcept
{
    int low = 0, high = sequence.getNumEvents();
    while (low < high)
    {
        const int middle = low + (high - low) / 2;
        const double at = sequence.getEventPointer(middle)->message.getTimeStamp();
        if (inclusive ? at < time : at <= time)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

} // namespace

int ControllerChase::eventsUpTo(const juce::MidiMessageSequence& sequence, double time) noexcept
{
    return firstIndexFrom(sequence, time, false);
}

int ControllerChase::firstEventFrom(const juce::MidiMessageSequence& sequence, double time) noexcept
{
    return firstIndexFrom(sequence, time, true);
}

} // namespace operators
