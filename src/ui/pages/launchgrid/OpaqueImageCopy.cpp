#include "ui/pages/launchgrid/OpaqueImageCopy.h"

#include <cstring>

namespace pattern::opaqueimage
{

namespace
{

using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;
using RectangleRegion = juce::RenderingHelpers::ClipRegions<SavedState>::RectangleListRegion;

/** The renderer keeps its current state protected; a member pointer formed in a derived class reaches it. */
struct StateOf : juce::LowLevelGraphicsSoftwareRenderer
{
    static SavedState& get(juce::LowLevelGraphicsSoftwareRenderer& renderer)
    {
        return *(renderer.*(&StateOf::stack));
    }
};

/** The state to write into, or null where only drawing through the context gives the right pixels. */
SavedState* writableState(juce::Graphics& g)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*>(&g.getInternalContext());

    if (renderer == nullptr)
        return nullptr;

    auto& state = StateOf::get(*renderer);

    if (!state.transform.isOnlyTranslated || !state.image.isValid())
        return nullptr;

    // A null clip shows nothing; a clip with soft edges needs the renderer's coverage.
    if (state.clip != nullptr && dynamic_cast<RectangleRegion*>(state.clip.get()) == nullptr)
        return nullptr;

    return &state;
}

} // namespace

juce::Image::PixelFormat formatFor(juce::Graphics& g)
{
    if (auto* state = writableState(g))
    {
        const auto format = state->image.getFormat();

        if (format == juce::Image::RGB || format == juce::Image::ARGB)
            return format;
    }

    return juce::Image::RGB;
}

bool copiesDirectly(juce::Graphics& g, const juce::Image& image)
{
    auto* state = writableState(g);

    if (state == nullptr || !image.isValid() || state->image.getFormat() != image.getFormat())
        return false;

    // A window's image may keep a format's pixels wider than an image in memory does.
    const auto strideOf = [](const juce::Image& i)
    { return juce::Image::BitmapData(i, 0, 0, 1, 1).pixelStride; };
    return strideOf(state->image) == strideOf(image);
}

void draw(juce::Graphics& g, const juce::Image& image, juce::Point<int> position)
{
    if (!copiesDirectly(g, image))
    {
        juce::Graphics::ScopedSaveState saved(g);
        g.setOpacity(1.0f);
        g.drawImageAt(image, position.x, position.y);
        return;
    }

    auto& state = *writableState(g);

    if (state.clip == nullptr)
        return;

    const auto target = image.getBounds() + position + state.transform.offset;
    const juce::Image::BitmapData source(image, juce::Image::BitmapData::readOnly);

    for (auto rectangle : static_cast<RectangleRegion&>(*state.clip).clip)
    {
        const auto area = rectangle.getIntersection(target).getIntersection(state.image.getBounds());

        if (area.isEmpty())
            continue;

        const juce::Image::BitmapData pixels(state.image, area.getX(), area.getY(), area.getWidth(),
                                             area.getHeight(), juce::Image::BitmapData::writeOnly);
        const auto from = area.getPosition() - target.getPosition();
        const auto rowBytes = (size_t)area.getWidth() * (size_t)source.pixelStride;

        for (int y = 0; y < area.getHeight(); ++y)
            std::memcpy(pixels.getLinePointer(y), source.getPixelPointer(from.x, from.y + y), rowBytes);
    }
}

} // namespace pattern::opaqueimage
