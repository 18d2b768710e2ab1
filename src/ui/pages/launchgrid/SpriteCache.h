#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <tuple>

namespace pattern
{

/**
    Small pictures (icons, dots, cell texts) rasterised once into images and
    copied onto the screen afterwards, so that a paint of thousands of cells
    does not fill the same complex paths and glyphs over and over.

    A picture is known by its key: what it shows, its colour and where it is
    placed in the painting's own coordinates. Cells paint under integer
    origins, so one image serves every cell that draws the same thing at the
    same place within itself. A copy is only taken where it lands pixel for
    pixel: on a context of scale 1; any other scale draws the picture directly.

    The image holds what the picture's drawing leaves on a transparent
    background, so blending it gives the pixels of drawing directly, up to the
    rounding of an edge pixel's coverage in its last bit or two.

    Message thread. Bounded: past its number of pictures the cache starts anew.
*/
class SpriteCache
{
public:
    struct Key
    {
        /** What is drawn, in the caller's own numbering. */
        int picture = 0;
        juce::uint32 argb = 0;
        /** Where it is placed. */
        juce::Rectangle<float> area;
        /** The text a picture of text shows. */
        juce::String text;

        bool operator<(const Key& other) const noexcept { return fields() < other.fields(); }

    private:
        std::tuple<int, juce::uint32, float, float, float, float, const juce::String&> fields() const noexcept
        {
            return {picture, argb, area.getX(), area.getY(), area.getWidth(), area.getHeight(), text};
        }
    };

    /** One rasterised picture and where its image goes. */
    struct Sprite
    {
        juce::Image image;
        juce::Point<int> position;

        bool isValid() const noexcept { return image.isValid(); }
    };

    using Renderer = std::function<void(juce::Graphics&)>;

    /** Holds at most that many pictures. */
    explicit SpriteCache(size_t maxEntries = 256) : maxEntries(maxEntries) {}

    /**
        Draws the picture: from its image when the context allows, else by
        calling `render` on the context. `render` draws the picture in the
        context's coordinates and touches no pixel outside `ink` enlarged by a
        pixel on every side; `ink` is asked for only when the picture is made.
    */
    void draw(juce::Graphics& g, const Key& key, const std::function<juce::Rectangle<float>()>& ink,
              const Renderer& render);

    /** Forgets every image: after a change of anything the pictures depend on. */
    void clear() noexcept { sprites.clear(); }

    size_t size() const noexcept { return sprites.size(); }

    /** Whether a sprite lands on this context pixel for pixel. */
    static bool canBlit(juce::Graphics& g);
    /** Rasterises what `render` draws inside `ink` (enlarged by a pixel); invalid for an empty area. */
    static Sprite render(juce::Rectangle<float> ink, const Renderer& render);
    /** Copies the sprite onto the context at full opacity, whatever colour the context holds. */
    static void blit(juce::Graphics& g, const Sprite& sprite);

private:
    const size_t maxEntries;
    std::map<Key, Sprite> sprites;
};

} // namespace pattern
