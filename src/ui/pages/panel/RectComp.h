#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace panel
{

/** A rounded rectangle, filled and outlined as its rectangle operator says; it takes no input. */
class RectComp : public juce::Component
{
public:
    struct Style
    {
        bool fill = true;
        juce::Colour fillColour;
        bool stroke = true;
        juce::Colour strokeColour;
        float strokeWidth = 1.0f;
        float radius = 0.0f;
    };

    RectComp();

    void setStyle(const Style& newStyle);
    const Style& getStyle() const noexcept { return style; }

    /** The rectangle both the fill and the outline use: the bounds inset by half the stroke width. */
    juce::Rectangle<float> getFrame() const;
    float getCornerRadius() const;
    bool drawsFill() const;
    bool drawsOutline() const;

    void paint(juce::Graphics&) override;

private:
    Style style;
};

} // namespace panel
