/*
 * Detects parameter changes by polling: each poll compares the current values with those last
 * reported and calls the listeners registered for all parameters or for the changed index. The
 * constructor records the starting values, so the first poll reports only what changed since then.
 * Listeners may be added or removed from within a callback.
 */
#include "core/ParameterMonitor.h"

#include "foundation/parameters/ParameterReader.h"

#include <algorithm>
#include <cmath>

ParameterMonitor::ParameterMonitor(const ParameterReader& readerToUse) : reader(readerToUse)
{
    const auto count = juce::jmax(0, reader.getNumParameters());
    lastSeen.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        lastSeen.push_back(reader.getParameterValue(i));
}

void ParameterMonitor::addListener(Listener* listener)
{
    // A listener may hold several entries. It is then called once for each matching entry, and a
    // single removeListener drops them all.
    entries.push_back({listener, true, {}});
}

void ParameterMonitor::addListener(int index, Listener* listener)
{
    entries.push_back({listener, false, {index}});
}

void ParameterMonitor::removeListener(Listener* listener)
{
    if (notifyDepth > 0)
    {
        for (auto& entry : entries)
            if (entry.listener == listener)
            {
                // Erasing here would shift the entries that poll is walking through, so the entry
                // is only emptied and the outermost poll removes it.
                entry.listener = nullptr;
                compactionNeeded = true;
            }
        return;
    }

    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [listener](const Entry& e) { return e.listener == listener; }),
                  entries.end());
}

bool ParameterMonitor::poll()
{
    bool changed = false;
    ++notifyDepth;

    for (size_t i = 0; i < lastSeen.size(); ++i)
    {
        const auto index = static_cast<int>(i);
        const auto value = reader.getParameterValue(index);

        // Compares with the last reported value, not the last polled one, so slow drift adds up:
        // steps of 0.0000004 are reported at the third, when the sum is 0.0000012.
        if (std::abs(value - lastSeen[i]) < 1.0e-6f)
            continue;

        lastSeen[i] = value;
        changed = true;

        // Entries added meanwhile wait for the next change.
        const auto count = entries.size();
        for (size_t e = 0; e < count; ++e)
        {
            const auto& entry = entries[e];
            if (entry.listener != nullptr && (entry.all || entry.indices.count(index) != 0))
                entry.listener->parameterChanged(index, value);
        }
    }

    if (--notifyDepth == 0 && compactionNeeded)
    {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const Entry& e) { return e.listener == nullptr; }),
                      entries.end());
        compactionNeeded = false;
    }

    return changed;
}
