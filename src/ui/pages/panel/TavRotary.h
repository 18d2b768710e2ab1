#pragma once

#include "widgets/controls/AbstractRotary.h"

namespace panel
{

/**
    The panel's rotary: a track arc over 1.375π (from −0.6875π to +0.6875π,
    clockwise from 12 o'clock), a fill arc from the fill start to the value,
    a round dial and a notch pointing at the value, drawn from the style its
    controller sets. The value model, mouse and keys are AbstractRotary's.
    Message thread.
*/
class TavRotary : public AbstractRotary
{
public:
    static constexpr float sweepStart = -0.6875f * juce::MathConstants<float>::pi;
    static constexpr float sweep = 1.375f * juce::MathConstants<float>::pi;

    struct Style
    {
        float trackRadius = 30.0f;
        float trackWidth = 1.0f;
        float trackFillWidth = 4.0f;
        juce::Colour trackColour{0xff808080};
        juce::Colour trackFillColour{0xffffa500};
        float trackFillStart = 0.0f;
        float dialRadius = 30.0f;
        float borderWidth = 1.0f;
        juce::Colour borderColour{0xff404040};
        juce::Colour dialColour{0xffd0d0d0};
        float notchStartRadius = 10.0f;
        float notchEndRadius = 30.0f;
        float notchWidth = 2.0f;
        juce::Colour notchColour{0xffffa500};
    };

    TavRotary();

    void setStyle(const Style& newStyle);
    const Style& getStyle() const noexcept { return style; }

    /** The angle of a proportion of the range. */
    static float angleOf(double proportion) { return sweepStart + (float)proportion * sweep; }
    /** The notch's angle: that of the value's proportion, 0 when the range is empty. */
    float getNotchAngle() const;
    /** The fill arc's two angles, from the fill start (clamped into the range) to the value. */
    std::pair<float, float> getFillAngles() const;

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    double proportionOf(double v) const;

    Style style;
};

} // namespace panel
