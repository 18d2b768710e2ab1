#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace component
{

/**
    Lays out components that a model makes on demand as tiles in rows with a
    gap around them, as many columns as fit the width, scrolling vertically.
    Only the tiles that intersect the visible area exist: scrolling creates
    the tiles that enter the view through the model and deletes those that
    leave it, so a model of many entries costs components for one screenful.

    A model may answer null for a tile: its place stays empty and the model
    is asked again at the next update. Tiles at or above a shrunken count are
    deleted at the next update. The view draws nothing but its background.

    Message thread only.
*/
class Tiles : public juce::Component
{
public:
    class Model
    {
    public:
        virtual ~Model() = default;
        /** Asked again for every tile of an update. */
        virtual int getNumTiles() = 0;
        /** A new tile for the index, owned by the view from then on; null leaves the place empty. */
        virtual std::unique_ptr<juce::Component> createTile(int index) = 0;
    };

    /** Borrows the model, which must outlive the view. No tile exists before the first layout. */
    explicit Tiles(Model& model);
    ~Tiles() override;

    /** Take effect at the next layout. */
    void setTileHeight(int height);
    void setMinimumTileWidth(int width);

    /** Lays the tiles out again at once when it changes. */
    void setGap(int gap);
    int getGap() const noexcept;

    void setBackgroundColour(juce::Colour colour);
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }

    int getNumColumns() const noexcept;
    int getTileWidth() const noexcept;
    /** The tile that exists for the index, else null. */
    juce::Component* getTile(int index) const;
    int getNumExistingTiles() const noexcept;

    juce::Viewport& getViewport() noexcept;

    /** Lays out and brings the existing tiles in line with the view and the model's count. */
    void update();

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    class Content;
    class TilesViewport;

    Model& model;
    juce::Colour backgroundColour{0x00000000};
    std::unique_ptr<Content> content;
    std::unique_ptr<TilesViewport> viewport;
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Tiles)
};

} // namespace component
