#pragma once

#include <juce_graphics/juce_graphics.h>

/** The named, positioned element shared by property rows and groups. Message thread. */
class PropertyObject
{
public:
    explicit PropertyObject(const juce::String& name) : name(name) {}
    virtual ~PropertyObject() = default;

    juce::String getName() const { return name; }
    /** Within the display's content; empty until the display lays the element out. */
    void setBounds(juce::Rectangle<int> newBounds) noexcept { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const noexcept { return bounds; }

private:
    const juce::String name;
    juce::Rectangle<int> bounds;

    JUCE_DECLARE_NON_COPYABLE(PropertyObject)
};
