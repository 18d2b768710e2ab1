/*
 * Adapts the found presets to a TiledList and reports the list's gestures through the send methods
 * of PresetView. Requests go down to the list as tile numbers, and clicks and selection changes
 * come back as numbers that are looked up in the presets. No copy of the presets is kept, so a
 * number can go stale when they change; painting, drags and gestures therefore pass it through
 * isIndex() first. A change in the presets reaches the list as a broadcast of its model.
 */
#include "ui/browsers/TiledListWrapper.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/text/NumericHelpers.h"
#include "library/FindPresets.h"
#include "widgets/gfx/Icons.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"

// The icons take their colours once, here, whereas paintTile() asks for the text colour at each
// paint.
TiledListWrapper::TiledListWrapper(presetfinder::Presets& p, URLs& favs, keyboard::Shortcuts& shortcuts)
    : presets(p), favourites(favs), font(FontHolder::getInstance()->getDefaultFont()),
      presetIcon(loadIcon("framework/preset.svg", getStyleColour(14))),
      favouriteIcon(loadIcon("framework/favourite.svg", getStyleColour(16)))
{
    // Model is a private base, so the conversion has to be made inside this class;
    // std::make_unique could not do it from outside.
    tiles = std::make_unique<TiledList>(static_cast<TiledList::Model&>(*this), shortcuts);
    tiles->setComponentID("tiles");
    tiles->setBackgroundColour(getStyleColour(1));
    tiles->setMinimumTileWidth(minimumTileWidth);
    tiles->setTileHeight(tileHeight);
    tiles->setMultipleSelectionEnabled(true);
    tiles->addListener(this);
    addAndMakeVisible(*tiles);
    presets.addListener(this);
}

TiledListWrapper::~TiledListWrapper()
{
    // The list uses this object as both model and listener, so it is detached and destroyed while
    // the object is still whole.
    tiles->removeListener(this);
    presets.removeListener(this);
    tiles.reset();
}

std::unique_ptr<PresetView> makeGridView(presetfinder::Presets& presets, URLs& favourites,
                                         keyboard::Shortcuts& shortcuts, PresetManagerComponent&)
{
    return std::make_unique<TiledListWrapper>(presets, favourites, shortcuts);
}

bool TiledListWrapper::isIndex(int index) const
{
    // True for 0 up to size - 1. With no presets found, even 0 is refused.
    return juce::isPositiveAndBelow(index, presets.size());
}

void TiledListWrapper::resized()
{
    tiles->setBounds(getLocalBounds());
    // The optional is copied before the call because scrollToPreset() clears the member. If the
    // list still has no area, the call stores the same number again for the next layout.
    if (auto index = pendingScroll)
        scrollToPreset(*index);
}

//==============================================================================
int TiledListWrapper::getNumSelected() const
{
    return tiles->getNumSelected();
}

const PresetView::PresetDescriptor& TiledListWrapper::getSelectedPreset(int i) const
{
    // Here i counts within the selection and is first turned into a tile number. It must lie
    // between 0 and getNumSelected() - 1, as nothing is checked on the way.
    return presets.getPreset(tiles->getSelected(i));
}

void TiledListWrapper::deselectAll()
{
    tiles->deselectAll(true);
}

void TiledListWrapper::selectPresets(const std::vector<juce::String>& paths)
{
    tiles->deselectAll(false);
    if (paths.empty())
        return;
    // The scan runs over the presets, not the paths: entries that share a path are all selected,
    // and a path that was not found is ignored.
    for (int i = 0; i < presets.size(); ++i)
        if (std::find(paths.begin(), paths.end(), presets.getPreset(i).path) != paths.end())
            tiles->addToSelection(i, false);
}

void TiledListWrapper::repaintPreset(const PresetDescriptor& preset)
{
    for (int i = 0; i < presets.size(); ++i)
        if (presets.getPreset(i).path == preset.path)
        {
            // The first preset with this path ends the search.
            tiles->repaintTile(i);
            return;
        }
}

