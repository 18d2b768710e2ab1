#include "timing/midi/MidiSinkRegistry.h"

MidiSinkRegistry::MidiSinkRegistry(MidiIndicators* i) : indicators(i), current(std::make_shared<Map>()) {}

void MidiSinkRegistry::add(const juce::String& name, std::shared_ptr<MidiSink> sink)
{
    auto copy = std::make_shared<Map>(*current);
    copy->emplace(name, std::move(sink));

    auto old = current;
    {
        const SpinFlag::Holder holder(spin);
        current = copy;
    }
    // old goes here, after the flag: sinks whose last owner was the old map die on this thread.
}

void MidiSinkRegistry::remove(const MidiSink* sink)
{
    auto copy = std::make_shared<Map>(*current);

    for (auto it = copy->begin(); it != copy->end();)
        it = it->second.get() == sink ? copy->erase(it) : std::next(it);

    auto old = current;
    {
        const SpinFlag::Holder holder(spin);
        current = copy;
    }
}

bool MidiSinkRegistry::contains(const juce::String& name) const
{
    return current->count(name) > 0;
}

std::shared_ptr<MidiSink> MidiSinkRegistry::find(const juce::String& name) const
{
    auto it = current->find(name);
    return it != current->end() ? it->second : nullptr;
}

void MidiSinkRegistry::flushAll(double sampleRate, int delaySamples)
{
    const SpinFlag::Holder holder(spin);
    const bool allOff = allNotesOffRequested.load(std::memory_order_relaxed);

    for (auto& entry : *current)
    {
        if (allOff)
            entry.second->sendAllNotesOff(0);

        entry.second->flush(sampleRate, delaySamples);
    }

    allNotesOffRequested.store(false, std::memory_order_relaxed);
}
