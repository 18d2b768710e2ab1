#include "ui/pages/launchgrid/SpriteCache.h"

#include <cstring>

namespace pattern
{

bool SpriteCache::canBlit(juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
}

SpriteCache::Sprite SpriteCache::render(juce::Rectangle<float> ink, const Renderer& render)
{
    const auto area = ink.getSmallestIntegerContainer().expanded(1);

    if (area.isEmpty())
        return {};

    juce::Image image(juce::Image::ARGB, area.getWidth(), area.getHeight(), true);

    {
        juce::Graphics painter(image);
        painter.setOrigin(-area.getPosition());
        render(painter);
    }

    // Transparent pixels leave the screen as it is: the sprite keeps only the rectangle that holds ink, since
    // every pixel it keeps is blended on every paint.
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    juce::Rectangle<int> used;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour(x, y).getAlpha() != 0)
                used = used.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : used.getUnion({x, y, 1, 1});

    if (used.isEmpty())
        return {};

    Sprite sprite{juce::Image(juce::Image::ARGB, used.getWidth(), used.getHeight(), false),
                  area.getPosition() + used.getPosition()};
    const juce::Image::BitmapData target(sprite.image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < used.getHeight(); ++y)
        std::memcpy(target.getLinePointer(y), pixels.getPixelPointer(used.getX(), used.getY() + y),
                    (size_t)(used.getWidth() * pixels.pixelStride));

    return sprite;
}

void SpriteCache::blit(juce::Graphics& g, const Sprite& sprite)
{
    if (!sprite.isValid())
        return;

    // The image carries its own colours and coverage: the colour the caller left set must not fade it.
    juce::Graphics::ScopedSaveState state(g);
    g.setOpacity(1.0f);
    g.drawImageAt(sprite.image, sprite.position.x, sprite.position.y);
}

void SpriteCache::draw(juce::Graphics& g, const Key& key, const std::function<juce::Rectangle<float>()>& ink,
                       const Renderer& renderer)
{
    if (!canBlit(g))
    {
        renderer(g);
        return;
    }

    auto found = sprites.find(key);

    if (found == sprites.end())
    {
        if (sprites.size() >= maxEntries)
            sprites.clear();

        found = sprites.emplace(key, render(ink(), renderer)).first;
    }

    blit(g, found->second);
}

} // namespace pattern