void TiledListWrapper::scrollToPreset(int foundIndex)
{
    if (tiles->getWidth() > 0 && tiles->getHeight() > 0)
    {
        // The newest request wins: a waiting scroll is dropped even when the new number turns out
        // to be out of range.
        pendingScroll.reset();
        if (isIndex(foundIndex))
            tiles->scrollToShow(foundIndex);
        return;
    }
    // Stored unchecked, since the presets may change before the layout; the range is tested when
    // the scroll is carried out.
    pendingScroll = foundIndex;
}

//==============================================================================
void TiledListWrapper::broadcasterChanged(Broadcaster&)
{
    // The tiled list lays out again when its model broadcasts.
    Model::broadcast();
}

int TiledListWrapper::getNumItems()
{
    return presets.size();
}

void TiledListWrapper::paintTile(juce::Graphics& g, int index, bool selected,
                                 const juce::Rectangle<int>& area)
{
    if (!isIndex(index))
        return;

    const auto& preset = presets.getPreset(index);
    juce::Graphics::ScopedSaveState state(g);
    // From here on coordinates are relative to the tile. The saved state puts the origin back on
    // return.
    g.setOrigin(area.getTopLeft());

    if (selected)
        drawListRowBackground(g, juce::Rectangle<int>(area.getWidth(), area.getHeight()).toFloat(),
                              tiles->hasKeyboardFocus(true));

    g.setColour(getStyleColour(5));
    g.setFont(font);
    // The label starts at 26, right of the icon: a tile 150 wide leaves it 124. At 30 or less
    // there is no useful room and only the icon is drawn.
    if (area.getWidth() > 30)
        g.drawText(getPresetLabel(preset), 26, 0, area.getWidth() - 26, area.getHeight(),
                   juce::Justification::centredLeft, true);

    // The icon box is 16 high from y = 3, which centres it in a tile of 22. Either icon may be
    // null, in which case the tile shows its label alone.
    auto* icon = favourites.contains(preset.path) ? favouriteIcon.get() : presetIcon.get();
    if (icon != nullptr)
        icon->drawWithin(g, fitRectangle(icon->getDrawableBounds(), {4.0f, 3.0f, 16.0f, 16.0f}, 3),
                         juce::RectanglePlacement::stretchToFit, 1.0f);
}

juce::var TiledListWrapper::getDragSourceDescription(const std::set<int>& selection)
{
    std::vector<presetfinder::PresetEntry> dragged;
    for (const int index : selection)
        if (isIndex(index))
            dragged.push_back(presets.getPreset(index));

    const auto description = makeDragDescription(dragged);
    // An empty description becomes a void var, so the caller can tell "nothing to drag" from a
    // string.
    return description.isEmpty() ? juce::var() : juce::var(description);
}

juce::Image TiledListWrapper::createDragImage(const std::set<int>& selection)
{
    std::vector<presetfinder::PresetEntry> dragged;
    // One valid tile is drawn from its own preset. Otherwise blank entries stand in, so only their
    // number counts: five selected tiles give five default entries.
    if (selection.size() == 1 && isIndex(*selection.begin()))
        dragged.push_back(presets.getPreset(*selection.begin()));
    else
        dragged.resize(selection.size());
    return makePresetDragImage(dragged,
                               (float)juce::Component::getApproximateScaleFactorForComponent(tiles.get()));
}

void TiledListWrapper::tileClicked(TiledList&, int index, const juce::MouseEvent& event)
{
    if (isIndex(index))
        sendPresetClicked(presets.getPreset(index), event);
}

void TiledListWrapper::tileDoubleClicked(TiledList&, int index, const juce::MouseEvent& event)
{
    if (isIndex(index))
        sendPresetDoubleClicked(presets.getPreset(index), event);
}

void TiledListWrapper::returnKeyPressed(TiledList&, const juce::KeyPress&)
{
    sendReturnKeyPressed();
}

void TiledListWrapper::deleteKeyPressed(TiledList&, const juce::KeyPress&)
{
    sendDeleteKeyPressed();
}

void TiledListWrapper::selectionChanged(TiledList& list)
{
    // The current tile need not be selected, for example after it was just deselected; no preset
    // is reported then.
    if (const int index = list.getCurrentIndex(); isIndex(index) && list.isSelected(index))
        sendPresetSelected(presets.getPreset(index));
}
