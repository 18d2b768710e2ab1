/*
 * Paints the mixer's knobs, fader and level bars and lays out its text controls. The two knobs
 * share paintMixerKnob and differ only in the angles they pass, measured in radians clockwise from
 * twelve o'clock. The fader maps its value to a height instead, and the text controls switch the
 * knob off in favour of the value box. Level bars convert linear gains through the meter scale,
 * for the bar's height as well as its colour stops.
 */
#include "ui/pages/mixer/MixerKnobs.h"

#include "foundation/parameters/MeterScale.h"
#include "foundation/resources/FontHolder.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// The track spans 11/16 of a half turn either side of twelve o'clock.
constexpr float trackEnd = 2.159845f;
// Equals twice trackEnd, about 4.3197, so values from 0 to 1 cover the track from end to end.
constexpr float sweep = 22.0f * 0.0625f * pi;
// The focus arc lies in the gap at the bottom that the track leaves open, about 0.1 radians clear
// of either end.
constexpr float focusFrom = 2.2580197f;
constexpr float focusTo = 4.0251656f;
constexpr juce::uint32 trackColour = 0xff606060;
constexpr juce::uint32 unfocusedColour = 0xff404040;
constexpr juce::uint32 valueColour = 0xffefc300;
constexpr juce::uint32 pointerColour = 0xfff0f0f0;
constexpr StyleColour focusColour = 3;

