/*
 * Lays out and paints the rotary in two layers: a cached image of the static ring and a value
 * sweep stroked afresh on each paint. resized gives the knob and box bounds to the base class, and
 * paintKnob reads the knob bounds back. Both layers take their ellipse from sweepArea, so the
 * sweep lies on the ring.
 */
#include "widgets/controls/FlatRotary.h"

#include "foundation/resources/FontHolder.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace
{
// Angles are radians clockwise from twelve o'clock, as addCentredArc takes them: the ring runs
// from -123.75 to 123.75 degrees. The gap runs from 129.375 to 230.625, leaving 5.625 degrees free
// at each side.
constexpr float ringStart = -2.159845f;
constexpr float ringEnd = 2.159845f;
constexpr float gapStart = 2.2580197f;
constexpr float gapEnd = 4.0251656f;

void strokeArc(juce::Graphics& g, juce::Rectangle<float> area, float from, float to, float thickness)
{
    juce::Path arc;
    arc.addCentredArc(area.getCentreX(), area.getCentreY(), area.getWidth() * 0.5f, area.getHeight() * 0.5f,
                      0.0f, from, to, true);
    g.strokePath(arc, juce::PathStrokeType(thickness));
}

/** The knob less 2 px on every side: the ellipse every segment lies on. */
juce::Rectangle<float> sweepArea(juce::Rectangle<int> knob)
{
    return {knob.getX() + 2.0f, knob.getY() + 2.0f, static_cast<float>(std::max(0, knob.getWidth() - 4)),
            static_cast<float>(std::max(0, knob.getHeight() - 4))};
}

/** The grey ring and the bottom gap, the gap in the focus colour while focused by Tab. */
void paintRing(juce::Graphics& g, juce::Rectangle<float> area, bool focused)
{
    g.setColour(juce::Colour(0xff606060));
    strokeArc(g, area, ringStart, ringEnd, 1.5f);

    if (focused)
    {
        g.setColour(getStyleColour(3));
        strokeArc(g, area, gapStart, gapEnd, 2.0f);
    }
    else
    {
        g.setColour(juce::Colour(0xff404040));
        strokeArc(g, area, gapStart, gapEnd, 1.5f);
    }
}
} // namespace

FlatRotary::FlatRotary(const LexicalConverter<double>* converter) : AbstractRotary(converter)
{
    setDragMode(0);
    setValueBoxVisible(true);
}

void FlatRotary::resized()
{
    AbstractRotary::resized();

    const auto area = getLocalBounds();
    const auto h = area.getHeight();
    // The box takes up to 20 px, and the knob gets the rest less 3 px above and below: a height of
    // 60 gives a 34 px knob. At 26 px or less the knob is empty.
    const auto boxHeight = h < 20 ? h : 20;
    const auto size = h < 20 ? 0 : std::max(0, h - 26);

    setValueBoxBounds({area.getX(), area.getY() + h - boxHeight, area.getWidth(), boxHeight});
    setKnobBounds({(std::max(0, area.getWidth() - 6) - size) / 2, area.getY() + 3, size, size});
    setDragPixels(3.0 * size);
}

void FlatRotary::paintKnob(juce::Graphics& g)
{
    const auto knob = getKnobBounds();
    const auto focused = shouldDrawFocus();
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // Leaves before an image of zero size would be created.
    if (knob.isEmpty())
        return;

    if (!ringImage.isValid() || knob != ringKnob || scale != ringScale || focused != ringFocused)
    {
        ringKnob = knob;
        ringScale = scale;
        ringFocused = focused;
        // The image is sized in physical pixels, so a 34 px knob at scale 2 gets 68 x 68; the
        // transform lets paintRing keep working in logical pixels.
        ringImage = juce::Image(juce::Image::ARGB, juce::roundToInt(knob.getWidth() * scale),
                                juce::roundToInt(knob.getHeight() * scale), true);
        juce::Graphics ring(ringImage);
        ring.addTransform(juce::AffineTransform::scale(scale));
        paintRing(ring, sweepArea(knob.withZeroOrigin()), focused);
    }

    g.drawImage(ringImage, knob.toFloat());

    const auto area = sweepArea(knob);
    // The factor is 1.375 pi, the full 247.5 degrees. The value is used unscaled: 0.5 points
    // straight up and 1 ends at ringEnd.
    const auto sweepEnd = static_cast<float>(getValue()) * 22.0f * 0.0625f * juce::MathConstants<float>::pi +
                          ringStart;
    juce::Path sweep;
    sweep.addCentredArc(area.getCentreX(), area.getCentreY(), area.getWidth() * 0.5f, area.getHeight() * 0.5f,
                        0.0f, ringStart, sweepEnd, true);
    // Adds the pointer from the end of the arc to the centre; the path stays open, so no line
    // joins the centre to the start.
    sweep.lineTo(area.getCentre());
    g.setColour(juce::Colour(0xffefc300));
    g.strokePath(sweep, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::TextEditor* FlatRotary::createValueBoxEditor()
{
    auto* box = new mivo::StyledTextEditor();
    box->setJustification(juce::Justification::centred);
    box->getProperties().set(RYNLookAndFeel::noHighlightProperty, true);
    box->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    box->setFont(regularFont().withHeight(fontSizeForStep(-2)));
    return box;
}
