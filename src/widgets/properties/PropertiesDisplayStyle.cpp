/*
 * Draws the labels and group separators that PropertiesDisplay asks for while painting. A row's
 * flags pick the font and colour, then placeLabel() turns its label bounds into a text box, a
 * static step that depends on its arguments alone.
 */
#include "widgets/properties/PropertiesDisplayStyle.h"

#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace
{
const juce::Colour smallLabelColour(0xffe0e0e0);
const juce::Colour separatorColour(0xff242424);
constexpr StyleColour labelColourId = 5;
} // namespace

PropertiesDisplayStyle::PropertiesDisplayStyle()
    : labelFont(regularFont(0)), smallFont(regularFont(-1)), headingFont(boldFont(1))
{
}

PropertiesDisplayStyle::LabelPlacement PropertiesDisplayStyle::placeLabel(int flags, juce::Rectangle<int> box,
                                                                          int rowHeight, bool inGroup)
{
    // Only boxes over 30 pixels high are cut: with a rowHeight of 24, a 60-pixel box becomes 24
    // and its text 20 high, while a 28-pixel box stays centred over its full height.
    if (box.getHeight() > 30)
        box.setHeight(juce::jmax(0, rowHeight));

    const auto textBox = [&box](int x, int width)
    { return juce::Rectangle<int>(x + 2, box.getY() + 2, width, juce::jmax(0, box.getHeight() - 4)); };

    // Right alignment returns before the indents, so neither the group nor the indented flag
    // shifts such a label.
    if ((flags & PropertyEditor::rightAligned) != 0)
        return {textBox(box.getX(), juce::jmax(0, box.getWidth() - 10)), juce::Justification::centredRight};

    auto indent = inGroup ? 16 : 4;

    if ((flags & PropertyEditor::indented) != 0)
        indent += 8;

    // The indents add up: an indented row in a group gets 24, so a box 100 wide at x 0 has its
    // text at 26, 72 wide. The limit stops a narrow box from starting its text far beyond its
    // right edge.
    indent = juce::jmin(indent, box.getWidth());
    return {textBox(box.getX() + indent, juce::jmax(0, box.getWidth() - indent - 4)),
            juce::Justification::centredLeft};
}

void PropertiesDisplayStyle::drawPropertyLabel(juce::Graphics& g, PropertiesDisplay& display,
                                               PropertyEditor& row, int, bool inGroup)
{
    const auto flags = row.getFlags();

    if ((flags & PropertyEditor::hasLabel) == 0)
        return;

    // Heading is tested first, so a row that is also dim is drawn as a heading.
    if ((flags & PropertyEditor::heading) != 0)
    {
        g.setColour(getStyleColour(labelColourId));
        g.setFont(headingFont);
    }
    else if ((flags & PropertyEditor::dim) != 0)
    {
        g.setColour(smallLabelColour);
        g.setFont(smallFont);
    }
    else
    {
        g.setColour(getStyleColour(labelColourId));
        g.setFont(labelFont);
    }

    const auto placement = placeLabel(flags, row.getLabelBounds(), display.getRowHeight(), inGroup);
    g.drawText(row.getName(), placement.text, placement.justification, false);
}

void PropertiesDisplayStyle::drawGroupSeparator(juce::Graphics& g, const juce::Rectangle<int>& area)
{
    g.setColour(separatorColour);
    g.fillRect(area);
}

std::unique_ptr<PropertiesDisplay::Style> makePropertiesDisplayStyle()
{
    return std::make_unique<PropertiesDisplayStyle>();
}