void paintMixerKnob(AbstractRotary& knob, juce::Graphics& g, float valueFrom, float valueTo)
{
    const auto local = knob.getLocalBounds().toFloat();
    // Insets the box by 2 pixels a side to leave room for the strokes; the lower limit keeps a
    // tiny control from getting a negative size.
    const juce::Rectangle<float> box(local.getX() + 2.0f, local.getY() + 2.0f,
                                     juce::jmax(local.getWidth() - 4.0f, 0.0f),
                                     juce::jmax(local.getHeight() - 4.0f, 0.0f));
    const auto centre = box.getCentre();
    const float rx = box.getWidth() / 2.0f, ry = box.getHeight() / 2.0f;

    auto arc = [&](float from, float to)
    {
        juce::Path path;
        path.addCentredArc(centre.x, centre.y, rx, ry, 0.0f, from, to, true);
        return path;
    };

    g.setColour(juce::Colour(trackColour));
    g.strokePath(arc(-trackEnd, trackEnd), juce::PathStrokeType(1.5f));

    const bool focused = knob.shouldDrawFocus();
    g.setColour(focused ? getStyleColour(focusColour) : juce::Colour(unfocusedColour));
    g.strokePath(arc(focusFrom, focusTo), juce::PathStrokeType(focused ? 2.0f : 1.5f));

    auto value = arc(valueFrom, valueTo);
    // Extending the arc to the centre draws the pointer as part of the same stroke.
    value.lineTo(centre);
    g.setColour(juce::Colour(valueColour));
    g.strokePath(value,
                 juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

/** A gain's place on the meter scale whose top is +10 dB, 0 to 1; silence is 0. */
float scaled(float gain)
{
    // Written as a negated comparison so that NaN is caught along with zero and negative gains,
    // before the logarithm is taken.
    if (!(gain > 0.0f))
        return 0.0f;
    return static_cast<float>(meterScale::dbToScaled(20.0 * std::log10(double(gain)), meterScale::plusTenDb) /
                              100.0);
}
} // namespace

void PanSlider::resized()
{
    setKnobBounds(getLocalBounds());
    AbstractRotary::resized();
}

void PanSlider::paintKnob(juce::Graphics& g)
{
    // Value 0.5 gives angle 0 and leaves only the upright pointer; 0 and 1 give about -2.16 and
    // 2.16, the two ends of the track.
    paintMixerKnob(*this, g, 0.0f, (float(getValue()) - 0.5f) * sweep);
}

void SendAmountRotary::resized()
{
    setKnobBounds(getLocalBounds());
    AbstractRotary::resized();
}

void SendAmountRotary::paintKnob(juce::Graphics& g)
{
    paintMixerKnob(*this, g, -trackEnd, float(getValue()) * sweep - trackEnd);
}

void VuSlider::resized()
{
    setKnobBounds({2, 4, getWidth() - 2, getHeight() - 8});
    AbstractRotary::resized();
}

void VuSlider::paintKnob(juce::Graphics& g)
{
    const auto knob = getKnobBounds();
    const double range = getMaximum() - getMinimum();
    // An empty range would divide by zero, so the pointer then rests at the bottom.
    const double proportion = range > 0.0 ? (getValue() - getMinimum()) / range : 0.0;
    // Pixels grow downwards, so the offset is taken from the lower edge: bounds at y 4 with height
    // 100 and a proportion of 0.25 give 104 - 25 = 79.
    const auto yv = static_cast<float>((knob.getY() + knob.getHeight()) - knob.getHeight() * proportion);

    g.setColour(shouldDrawFocus() ? getStyleColour(focusColour) : juce::Colour(unfocusedColour));
    g.fillRect(juce::Rectangle<float>(getWidth() * 0.5f - 1.0f, 4.0f, 2.0f, float(getHeight() - 8)));

    const float kx = float(knob.getX());
    juce::Path pointer;
    pointer.addTriangle(kx + 2.0f, yv, kx + 10.0f, yv - 4.0f, kx + 10.0f, yv + 4.0f);
    g.setColour(juce::Colour(pointerColour));
    g.fillPath(pointer);
}

TextSlider::TextSlider(const LexicalConverter<double>* converter) : AbstractRotary(converter)
{
    setKnobPainted(false);
    setValueBoxVisible(true);
}

void TextSlider::resized()
{
    setValueBoxBounds(getLocalBounds());
    AbstractRotary::resized();
}

juce::TextEditor* TextSlider::createValueBoxEditor()
{
    auto* box = makeStyledTextEditor();
    box->setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
    box->setJustification(juce::Justification::centred);
    box->getProperties().set("has-no-highlight", true);
    return box;
}

// Starts from the base editor, keeping its transparent background and highlight property, and
// replaces only font and justification.
juce::TextEditor* SendTextSlider::createValueBoxEditor()
{
    auto* box = TextSlider::createValueBoxEditor();
    box->setFont(FontHolder::getInstance()->getDefaultFont().withHeight(fontSizeForStep(-1)));
    box->setJustification(juce::Justification::centredLeft);
    return box;
}

void paintLevelBar(const juce::Component& meter, juce::Graphics& g, float level, float peak, bool dim)
{
    const int w = meter.getWidth(), h = meter.getHeight();
    if (dim)
    {
        g.setColour(juce::Colour(0xff3d3f43));
    }
    else
    {
        // The gradient runs from the bottom to the top of the whole meter rather than of the bar,
        // so a given height has the same colour at every level.
        juce::ColourGradient gradient(juce::Colour(0xff3db872), 0.0f, float(h), juce::Colour(0xffb83d3d),
                                      0.0f, 0.0f, false);
        gradient.addColour(scaled(std::pow(10.0f, -12.0f / 20.0f)), juce::Colour(0xffb8ae3d));
        gradient.addColour(scaled(1.0f), juce::Colour(0xffb83d3d));
        g.setGradientFill(gradient);
    }

    // Truncates to whole pixels: a scaled level of 0.755 on a height of 50 fills 37.
    const int e = static_cast<int>(scaled(level) * h);
    g.fillRect(juce::Rectangle<float>(0.0f, float(h - e), float(w), float(e)));
    if (peak > level)
        g.fillRect(
            juce::Rectangle<float>(0.0f, float(h - static_cast<int>(scaled(peak) * h)), float(w), 1.0f));
}
