/*
 * Splits a meter's bounds into an icon column and a text column and draws both, switching to the
 * icon alone when there is no room for text.
 */
#include "ui/header/MeterLayout.h"

#include "foundation/resources/FontHolder.h"

namespace meterlayout
{

juce::Rectangle<int> iconArea(juce::Rectangle<int> b)
{
    if (b.getWidth() > 21)
        return {b.getX() + 3, b.getY() + 3, 16, std::max(b.getHeight() - 6, 0)};

    return {b.getX() + 3, b.getY() + 3, std::max(b.getWidth() - 6, 0), std::max(b.getHeight() - 6, 0)};
}

juce::Rectangle<int> textArea(juce::Rectangle<int> b)
{
    const auto x = b.getWidth() > 21 ? b.getX() + 22 : b.getX() + b.getWidth();
    const auto w = b.getWidth() > 21 ? b.getWidth() - 22 : 0;
    // At width 60 the column starts at 22 and is 38 wide, so the text gets 36 px from 24. At width
    // 23 the column is 1 px, so the start moves by 1 only and the width becomes 0, staying inside
    // the bounds.
    return {x + std::min(w, 2), b.getY(), std::max(w - 2, 0), b.getHeight()};
}

void paint(juce::Graphics& g, juce::Rectangle<int> bounds, juce::Drawable* icon, const juce::String& text,
           const juce::Font& font, juce::Colour textColour)
{
    if (icon != nullptr)
        icon->drawWithin(g, iconArea(bounds).toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);

    g.setFont(font);
    g.setColour(textColour);
    g.drawText(text, textArea(bounds), juce::Justification::centredLeft, false);
}

juce::Font font()
{
    return FontHolder::getInstance()->getRegularFont().withPointHeight(10.0f);
}

} // namespace meterlayout
