/*
 * Keeps a vector of pins sorted at all times, by ascending key or by an installed predicate.
 * Insertion halves over that order, so it depends on the list being sorted by the current rule;
 * lookups by key scan from the front, because a predicate's order need not follow the keys.
 */
#include "patch/pins/Pins.h"

#include <algorithm>

void Pins::addPin(int key, const juce::String& name, int type, bool trigger)
{
    // Upper bound by halving: the new pin goes after every pin it does not sort before.
    size_t first = 0;
    auto count = pins.size();

    while (count > 0)
    {
        const auto half = count / 2;

        // Equal keys move the search right. Adding 20 to 10, 20, 20, 30: half is 2, so first
        // becomes 3 and count 1; then 30 stops it and the pin goes in at 3.
        if (!goesBefore(key, pins[first + half].key))
        {
            first += half + 1;
            count -= half + 1;
        }
        else
        {
            count = half;
        }
    }

    pins.insert(pins.begin() + static_cast<std::ptrdiff_t>(first), Pin{key, name, type, trigger});
}

void Pins::removePin(int key)
{
    auto index = indexOf(key);
    if (index >= 0)
        pins.erase(pins.begin() + index);
}

int Pins::indexOf(int key) const noexcept
{
    for (size_t i = 0; i < pins.size(); ++i)
        if (pins[i].key == key)
            return static_cast<int>(i);

    return -1;
}

juce::String Pins::getPinName(int key) const
{
    auto index = indexOf(key);
    return index < 0 ? juce::String("inlet") : pins[static_cast<size_t>(index)].name;
}

void Pins::setSortPredicate(SortPredicate* predicate)
{
    jassert(predicate != nullptr);
    if (predicate == nullptr)
        return;

    sortPredicate = predicate;
    // Needed even when the same predicate is installed again after its order changed: addPin
    // searches by the predicate but never re-sorts.
    std::sort(pins.begin(), pins.end(),
              [predicate](const Pin& a, const Pin& b) { return predicate->lessThan(a.key, b.key); });
}

bool Pins::goesBefore(int newKey, int existingKey) const
{
    if (sortPredicate != nullptr)
        return sortPredicate->lessThan(newKey, existingKey);

    return newKey < existingKey;
}
