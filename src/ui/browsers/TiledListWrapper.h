#pragma once

#include "foundation/files/URLs.h"
#include "ui/browsers/PresetView.h"
#include "widgets/lists/TiledList.h"

#include <memory>
#include <optional>

class PresetManagerComponent;
namespace presetfinder
{
class Presets;
}

/**
    The found presets as tiles in found order, row by row: an icon and the
    preset's label per tile, 150 px wide at least and 22 px high. The tiled
    list does the layout, selection, keys and drags; this adapter paints the
    tiles and reports the gestures as a PresetView. Tile numbers are
    positions in the found presets. A scroll asked for before the grid has a
    size waits for its first layout. Message thread (and the finder's thread
    while it holds the message-manager lock).
*/
class TiledListWrapper : public PresetView,
                         private TiledList::Model,
                         private Broadcaster::Listener,
                         private TiledList::Listener
{
public:
    static constexpr int minimumTileWidth = 150;
    static constexpr int tileHeight = 22;

    TiledListWrapper(presetfinder::Presets& presets, URLs& favourites, keyboard::Shortcuts& shortcuts);
    ~TiledListWrapper() override;

    TiledList& getTiles() noexcept { return *tiles; }
    bool hasPendingScroll() const noexcept { return pendingScroll.has_value(); }

    int getNumSelected() const override;
    const PresetDescriptor& getSelectedPreset(int i) const override;
    void deselectAll() override;
    void selectPresets(const std::vector<juce::String>& paths) override;
    void repaintPreset(const PresetDescriptor& preset) override;
    void scrollToPreset(int foundIndex) override;

    void resized() override;

private:
    void broadcasterChanged(Broadcaster&) override;
    int getNumItems() override;
    void paintTile(juce::Graphics&, int index, bool selected, const juce::Rectangle<int>& area) override;
    juce::var getDragSourceDescription(const std::set<int>& selection) override;
    juce::Image createDragImage(const std::set<int>& selection) override;
    void tileClicked(TiledList&, int index, const juce::MouseEvent&) override;
    void tileDoubleClicked(TiledList&, int index, const juce::MouseEvent&) override;
    void returnKeyPressed(TiledList&, const juce::KeyPress&) override;
    void deleteKeyPressed(TiledList&, const juce::KeyPress&) override;
    void selectionChanged(TiledList&) override;

    bool isIndex(int index) const;

    presetfinder::Presets& presets;
    URLs& favourites;
    juce::Font font;
    std::unique_ptr<juce::Drawable> presetIcon, favouriteIcon;
    std::unique_ptr<TiledList> tiles;
    std::optional<int> pendingScroll;

    JUCE_DECLARE_NON_COPYABLE(TiledListWrapper)
};

/** The grid view over the found presets; the manager is not needed by it. */
std::unique_ptr<PresetView> makeGridView(presetfinder::Presets& presets, URLs& favourites,
                                         keyboard::Shortcuts& shortcuts, PresetManagerComponent&);
