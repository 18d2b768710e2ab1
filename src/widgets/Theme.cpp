#include "widgets/Theme.h"

#include "foundation/memory/LazyInstance.h"
#include "widgets/StyleColours.h"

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
    if (!isSlot(slot) || colours[(size_t)slot] == colour)
        return;

    colours[(size_t)slot] = colour;
    broadcaster.broadcast();
}
