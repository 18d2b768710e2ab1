/*
 * Follows a drag across the tree: a move finds the item at the pointer's height and lays one
 * reused outline over it, and a drop looks the item up again and passes the details on. No outline
 * remains once a move finds no willing item.
 */
#include "ui/browsers/PresetTreeView.h"

PresetTreeView::Hilight::Hilight()
{
    setAlwaysOnTop(true);
    setInterceptsMouseClicks(false, false);
}

void PresetTreeView::Hilight::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(0xfff1c40f));
    g.drawRoundedRectangle(
        juce::Rectangle<float>(1.0f, 1.0f, (float)getWidth() - 2.0f, (float)getHeight() - 2.0f), 3.0f, 2.0f);
}

PresetTreeView::PresetTreeView() = default;

PresetTreeView::~PresetTreeView()
{
    highlight.reset();
}

juce::TreeViewItem* PresetTreeView::findTargetAt(const SourceDetails& details) const
{
    auto* item = getItemAt(details.localPosition.y);
    return item != nullptr && item->isInterestedInDragSource(details) ? item : nullptr;
}

void PresetTreeView::itemDragMove(const SourceDetails& details)
{
    // Scrolls before the lookup, because scrolling changes which item lies under the pointer.
    getViewport()->autoScroll(details.localPosition.x, details.localPosition.y, 20, 10);

    auto* item = findTargetAt(details);
    if (item == nullptr)
    {
        highlight.reset();
        return;
    }

    if (highlight == nullptr)
    {
        highlight = std::make_unique<Hilight>();
        addAndMakeVisible(*highlight);
    }

    // Relative to the tree's visible area, as the outline is a child of the tree itself.
    const auto position = item->getItemPosition(true);
    highlight->setBounds(position.getX(), position.getY(), position.getWidth(), item->getItemHeight());
}

void PresetTreeView::itemDropped(const SourceDetails& details)
{
    highlight.reset();
    if (auto* item = findTargetAt(details))
        item->itemDropped(details, 0);
}
