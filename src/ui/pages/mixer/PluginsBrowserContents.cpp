/*
 * Stacks the filter panel, a shadow and the tree in one column, and lays them out again when a
 * filter broadcast finds the options flag changed. The height comes from the cached optionsShown,
 * which changes only in broadcasterChanged().
 */
#include "ui/pages/mixer/PluginsBrowserContents.h"

#include "ui/pages/mixer/MixerTreeView.h"
#include "ui/pages/mixer/PluginFilters.h"
#include "ui/pages/mixer/PluginsBrowserFilterPanel.h"
#include "widgets/controls/ShadowBar.h"
#include "widgets/lookandfeel/Theme.h"

PluginsBrowser::Contents::Contents(FilterPanel& panelToUse, MixerTreeView& treeToUse,
                                   PluginFilters& filtersToUse)
    : panel(panelToUse), shadow(std::make_unique<ShadowBar>()), tree(treeToUse), filters(filtersToUse),
      optionsShown(filtersToUse.showOptions)
{
    addAndMakeVisible(panel);
    addAndMakeVisible(tree);
    // Added last, so that it paints over the tree's top edge.
    addAndMakeVisible(*shadow);
    filters.addListener(this);
}

PluginsBrowser::Contents::~Contents()
{
    filters.removeListener(this);
}

void PluginsBrowser::Contents::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(3));
}

void PluginsBrowser::Contents::resized()
{
    const auto r = getLocalBounds();
    const int h = r.getHeight();
    const int p = juce::jmin(optionsShown ? FilterPanel::expandedHeight : FilterPanel::collapsedHeight, h);
    panel.setBounds(r.getX(), r.getY(), r.getWidth(), p);
    shadow->setBounds(r.getX(), r.getY() + p, r.getWidth(), shadowHeight);
    // A height of 200 with options gives p = 126, so the tree starts at 128 and is 72 high. At 100
    // the panel takes everything and the tree's height is 0.
    tree.setBounds(r.getX(), r.getY() + p + juce::jmin(h - p, shadowOverlap), r.getWidth(),
                   juce::jmax(h - p - shadowOverlap, 0));
}

void PluginsBrowser::Contents::broadcasterChanged(Broadcaster&)
{
    if (optionsShown == filters.showOptions)
        return;
    optionsShown = filters.showOptions;
    resized();
}
