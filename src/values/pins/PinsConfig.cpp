/*
 * Holds a list of typed, named pins behind a spin lock, so that other threads can read it while
 * the message thread edits, resizes or loads it. Single-field edits write in place under the lock;
 * resizing and loading build a new list first and swap it in. Each change notifies after the lock
 * is released, which lets listeners call the locking getters.
 */
#include "values/pins/PinsConfig.h"

#include "foundation/text/TextHelpers.h"
#include "foundation/files/XmlHelpers.h"

#include <algorithm>
#include <map>

// The initialisers rely on the members' declaration order: maximumPins reads the finished
// minimumPins, and pins copies defaults. A maximum below the minimum is raised to it, so limits of
// 4 and 2 become 4 and 4.
PinsConfig::PinsConfig(int minimum, int maximum, std::vector<Pin> d)
    : minimumPins(std::max(0, minimum)), maximumPins(std::max(minimumPins, maximum)), defaults(std::move(d)),
      pins(defaults)
{
    if (static_cast<int>(pins.size()) > maximumPins)
        pins.resize(static_cast<size_t>(maximumPins));
}

int PinsConfig::getNumPins() const
{
    SpinFlag::Holder hold(lock);
    return static_cast<int>(pins.size());
}

juce::String PinsConfig::getPinName(int index) const
{
    // Copying a juce::String only counts a reference: no allocation under the lock.
    juce::String name;
    {
        SpinFlag::Holder hold(lock);
        if (index >= 0 && index < static_cast<int>(pins.size()))
            name = pins[static_cast<size_t>(index)].name;
    }
    return name;
}

int PinsConfig::getPinType(int index) const
{
    SpinFlag::Holder hold(lock);
    return index >= 0 && index < static_cast<int>(pins.size()) ? pins[static_cast<size_t>(index)].type : 0;
}

bool PinsConfig::isPinActive(int index) const
{
    SpinFlag::Holder hold(lock);
    return index >= 0 && index < static_cast<int>(pins.size()) && pins[static_cast<size_t>(index)].active;
}

std::vector<PinsConfig::Pin> PinsConfig::getPins() const
{
    // The returned copy is built before `hold` is destroyed, so the whole list comes from one
    // locked moment.
    SpinFlag::Holder hold(lock);
    return pins;
}

juce::String PinsConfig::toSignature() const
{
    // An active type 0 pin "in" followed by an inactive type 1 pin "m" gives "pins0/1in/1/0m/".
    // The loop walks a copy, so the text is built without the lock.
    juce::String signature("pins");

    for (auto& pin : getPins())
    {
        signature << juce::String::charToString(static_cast<juce::juce_wchar>('0' + pin.type)) << "/"
                  << (pin.active ? "1" : "0") << pin.name << "/";
    }

    return signature;
}

bool PinsConfig::setPinName(int index, const juce::String& name)
{
    {
        SpinFlag::Holder hold(lock);
        if (index < 0 || index >= static_cast<int>(pins.size()))
            return false;
        pins[static_cast<size_t>(index)].name = name;
    }
    notifyChanged();
    return true;
}

bool PinsConfig::setPinType(int index, int type, bool active)
{
    {
        SpinFlag::Holder hold(lock);
        if (index < 0 || index >= static_cast<int>(pins.size()))
            return false;
        auto& pin = pins[static_cast<size_t>(index)];
        pin.type = type;
        pin.active = active;
    }
    notifyChanged();
    return true;
}

void PinsConfig::resize(int count)
{
    // Built outside the lock, swapped in under it: the lock never covers an allocation.
    auto resized = getPins();
    const auto target = static_cast<size_t>(std::max(0, count));

    if (resized.size() > target)
        resized.resize(target);

    // The current size is the next pin's index: growing from 2 to 4 asks for default pins 2 and 3.
    while (resized.size() < target)
        resized.push_back(makeDefaultPin(static_cast<int>(resized.size())));

    {
        SpinFlag::Holder hold(lock);
        // `resized` now holds the old list, which is freed when the method returns, after the lock
        // is released.
        std::swap(pins, resized);
    }
    notifyChanged();
}

void PinsConfig::restorePins(const std::map<int, Pin>& saved)
{
    {
        SpinFlag::Holder hold(lock);
        // Pins whose index is not in the map keep their current values.
        for (auto& [index, pin] : saved)
            if (index >= 0 && index < static_cast<int>(pins.size()))
                pins[static_cast<size_t>(index)] = pin;
    }
    notifyChanged();
}

int PinsConfig::constrainCount(int count) const noexcept
{
    // std::clamp needs ordered limits, which the constructor guarantees. With limits 2 and 8, a
    // count of 1 gives 2 and 12 gives 8.
    return std::clamp(count, minimumPins, maximumPins);
}

bool PinsConfig::loadFromXml(const juce::XmlElement& element)
{
    std::vector<Pin> loaded;

    for (auto* child : element.getChildWithTagNameIterator("Pin"))
    {
        const auto typeText = xml::getChildText(*child, "Type", {});
        // A missing or empty type means 0, while text that parseInt cannot read gives no value and
        // refuses the document.
        const auto type = typeText.isEmpty() ? std::optional<int>(0) : text::parseInt(typeText);

        if (!type || *type < 0 || *type > maximumPinType)
            return false;

        Pin pin;
        pin.type = *type;

        // Pins beyond the maximum are still checked, so a bad document is refused whole.
        if (static_cast<int>(loaded.size()) >= maximumPins)
            continue;

        // Only type 0 keeps a stored active flag; the other types load as inactive.
        pin.active = pin.type == 0 && xml::getChildBool(*child, "Active", false);
        pin.name = xml::getChildText(*child, "Name", {});
        loaded.push_back(std::move(pin));
    }

    // Padding continues the numbering: with a minimum of 3 and one loaded pin, the defaults made
    // are 1 and 2.
    while (static_cast<int>(loaded.size()) < minimumPins)
        loaded.push_back(makeDefaultPin(static_cast<int>(loaded.size())));

    {
        SpinFlag::Holder hold(lock);
        std::swap(pins, loaded);
    }
    notifyChanged();
    return true;
}

void PinsConfig::saveToXml(juce::XmlElement& element) const
{
    for (auto& pin : getPins())
    {
        auto* child = element.createNewChildElement("Pin");
        xml::addChildText(*child, "Name", pin.name);
        xml::addChildText(*child, "Type", pin.type);

        // Left out for other types, since loading would ignore it.
        if (pin.type == 0)
            xml::addChildText(*child, "Active", pin.active);
    }
}

PinsConfig::Pin PinsConfig::makeDefaultPin(int index) const
{
    // Without a default-name function the pin's name is empty.
    return {0, false, defaultName ? defaultName(index) : juce::String()};
}
