/*
 * Finds changed parameters by comparing the reader's values with a remembered copy at each poll.
 */
#include "core/parameters/ParameterMonitor.h"

#include "foundation/parameters/ParameterReader.h"

#include <cmath>

ParameterMonitor::ParameterMonitor(const ParameterReader& readerToUse) : reader(readerToUse)
{
    // The count is fixed here, so parameters added later are not watched. A negative count becomes
    // 0, since the cast to size_t would make it huge.
    const auto count = juce::jmax(0, reader.getNumParameters());
    lastSeen.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        lastSeen.push_back(reader.getParameterValue(i));
}

void ParameterMonitor::addListener(Listener* listener)
{
    listeners.add(listener, {true, 0});
}

void ParameterMonitor::addListener(int index, Listener* listener)
{
    listeners.add(listener, {false, index});
}

void ParameterMonitor::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

bool ParameterMonitor::poll()
{
    bool changed = false;

    for (size_t i = 0; i < lastSeen.size(); ++i)
    {
        const auto index = static_cast<int>(i);
        const auto value = reader.getParameterValue(index);

        // A skipped value is not remembered, so slow drift adds up and is reported once it reaches
        // the limit.
        if (std::abs(value - lastSeen[i]) < 1.0e-6f)
            continue;

        // Stored before the listeners run, so a poll made from inside a listener does not report
        // this change again.
        lastSeen[i] = value;
        changed = true;

        // Entries added meanwhile wait for the next change.
        listeners.call(
            [index, value](Listener& listener, const Interest& interest)
            {
                if (interest.all || interest.index == index)
                    listener.parameterChanged(index, value);
            });
    }

    return changed;
}
