#include "widgets/lists/Tiles.h"

#include <algorithm>

namespace component
{

/** Holds the existing tiles by index and knows the grid. */
class Tiles::Content : public juce::Component
{
public:
    Content(Tiles& owner) : view(owner) {}

    /** Column count, tile width and the content's size for the viewport's width and the model's count. */
    void layout(juce::Viewport& viewport)
    {
        const auto width = viewport.getMaximumVisibleWidth();
        layoutFor(viewport, width);

        // A scroll bar that comes or goes with the new size changes the width once more.
        if (viewport.getMaximumVisibleWidth() != width)
            layoutFor(viewport, viewport.getMaximumVisibleWidth());
    }

    /**
        The tiles start one gap in from the content's left and top edges; the
        last column takes what is left up to the right edge, and the content
        is as tall as its rows with a gap above and below each, so that no
        tile is cut off at the right or the bottom.
    */
    juce::Rectangle<int> tileBounds(int index) const
    {
        const auto row = index / columns;
        const auto column = index % columns;
        const auto x = gap + column * (tileWidth + gap);
        const auto width = column == columns - 1 ? getWidth() - x : tileWidth;
        return {x, gap + row * (tileHeight + gap), width, tileHeight};
    }

    void updateTiles(juce::Rectangle<int> visible)
    {
        std::map<int, std::unique_ptr<juce::Component>> kept;
        const auto stride = tileHeight + gap;

        if (stride > 0 && !visible.isEmpty())
        {
            // Only the rows under the view are looked at, so a long model costs nothing while scrolling.
            const auto firstRow = std::max(0, (visible.getY() - gap) / stride - 1);
            const auto lastRow = (visible.getBottom() - gap) / stride + 1;

            for (auto i = firstRow * columns; i < (lastRow + 1) * columns && i < view.model.getNumTiles();
                 ++i)
            {
                const auto bounds = tileBounds(i);

                if (!bounds.intersects(visible))
                    continue;

                auto tile = takeTile(i);

                if (tile == nullptr)
                    tile = view.model.createTile(i);

                if (tile == nullptr)
                    continue;

                tile->setBounds(bounds);
                addAndMakeVisible(*tile);
                kept.emplace(i, std::move(tile));
            }
        }

        // Whatever is left went out of view or beyond the model's count.
        tiles.swap(kept);
    }

    juce::Component* find(int index) const
    {
        const auto found = tiles.find(index);
        return found != tiles.end() ? found->second.get() : nullptr;
    }

    int minimumTileWidth = 80;
    int tileHeight = 80;
    int tileWidth = 80;
    int rows = 0;
    int columns = 1;
    int gap = 0;
    std::map<int, std::unique_ptr<juce::Component>> tiles;

private:
    std::unique_ptr<juce::Component> takeTile(int index)
    {
        const auto found = tiles.find(index);

        if (found == tiles.end())
            return nullptr;

        auto tile = std::move(found->second);
        tiles.erase(found);
        return tile;
    }

    void layoutFor(juce::Viewport& viewport, int width)
    {
        const auto count = std::max(0, view.model.getNumTiles());
        const auto fit = minimumTileWidth > 0 ? width / minimumTileWidth : 0;

        if (fit < 2)
        {
            columns = 1;
            tileWidth = width;
        }
        else
        {
            columns = minimumTileWidth * fit + (fit - 1) * gap < width ? fit : fit - 1;
            tileWidth = (width - (columns - 1) * gap) / columns;
        }

        rows = (count + columns - 1) / columns;
        const auto height = rows > 0 ? rows * (tileHeight + gap) + gap : 0;
        setSize(width, std::max(height, viewport.getHeight()));
    }

    Tiles& view;
};

/** Brings the tiles in line whenever the view scrolls or the content changes size. */
class Tiles::TilesViewport : public juce::Viewport
{
public:
    explicit TilesViewport(Tiles& owner) : view(owner) {}

    void visibleAreaChanged(const juce::Rectangle<int>&) override { view.update(); }

private:
    Tiles& view;
};

Tiles::Tiles(Model& modelToShow)
    : model(modelToShow), content(std::make_unique<Content>(*this)),
      viewport(std::make_unique<TilesViewport>(*this))
{
    viewport->setScrollBarsShown(true, false, true, false);
    viewport->setViewedComponent(content.get(), false);
    addAndMakeVisible(*viewport);
}

Tiles::~Tiles()
{
    viewport.reset();
    content.reset();
}

void Tiles::setTileHeight(int height)
{
    content->tileHeight = height;
}

void Tiles::setMinimumTileWidth(int width)
{
    content->minimumTileWidth = width;
}

void Tiles::setGap(int gap)
{
    if (gap == content->gap)
        return;

    content->gap = gap;
    update();
}

int Tiles::getGap() const noexcept
{
    return content->gap;
}

void Tiles::setBackgroundColour(juce::Colour colour)
{
    if (colour == backgroundColour)
        return;

    backgroundColour = colour;
    repaint();
}

int Tiles::getNumColumns() const noexcept
{
    return content->columns;
}

int Tiles::getTileWidth() const noexcept
{
    return content->tileWidth;
}

juce::Component* Tiles::getTile(int index) const
{
    return content->find(index);
}

int Tiles::getNumExistingTiles() const noexcept
{
    return (int)content->tiles.size();
}

juce::Viewport& Tiles::getViewport() noexcept
{
    return *viewport;
}

void Tiles::update()
{
    // Laying out resizes the content, which calls back here through the viewport: the outer call finishes.
    if (updating)
        return;

    const juce::ScopedValueSetter<bool> busy(updating, true);
    content->layout(*viewport);
    content->updateTiles(viewport->getViewArea());
}

void Tiles::paint(juce::Graphics& g)
{
    if (!backgroundColour.isTransparent())
        g.fillAll(backgroundColour);
}

void Tiles::resized()
{
    viewport->setBounds(getLocalBounds());
    update();
}

} // namespace component
