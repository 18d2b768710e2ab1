/*
 * Keeps named groups of pins and rebuilds an operator's inlet and outlet lists from the groups
 * that are enabled. Categories and their pins are declared first; loading and toggling then change
 * flags and notify, but leave the pin lists alone until applyToPins runs. Saved data holds names
 * only, so the categories must be declared before loadFromXml can match them.
 */
#include "values/pins/OptionalPinCategories.h"

#include "values/attributes/PatchLookup.h"
#include "values/pins/PinList.h"

void OptionalPinCategories::Category::addPin(int key, bool inlet, const juce::String& pinName, int type,
                                             int flags)
{
    pins.push_back({key, inlet, pinName, type, flags});
}

OptionalPinCategories::Category& OptionalPinCategories::addCategory(const juce::String& name, bool enabled)
{
    auto found = categories.find(name);
    if (found != categories.end())
        return found->second;

    // Map entries stay where they are when others are inserted, so the returned reference remains
    // good for addPin calls after further categories are added.
    return categories.emplace(name, Category(name, enabled)).first->second;
}

OptionalPinCategories::Category* OptionalPinCategories::findCategory(const juce::String& name)
{
    auto found = categories.find(name);
    return found == categories.end() ? nullptr : &found->second;
}

const OptionalPinCategories::Category* OptionalPinCategories::findCategory(const juce::String& name) const
{
    auto found = categories.find(name);
    return found == categories.end() ? nullptr : &found->second;
}

bool OptionalPinCategories::setCategoryEnabled(const juce::String& name, bool enabled)
{
    auto* category = findCategory(name);
    if (category == nullptr)
        return false;

    // Notifies even when the flag already had this value.
    category->enabled = enabled;
    notifyChanged();
    return true;
}

bool OptionalPinCategories::isCategoryUnconnected(int operatorId, const juce::String& name,
                                                  const PatchLookup& patch) const
{
    auto* category = findCategory(name);
    if (category == nullptr)
        return false;

    for (auto& pin : category->pins)
    {
        // An inlet can only be the end of a cable and an outlet only its start, so each pin needs
        // one lookup.
        const auto connected =
            pin.inlet ? patch.hasCableInto(operatorId, pin.key) : patch.hasCableFrom(operatorId, pin.key);
        if (connected)
            return false;
    }

    return true;
}

void OptionalPinCategories::applyToPins(PinList& inlets, PinList& outlets) const
{
    // Removal is a separate pass over all categories: enabled pins are not added twice, and a
    // disabled category cannot take out a pin that an enabled one sharing its key has just added.
    for (auto& [name, category] : categories)
        for (auto& pin : category.pins)
        {
            auto& list = pin.inlet ? inlets : outlets;
            if (list.contains(pin.key))
                list.removePin(pin.key);
        }

    for (auto& [name, category] : categories)
        if (category.enabled)
            for (auto& pin : category.pins)
                (pin.inlet ? inlets : outlets).addPin(pin.key, pin.name, pin.type, pin.flags != 0);

    // Announced only once both lists are complete, so no listener is told of a change while one is
    // half rebuilt.
    inlets.announceChange();
    outlets.announceChange();
}

bool OptionalPinCategories::loadFromXml(const juce::XmlElement& element)
{
    // Flags declared as enabled are cleared too, so an element without "Categories" leaves every
    // category disabled.
    for (auto& [name, category] : categories)
        category.enabled = false;

    if (auto* list = element.getChildByName("Categories"))
        for (auto* child : list->getChildWithTagNameIterator("Category"))
            if (auto* category = findCategory(child->getAllSubText()))
                category->enabled = true;

    notifyChanged();
    return true;
}

void OptionalPinCategories::saveToXml(juce::XmlElement& element) const
{
    // Written even when nothing is enabled; the names follow in the map's sorted order.
    auto* list = element.createNewChildElement("Categories");

    for (auto& [name, category] : categories)
        if (category.enabled)
            list->createNewChildElement("Category")->addTextElement(name);
}
