/*
 * Paints a menu row for a pattern, working from the item's local bounds on every call. The item
 * caches nothing: paint asks the thumbnail for its pattern, then has it draw into the disc, which
 * may rebuild a stale path first. Without a thumbnail or a pattern the row shows at most its
 * highlight. The text gets whatever width the disc leaves and is clipped to it.
 */
#include "ui/patterns/PatternItem.h"

#include "foundation/resources/FontHolder.h"
#include "patterns/Pattern.h"
#include "ui/patterns/PatternThumbnail.h"
#include "widgets/lookandfeel/Theme.h"

#include <algorithm>

std::unique_ptr<PatternItem> PatternItem::create(PatternThumbnail* thumbnail, bool current)
{
    return std::make_unique<PatternItem>(thumbnail, current);
}

// Passing true to the JUCE base makes a click on the item trigger it, so no mouse code is needed
// here.
PatternItem::PatternItem(PatternThumbnail* t, bool c)
    : juce::PopupMenu::CustomComponent(true), thumbnail(t), current(c)
{
}

void PatternItem::getIdealSize(int& idealWidth, int& idealHeight)
{
    idealWidth = 240;
    idealHeight = 42;
}

void PatternItem::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();
    juce::Colour textColour;

    if (isItemHighlighted())
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(bounds);
        textColour = findColour(juce::PopupMenu::highlightedTextColourId);
    }
    else
    {
        textColour = findColour(juce::PopupMenu::textColourId);
    }

    auto* pattern = thumbnail != nullptr ? thumbnail->getPattern() : nullptr;

    if (pattern == nullptr)
        return;

    const auto w10 = std::max(0, w - 10);
    const auto h10 = std::max(0, h - 10);
    // At the ideal 240 × 42 this gives w10 = 230, h10 = 32 and s = 32, a true circle. In a row
    // narrower than it is high, s shrinks with the width and the disc becomes an ellipse.
    const auto s = h10 == 0 ? 0 : std::min(w10, h10);

    const juce::Rectangle<float> disc((float)(x + 8), (float)(y + 5), (float)s, (float)h10);
    const auto colour = pattern->colour()->getColour();
    {
        // The saved state ends with this block, so the outline and the ring below are not cut by
        // the disc's clip.
        juce::Graphics::ScopedSaveState state(g);
        juce::Path clip;
        clip.addEllipse(disc);
        g.reduceClipRegion(clip);
        g.setColour(colour);
        g.fillRect(disc);
        // The thumbnail fills its path in the current colour, so this must be set before it draws.
        g.setColour(Theme::contrastingTextColour(colour));
        thumbnail->draw(g, disc);
    }
    g.setColour(juce::Colour(0xff000000));
    g.drawEllipse(disc, 1.0f);

    if (current)
    {
        g.setColour(juce::Colour(0xffffffff));
        // The ring lies 1.8 pixels outside the disc on each side, hence 3.6 more in each
        // dimension.
        g.drawEllipse((float)(x + 8) - 1.8f, (float)(y + 5) - 1.8f, std::max(0.0f, (float)s + 3.6f),
                      std::max(0.0f, (float)h10 + 3.6f), 1.5f);
    }

    // With w10 = 230 and s = 32 the rest is 198, the gap 10 and the text 186 wide, starting at x +
    // 48. A rest of 9 or less leaves no text width.
    const auto rest = w10 - s;
    const auto gap = rest > 9 ? 10 : rest;
    const auto textWidth = rest > 9 ? std::max(0, rest - 12) : 0;
    const juce::Rectangle<int> textArea(x + s + gap + 6, y + 6, textWidth, std::max(0, h10 - 2));

    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(textArea);

    auto* fonts = FontHolder::getInstance();
    juce::AttributedString title;
    title.setJustification(juce::Justification::centredLeft);
    title.setWordWrap(juce::AttributedString::none);
    title.append(pattern->name()->getValue() + "  ",
                 fonts->getSemiboldFont().withHeight(fontSizeForStep(2)), textColour);
    title.append(juce::String(pattern->getIndex()), fonts->getDefaultFont().withHeight(fontSizeForStep(-1)),
                 textColour);
    const auto half = textArea.getHeight() / 2;
    // The box is far wider than the row so that a long title runs on and is cut by the clip
    // region.
    title.draw(g, juce::Rectangle<int>(textArea.getX(), textArea.getY(), 10000, half).toFloat());

    juce::AttributedString desc;
    desc.setJustification(juce::Justification::topLeft);
    desc.setWordWrap(juce::AttributedString::byWord);
    desc.append(pattern->desc()->getValue(), fonts->getDefaultFont(), textColour);
    desc.draw(g, juce::Rectangle<int>(textArea.getX(), textArea.getY() + half, w, half).toFloat());
}
