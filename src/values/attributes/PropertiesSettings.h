#pragma once

#include "values/attributes/PersistableAttribute.h"

#include <cstdint>
#include <set>

/**
    Remembers which groups of an object's property sheet are expanded, so that
    the sheet opens the same way after saving and loading ("openProperties" of
    every operator).

    The owner declares the groups open in a new sheet with addDefaultOpenGroup()
    before anything is loaded; the sheet then opens and closes groups as the
    user does. Saved as one "El" child per open group in name order; the
    defaults are not saved. Nothing here notifies. Message thread.
*/
class PropertiesSettings : public PersistableAttribute
{
public:
    /** Adds to the defaults, then makes the open groups an exact copy of them. */
    void addDefaultOpenGroup(const juce::String& group);

    void openGroup(const juce::String& group) { openGroups.insert(group); }
    void closeGroup(const juce::String& group) { openGroups.erase(group); }
    bool isGroupOpen(const juce::String& group) const { return openGroups.count(group) != 0; }

    void resetToDefaults() { openGroups = defaultOpenGroups; }

    /** The sheet's scroll offset; kept while the program runs, never saved. */
    void setScrollPosition(int position) noexcept { scrollPosition = position; }
    int getScrollPosition() const noexcept { return scrollPosition; }

    /** Replaces the open groups by the "El" children's texts; a saved empty set opens nothing. Always true.
     */
    bool loadFromXml(const juce::XmlElement& element) override;
    void saveToXml(juce::XmlElement& element) const override;

private:
    std::set<juce::String> defaultOpenGroups;
    std::set<juce::String> openGroups;
    std::int32_t scrollPosition = 0;
};
