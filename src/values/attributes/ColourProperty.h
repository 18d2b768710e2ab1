#pragma once

#include "values/attributes/PersistableAttribute.h"

#include <juce_graphics/juce_graphics.h>

/**
    A colour setting ("borderColour", "backgroundColour", a pattern's "colour").
    Saved as "R", "G", "B" and "A" children, 0 to 255 each; a missing child reads
    0, so a missing "A" gives a transparent colour. Message thread.
*/
class ColourProperty : public PersistableAttribute
{
public:
    /** The current colour starts at the default. */
    explicit ColourProperty(juce::Colour defaultColour = {})
        : defaultColour(defaultColour), colour(defaultColour)
    {
    }

    juce::Colour getColour() const noexcept { return colour; }
    juce::Colour getDefaultColour() const noexcept { return defaultColour; }

    /** Stores and notifies only when the colour differs. */
    void setColour(juce::Colour newColour);

    /** Each channel cut to its low 8 bits; stored without comparison and notified. Always true. */
    bool loadFromXml(const juce::XmlElement& element) override;
    void saveToXml(juce::XmlElement& element) const override;

private:
    juce::Colour defaultColour;
    juce::Colour colour;
};
