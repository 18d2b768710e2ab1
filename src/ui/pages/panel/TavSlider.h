#pragma once

#include "widgets/controls/AbstractRange.h"

namespace panel
{

/**
    The panel's bar slider: a rounded track with a fill between the fill
    start and the value and a rounded thumb, drawn from the style its
    controller sets. The value model and the mouse are AbstractRange's; the
    bar is the local bounds shortened along the drag axis by the thumb trim
    and the border width at both ends. Message thread.
*/
class TavSlider : public AbstractRange
{
public:
    struct Style
    {
        float borderWidth = 1.0f;
        juce::Colour borderColour{0xffffa500};
        float trackRadius = 10.0f;
        float trackSize = 20.0f;
        juce::Colour trackColour{0x80008000};
        juce::Colour fillColour{0xff800080};
        float trackFillStart = 0.0f;
        float thumbMainSize = 18.0f;
        float thumbCrossSize = 18.0f;
        float thumbRadius = 9.0f;
        juce::Colour thumbColour{0xff0000ff};
        float thumbTrim = 0.0f;

        bool operator==(const Style& other) const noexcept;
    };

    TavSlider();

    /** Stores the style and repaints when it changed, placing the bar again when its margins moved. */
    void setStyle(const Style& newStyle);
    const Style& getStyle() const noexcept { return style; }

    /** Where the proportion p (0 minimum, 1 maximum) of the value lies: 0 when the range is empty. */
    double proportionOf(double v) const;
    /** The thumb's rectangle for the current value. */
    juce::Rectangle<float> getThumbBounds() const;
    /** The filled part of the track, between the fill start and the value. */
    juce::Rectangle<float> getFillBounds() const;
    /** The track inside its border. */
    juce::Rectangle<float> getInnerTrack() const;

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    Style style;
};

} // namespace panel
