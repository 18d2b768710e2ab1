/*
 * Lays out a spinner's text box inside a border and paints the rounded background and outline
 * behind it. A new style only takes visible effect once the caller runs layoutChildren and
 * repaints, as setStyle just stores it.
 */
#include "ui/pages/panel/NumericValueDisplay.h"

#include "ui/pages/panel/ControllerBase.h"

namespace panel
{

NumericValueDisplay::NumericValueDisplay() : Spinner(nullptr, nullptr, nullptr)
{
    auto& box = getTextBox();
    box.getProperties().set("has-no-highlight", true);
    // A clear box lets the rounded background drawn in paint show through.
    box.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
}

void NumericValueDisplay::setStyle(const Style& newStyle)
{
    style = newStyle;
}

void NumericValueDisplay::layoutChildren()
{
    auto& box = getTextBox();
    const auto b = getLocalBounds().toFloat();
    const auto bw = style.borderWidth;
    // A border of 2 leaves 96 of a width of 100; one thicker than half the control leaves 0, not a
    // negative size.
    const juce::Rectangle<float> inner(b.getX() + bw, b.getY() + bw, std::max(0.0f, b.getWidth() - 2.0f * bw),
                                       std::max(0.0f, b.getHeight() - 2.0f * bw));
    box.setBounds(inner.getSmallestIntegerContainer());

    const auto fontHeight = box.getFont().getHeight();
    // Centres the line vertically: a box 30 high with a font height of 15 gets 7. Taller fonts
    // start at 0.
    const auto top = std::max(0, (int)(box.getHeight() - fontHeight) / 2);
    box.setIndents(4, top);
}

void NumericValueDisplay::paint(juce::Graphics& g)
{
    const auto frame = insetFrame(getLocalBounds().toFloat(), style.borderWidth);
    const auto r = cappedRadius(style.radius, getLocalBounds().toFloat());

    if (!style.backgroundColour.isTransparent())
    {
        g.setColour(style.backgroundColour);
        g.fillRoundedRectangle(frame, r);
    }
    if (!style.borderColour.isTransparent() && style.borderWidth > 0.0f)
    {
        g.setColour(style.borderColour);
        g.drawRoundedRectangle(frame, r, style.borderWidth);
    }
}

} // namespace panel
