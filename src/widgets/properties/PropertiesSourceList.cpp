/*
 * Holds the sources in the order they were added, so a name shared by two finds the earlier one;
 * the lookup skips null entries.
 */
#include "widgets/properties/PropertiesSourceList.h"

#include "widgets/properties/PropertiesSource.h"

#include <algorithm>

void PropertiesSourceList::add(PropertiesSource* source)
{
    sources.push_back(source);
}

void PropertiesSourceList::remove(PropertiesSource* source)
{
    // Later sources move down, so their indexes change.
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

PropertiesSource* PropertiesSourceList::findByName(const juce::String& name) const
{
    for (auto* source : sources)
        if (source != nullptr && source->getName() == name)
            return source;

    return nullptr;
}
