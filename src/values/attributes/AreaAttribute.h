#pragma once

#include "values/attributes/PersistableAttribute.h"

#include <juce_graphics/juce_graphics.h>

/**
    A rectangle setting: a module's box in the graph ("graphBounds") or on the
    panel ("PanelBounds"). Saved as "X", "Y", "Width" and "Height" children.
    Message thread.
*/
class AreaAttribute : public PersistableAttribute
{
public:
    /** Default and current rectangle both empty at the origin. */
    AreaAttribute() = default;

    /** Default and current rectangle both take the argument. */
    explicit AreaAttribute(juce::Rectangle<int> bounds) : defaultBounds(bounds), bounds(bounds) {}

    juce::Rectangle<int> getBounds() const noexcept { return bounds; }
    juce::Rectangle<int> getDefaultBounds() const noexcept { return defaultBounds; }

    /** Stores and notifies only when any of the four values differs. */
    void setBounds(juce::Rectangle<int> newBounds);

    /** A missing child reads 0; the rectangle is stored without comparison and notified. Always true. */
    bool loadFromXml(const juce::XmlElement& element) override;
    void saveToXml(juce::XmlElement& element) const override;

private:
    juce::Rectangle<int> defaultBounds;
    juce::Rectangle<int> bounds;
};
