/*
 * Draws, orders and activates the rows of the plug-in tree. BrowserNode::paintItem sets the
 * sequence for both kinds of row: selection background, then the subclass's paintContent, then the
 * kind's icon on top. PluginNode reaches through the browser for shared state: the filters hold
 * the favourites, and the controller leads to the mixer, the selection and the insertion of
 * plug-ins. Toggling a favourite can end the node's own life, so it comes last in the click
 * handler.
 */
#include "ui/pages/mixer/BrowserNode.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/text/NumericHelpers.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/Selection.h"
#include "hosting/mixer/Track.h"
#include "ui/pages/mixer/MixerFrameController.h"
#include "ui/pages/mixer/MixerTreeView.h"
#include "ui/pages/mixer/PluginFilters.h"
#include "ui/pages/mixer/PluginsBrowser.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <cstring>

namespace
{
// Clears the icon, which paintItem fits into x 2 to 20.
constexpr int textLeft = 26;
// Keeps text off the star: in a row 200 wide the name's area runs from 26 to 178 (26 + 200 - 48),
// and the star starts at 180.
constexpr int reservedRight = 48;

void drawFitted(juce::Graphics& g, juce::Drawable* icon, juce::Rectangle<float> target, int placement)
{
    // A missing drawable leaves the row with its text alone.
    if (icon == nullptr)
        return;
    // fitRectangle has already worked out the placement, so drawWithin merely fills the resulting
    // area.
    const auto area = fitRectangle(icon->getDrawableBounds(), target, placement);
    icon->drawWithin(g, area, juce::RectanglePlacement::stretchToFit, 1.0f);
}
} // namespace

BrowserNode::BrowserNode(PluginsBrowser& browserToUse, const juce::String& nameToUse, Kind kindToUse)
    : browser(browserToUse), name(nameToUse), sortKey(nameToUse.toUpperCase()), kind(kindToUse)
{
    // The selection is drawn from the tree's left edge, through the indent, which the tree clips away
    // from an item's painting unless the item asks for it.
    setDrawsInLeftMargin(true);
}

bool BrowserNode::comesBefore(const BrowserNode& a, const BrowserNode& b) noexcept
{
    // Of two different kinds the folder wins; within one kind the keys decide. Equal keys give
    // false both ways round, as a sort's strict ordering requires.
    if (a.kind != b.kind)
        return a.kind == Kind::folder;
    return std::strcmp(a.sortKey.toRawUTF8(), b.sortKey.toRawUTF8()) < 0;
}

void BrowserNode::paintItem(juce::Graphics& g, int width, int height)
{
    if (isSelected())
    {
        // The selection spans the row from the tree's left edge, indent included.
        const int indent = getItemPosition(false).getX();
        // The item's own x 0 lies after the indent, so the rectangle starts at a negative x: with
        // an indent of 40 and a width of 160 it covers -40 to 160.
        drawListRowBackground(g, juce::Rectangle<int>(-indent, 0, width + indent, height).toFloat(),
                              browser.getTree().isFocused());
    }
    paintContent(g, isSelected(), width, height);
    const auto icon = kind == Kind::folder ? PluginsBrowser::Icon::folder : PluginsBrowser::Icon::plugin;
    drawFitted(g, browser.getIcon(icon), {2.0f, 2.0f, 18.0f, 18.0f}, 3);
}

FolderNode::FolderNode(PluginsBrowser& browserToUse, const juce::String& nameToUse)
    : BrowserNode(browserToUse, nameToUse, Kind::folder)
{
}

void FolderNode::paintContent(juce::Graphics& g, bool, int width, int height)
{
    g.setColour(getStyleColour(5));
    g.setFont(browser.getItemFont());
    g.drawText(getName(), juce::Rectangle<int>(textLeft, 0, width, height), juce::Justification::centredLeft,
               true);
}

PluginNode::PluginNode(PluginsBrowser& browserToUse, const juce::PluginDescription& descriptionToUse,
                       const juce::String& identifierToUse)
    : BrowserNode(browserToUse, descriptionToUse.name, Kind::plugin), description(descriptionToUse),
      identifier(identifierToUse)
{
}

juce::String PluginNode::getFormatLabel() const
{
    return description.pluginFormatName == "AudioUnit" ? juce::String("AU") : description.pluginFormatName;
}

// Painting and hit testing both use this rectangle, so a change here moves the two together. In a
// row 22 high the star sits at y 4 to 18.
juce::Rectangle<int> PluginNode::starArea(int width, int height)
{
    return {width - 20, height / 2 - 7, 14, 14};
}

void PluginNode::paintContent(juce::Graphics& g, bool, int width, int height)
{
    const auto& font = browser.getItemFont();
    g.setColour(getStyleColour(5));
    g.setFont(font);
    g.drawText(getName(), juce::Rectangle<int>(textLeft, 0, width - reservedRight, height),
               juce::Justification::centredLeft, false);

    // The format label follows the name by 8 pixels and gives way to it. With a width of 200, a
    // name 60 wide gives c = 68, so the label starts at 94 with 84 pixels left; a name 300 wide
    // caps c at 152 and leaves the label no width.
    const int c = juce::jmin(width - reservedRight, font.getStringWidth(getName()) + 8);
    g.setFont(font.withHeight(fontSizeForStep(-3)));
    g.setColour(getStyleColour(5).withAlpha(0.6f));
    g.drawText(getFormatLabel(), juce::Rectangle<int>(c + textLeft, 0, width - reservedRight - c, height),
               juce::Justification::centredLeft, false);

    const bool favourite = browser.getFilters().isFavourite(description);
    drawFitted(g,
               browser.getIcon(favourite ? PluginsBrowser::Icon::favouriteStar : PluginsBrowser::Icon::star),
               starArea(width, height).toFloat(), 4);
}

void PluginNode::itemClicked(const juce::MouseEvent& e)
{
    const auto size = getItemPosition(false);
    // Only a click on the star toggles; a click elsewhere in the row returns here.
    if (!starArea(size.getWidth(), size.getHeight()).contains(e.getPosition()))
        return;
    repaintItem();
    // The broadcast rebuilds the tree, which may delete this item: nothing of it is touched afterwards.
    browser.getFilters().toggleFavourite(PluginFilters::favouriteKey(description));
}

void PluginNode::activate()
{
    auto& controller = browser.getController();
    auto& mixer = controller.getMixer();
    auto* track = controller.getSelection().getSelectedTrack(0);
    if (track == nullptr)
        track = mixer.getNumTracks() > 0 ? mixer.getTrack(0) : nullptr;
    if (track == nullptr)
        return;
    // A copy: inserting rebuilds nothing here, yet the description must not depend on this item living.
    const auto toInsert = description;
    // The chain's length is the index just past its last plug-in, so a chain of three gets the new
    // one at index 3.
    controller.insertPlugin(*track, track->getNumPlugins(), toInsert);
}
