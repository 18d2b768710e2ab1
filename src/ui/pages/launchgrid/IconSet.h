#pragma once

#include "ui/pages/launchgrid/SpriteCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace pattern
{

/**
    The grid's icons: play, the stop, continue and restart icons dark and grey,
    and the link icon.

    A grid paints the same few icons in the same few colours thousands of times,
    so the recoloured copies are made once per colour, and each icon at a given
    colour, size and place within a cell is rasterised once (SpriteCache).
    Colours are part of every key, so a theme that changes a cell's colours
    finds new entries; clearCaches() drops them all after a look-and-feel change.

    Message thread.
*/
class IconSet
{
public:
    enum Index
    {
        play = 0,
        stop = 1,
        continuePlaying = 2,
        restart = 3,
        stopDisabled = 4,
        continueDisabled = 5,
        restartDisabled = 6,
        link = 7
    };

    static constexpr int numIcons = 8;

    /** How long a colour is drawn: the cached copies are for lasting ones; an animated colour passes each
     * frame. */
    enum class Tint
    {
        lasting,
        passing
    };

    IconSet();
    ~IconSet();

    /** Null when the icon's file did not load. */
    juce::Drawable* get(int index) const noexcept;

    /**
        Draws the icon fitted into the box keeping its aspect ratio, centred;
        filled with the colour when one is given. Nothing for a missing icon.
        A passing colour is drawn directly through one reused copy of the icon
        and leaves nothing in the caches.
    */
    void draw(juce::Graphics& g, int index, juce::Rectangle<float> box,
              std::optional<juce::Colour> colour = std::nullopt, Tint tint = Tint::lasting);

    /** Drops the recoloured copies and the rasterised icons. */
    void clearCaches() noexcept;

    /** How many recoloured copies and rasterised icons are held. */
    std::pair<size_t, size_t> getCacheSizes() const noexcept { return {tinted.size(), sprites.size()}; }

private:
    /** The icon, or its copy filled with the colour. */
    juce::Drawable* find(int index, std::optional<juce::Colour> colour);

    std::array<std::unique_ptr<juce::Drawable>, numIcons> icons;
    /** Each icon's outline bounds in its own coordinates: where its ink can be. */
    std::array<juce::Rectangle<float>, numIcons> outlines;
    std::map<std::pair<int, juce::uint32>, std::unique_ptr<juce::Drawable>> tinted;
    /** Per icon, the copy that passing colours refill. */
    std::array<std::unique_ptr<juce::Drawable>, numIcons> scratch;
    SpriteCache sprites;

    JUCE_DECLARE_NON_COPYABLE(IconSet)
};

} // namespace pattern
