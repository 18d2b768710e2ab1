#pragma once

#include "widgets/lookandfeel/RYNTreeView.h"

#include <memory>

/**
    The preset manager's folder tree. While something is dragged over it, it
    scrolls near its edges and outlines the item under the pointer when that
    item would take the drop; a drop goes to that item. Message thread.
*/
class PresetTreeView : public RYNTreeView
{
public:
    /** The outline over the item a drop would reach; takes no clicks. */
    class Hilight : public juce::Component
    {
    public:
        Hilight();
        void paint(juce::Graphics&) override;
    };

    PresetTreeView();
    ~PresetTreeView() override;

    /** The outline shown now, or null. */
    Hilight* getHighlight() const noexcept { return highlight.get(); }

    bool isInterestedInDragSource(const SourceDetails&) override { return true; }
    void itemDragEnter(const SourceDetails& details) override { itemDragMove(details); }
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails&) override { highlight.reset(); }
    void itemDropped(const SourceDetails& details) override;

private:
    juce::TreeViewItem* findTargetAt(const SourceDetails& details) const;

    std::unique_ptr<Hilight> highlight;
};
