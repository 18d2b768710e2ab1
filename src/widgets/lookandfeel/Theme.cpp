/*
 * Keeps the panel colours in an array indexed by slot, with helpers that paint marks and derive
 * shades. The single instance comes from a lazy holder, which its destructor clears again. The
 * constructor and later callers both write through setColour, which tells the broadcaster of a
 * change. The const drawing helpers read their slots at each call, so they follow a change at the
 * next paint, while the static ones use fixed colours or their arguments.
 */
#include "widgets/lookandfeel/Theme.h"

#include "foundation/memory/LazyInstance.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace
{
LazyInstance<Theme>& instance()
{
    static LazyInstance<Theme> lazy;
    return lazy;
}

bool isSlot(int slot) noexcept
{
    return slot >= 0 && slot < Theme::numColours;
}
} // namespace

Theme* Theme::getInstance()
{
    return instance().get([] { return new Theme(); });
}

Theme::Theme()
{
    // The position in this list is the slot number, so inserting or moving an entry shifts the
    // meaning of those after it. Style colours are copied here once.
    const juce::Colour initial[numColours] = {
        juce::Colour(0xff101010), // 0 editor backdrop, dark separators
        juce::Colour(0xff424446), // 1 rack viewport
        getStyleColour(0),        // 2 tool bars, status bar, dialogs
        getStyleColour(1),        // 3 content areas
        juce::Colour(0xffc8c8c8), // 4 lane and grid bodies
        juce::Colour(0xffb8b8b8), // 5 lane backgrounds
        juce::Colour(0x1a000000), // 6 black at alpha 0.1, shading inside lanes
        juce::Colour(0xff2c2c34), // 7 headers and rulers
        juce::Colour(0xffc2c2c2), // 8 sequencer grid edges
        juce::Colour(0xffe5e5e5), // 9 sequencer grid, odd
        juce::Colour(0xffededed), // 10 sequencer grid, even
        juce::Colour(0xff1592e6), // 11 focus outlines, handles
        juce::Colour(0x602196f3), // 12 selection fill
        juce::Colour(0xffcd6732), // 13 insert points and reticles
        getStyleColour(4),        // 14 poly-pitch display
        getStyleColour(0),        // 15 panel and page tool bars
        juce::Colour(0xff287fbb), // 16 mixer strip names
        juce::Colour(0x8080e080), // 17 resize ghost, drop marker
        juce::Colour(0x80ff5555), // 18
    };

    for (int slot = 0; slot < numColours; ++slot)
        setColour(slot, initial[slot]);
}

Theme::~Theme()
{
    instance().clear(this);
}

juce::Colour Theme::getColour(int slot) const noexcept
{
    return isSlot(slot) ? colours[(size_t)slot] : juce::Colour();
}

void Theme::setColour(int slot, juce::Colour colour)
{
    // The range test must stay first, as it keeps a bad slot from indexing the array.
    if (!isSlot(slot) || colours[(size_t)slot] == colour)
        return;

    colours[(size_t)slot] = colour;
    // Sent after the store, so a listener that reads the slot gets the new colour.
    broadcaster.broadcast();
}

bool Theme::isLight(juce::Colour colour)
{
    // For a grey the result is its level: 0xff808080 gives about 0.50 and is light, 0xff606060
    // about 0.38 and is dark. Alpha plays no part.
    return colour.getPerceivedBrightness() > 0.45f;
}

juce::Colour Theme::contrastingTextColour(juce::Colour background)
{
    return juce::Colour(isLight(background) ? 0xff303030 : 0xffe0e0e0);
}

juce::Colour Theme::shadeForContrast(juce::Colour colour, float amount)
{
    return isLight(colour) ? colour.darker(amount) : colour.brighter(amount);
}

juce::Colour Theme::hoverShade(juce::Colour colour)
{
    return shadeForContrast(colour, 0.1f);
}

void Theme::drawTriangleMarker(juce::Graphics& g, const juce::Rectangle<float>& area)
{
    // Half the width, cut to whole pixels to keep the stem sharp. An area 11 wide and 20 high
    // gives 5: the triangle spans x 0 to 10 and the stem x 5 to 6, from y 5 to 20.
    const auto b = (float)(int)(area.getWidth() * 0.5f);
    const auto h = area.getHeight();

    juce::Path marker;
    marker.startNewSubPath(0.0f, 0.0f);
    marker.lineTo(b, b);
    marker.lineTo(b, h);
    marker.lineTo(b + 1.0f, h);
    marker.lineTo(b + 1.0f, b);
    marker.lineTo(2.0f * b, 0.0f);
    marker.closeSubPath();

    g.setColour(juce::Colour(0xff6272a4));
    g.fillPath(marker);
}

void Theme::fillCapsule(juce::Graphics& g, const juce::Rectangle<float>& area)
{
    g.setColour(juce::Colour(0xffcb4b16));
    g.fillRoundedRectangle(area, area.getHeight() * 0.5f);
}

void Theme::fillReticle(juce::Graphics& g, const juce::Rectangle<int>& area) const
{
    g.setColour(getColour(13));
    g.fillRect(area);
}

void Theme::drawFocusOutline(juce::Graphics& g, const juce::Rectangle<float>& area) const
{
    g.setColour(getColour(11));
    // drawRect draws inside its rectangle, so growing it by one pixel puts the line just outside:
    // for x 10 and width 20 it covers 9 to 10 and 30 to 31.
    g.drawRect(area.getX() - 1.0f, area.getY() - 1.0f, juce::jmax(0.0f, area.getWidth() + 2.0f),
               juce::jmax(0.0f, area.getHeight() + 2.0f), 1.0f);
}

void Theme::drawSelectionBox(juce::Graphics& g, const juce::Rectangle<int>& area) const
{
    const auto r = area.toFloat();
    g.setColour(juce::Colour(0xfff0f0f0));
    g.fillEllipse(r);
    g.setColour(getColour(11));
    // The stroke is centred on the edge, so half a pixel falls outside the area.
    g.drawEllipse(r, 1.0f);
}

void Theme::drawShadowedBox(juce::Graphics& g, const juce::Rectangle<int>& area)
{
    const auto r = area.toFloat();
    g.fillCheckerBoard(r, 10.0f, 10.0f, juce::Colour(0x40fefefe), juce::Colour(0x40a0a0a0));
    g.setColour(juce::Colour(0xa0808080));
    g.drawRect(r, 1.0f);
}
