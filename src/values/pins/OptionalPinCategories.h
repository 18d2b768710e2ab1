#pragma once

#include "values/attributes/PersistableAttribute.h"

#include <map>
#include <vector>

class PatchLookup;
class PinList;

/**
    Groups of optional pins that the user shows or hides ("optionalPins" of the
    step sequencers and the arpeggiator). The operator declares its categories
    once, in its constructor; afterwards only their enabled flags change.

    Saved as a "Categories" element naming each enabled category. Message thread.
*/
class OptionalPinCategories : public PersistableAttribute
{
public:
    class Category
    {
    public:
        /** The four values the operator's pin list takes when the pin is shown. */
        struct Pin
        {
            int key;
            bool inlet;
            juce::String name;
            int type;
            int flags;
        };

        Category(const juce::String& name, bool enabled)
            : name(name), declaredEnabled(enabled), enabled(enabled)
        {
        }

        /** Appends a pin; used while the operator declares its categories. */
        void addPin(int key, bool inlet, const juce::String& pinName, int type, int flags);

        const juce::String& getName() const noexcept { return name; }
        const std::vector<Pin>& getPins() const noexcept { return pins; }
        bool isEnabled() const noexcept { return enabled; }
        bool isDeclaredEnabled() const noexcept { return declaredEnabled; }

    private:
        friend class OptionalPinCategories;

        juce::String name;
        std::vector<Pin> pins;
        bool declaredEnabled;
        bool enabled;
    };

    OptionalPinCategories() = default;

    /** The category of that name; an existing one is returned unchanged. */
    Category& addCategory(const juce::String& name, bool enabled);

    /** Null when there is none. */
    Category* findCategory(const juce::String& name);
    const Category* findCategory(const juce::String& name) const;

    /** Sets a category's flag and notifies; false (and nothing) when the category is unknown. */
    bool setCategoryEnabled(const juce::String& name, bool enabled);

    /**
        True when the category exists and no cable ends at any of its inlet pins or
        starts at any of its outlet pins of that operator; an absent category gives
        false, one without pins true.
    */
    bool isCategoryUnconnected(int operatorId, const juce::String& name, const PatchLookup& patch) const;

    /** Removes every category pin from the lists, adds those of the enabled categories, then announces both
     * lists. */
    void applyToPins(PinList& inlets, PinList& outlets) const;

    /** Clears every flag, then enables each named known category; unknown names are ignored. Notifies; true.
     */
    bool loadFromXml(const juce::XmlElement& element) override;
    void saveToXml(juce::XmlElement& element) const override;

private:
    std::map<juce::String, Category> categories;
};
