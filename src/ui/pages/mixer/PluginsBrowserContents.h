#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/pages/mixer/PluginsBrowser.h"

#include <memory>

class ShadowBar;

/**
    The browser's column under its title: the filter panel (126 pixels high
    with its options, 32 without, never more than the column), a 6-pixel
    shadow below it and the tree, whose top edge the shadow overlaps by 2
    pixels. Follows the filters' options flag. Message thread; the panel,
    tree and filters outlive it.
*/
class PluginsBrowser::Contents : public juce::Component, private Broadcaster::Listener
{
public:
    static constexpr int shadowHeight = 6;
    static constexpr int shadowOverlap = 2;

    Contents(FilterPanel& panel, MixerTreeView& tree, PluginFilters& filters);
    ~Contents() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    /** A change of the filters: lays out again when the options were shown or hidden. */
    void broadcasterChanged(Broadcaster& source) override;

    ShadowBar& getShadow() noexcept { return *shadow; }

private:
    FilterPanel& panel;
    std::unique_ptr<ShadowBar> shadow;
    MixerTreeView& tree;
    PluginFilters& filters;
    bool optionsShown;

    JUCE_DECLARE_NON_COPYABLE(Contents)
};
