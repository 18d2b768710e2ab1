#pragma once

#include "widgets/properties/PropertiesDisplay.h"

#include <memory>

/**
    The look-and-feel's way of drawing a property sheet: row labels in the
    program's fonts and palette, and the line under each group.
*/
class PropertiesDisplayStyle : public PropertiesDisplay::Style
{
public:
    PropertiesDisplayStyle();

    void drawPropertyLabel(juce::Graphics&, PropertiesDisplay&, PropertyEditor& row, int rowIndex,
                           bool inGroup) override;
    void drawGroupSeparator(juce::Graphics&, const juce::Rectangle<int>& area) override;

    /** Where a label's text goes and how it is aligned inside that box. */
    struct LabelPlacement
    {
        juce::Rectangle<int> text;
        juce::Justification justification;
    };

    /** The text box for a row's label bounds and flags; a tall row keeps its
        label beside its first line, which is rowHeight high.
    */
    static LabelPlacement placeLabel(int flags, juce::Rectangle<int> labelBounds, int rowHeight,
                                     bool inGroup);

private:
    const juce::Font labelFont;
    const juce::Font smallFont;
    const juce::Font headingFont;
};

/** A new style of the look-and-feel; the caller owns it. */
std::unique_ptr<PropertiesDisplay::Style> makePropertiesDisplayStyle();
