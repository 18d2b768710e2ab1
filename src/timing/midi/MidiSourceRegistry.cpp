#include "timing/midi/MidiSourceRegistry.h"

#include <cmath>

MidiSourceRegistry::MidiSourceRegistry(MidiIndicators* i) : indicators(i), current(std::make_shared<Map>()) {}

void MidiSourceRegistry::add(const juce::String& name, std::shared_ptr<MidiSource> source)
{
    source->prepare(sampleRate);

    auto copy = std::make_shared<Map>(*current);
    copy->emplace(name, std::move(source));

    auto old = current;
    {
        const SpinFlag::Holder holder(spin);
        current = copy;
    }
}

void MidiSourceRegistry::remove(const MidiSource* source)
{
    auto copy = std::make_shared<Map>(*current);

    for (auto it = copy->begin(); it != copy->end();)
        it = it->second.get() == source ? copy->erase(it) : std::next(it);

    auto old = current;
    {
        const SpinFlag::Holder holder(spin);
        current = copy;
    }
}

bool MidiSourceRegistry::contains(const juce::String& name) const
{
    return current->count(name) > 0;
}

std::shared_ptr<MidiSource> MidiSourceRegistry::find(const juce::String& name) const
{
    auto it = current->find(name);
    return it != current->end() ? it->second : nullptr;
}

void MidiSourceRegistry::setSampleRate(double rate)
{
    if (rate == sampleRate && !std::isnan(rate))
        return;

    sampleRate = rate;
    const SpinFlag::Holder holder(spin);

    for (auto& entry : *current)
        entry.second->prepare(rate);
}

void MidiSourceRegistry::fillAll(const juce::MidiBuffer& hostMidi, int numSamples)
{
    const SpinFlag::Holder holder(spin);

    for (auto& entry : *current)
        entry.second->fillBlock(hostMidi, numSamples);
}
