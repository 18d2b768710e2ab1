/*
 * Lays out groups it does not own at full width, one below the other. The view listens to each
 * group it holds, so addGroup() and removeAllGroups() are counterparts. The total height and the
 * layout both ask getRequiredHeight(), so the stack ends where the reported height says.
 */
#include "ui/options/ExpandableView.h"

namespace ui
{
ExpandableView::~ExpandableView()
{
    removeAllGroups();
}

void ExpandableView::removeAllGroups()
{
    for (auto* group : groups)
    {
        group->removeListener(this);
        removeChildComponent(group);
    }
    groups.clear();
}

void ExpandableView::addGroup(Group* group)
{
    group->addListener(this);
    groups.push_back(group);
    addAndMakeVisible(group);
    if (groups.size() >= 2)
    {
        // Added after its group, the divider lies in front of it and stays visible on the group's
        // top row.
        dividers.push_back(std::make_unique<Divider>());
        addAndMakeVisible(*dividers.back());
    }
}

int ExpandableView::getRequiredHeight() const
{
    int total = 0;
    for (auto* group : groups)
        total += group->getRequiredHeight();
    return total;
}

void ExpandableView::resized()
{
    const int w = getWidth();
    int y = 0;
    for (size_t i = 0; i < groups.size(); ++i)
    {
        const int h = groups[i]->getRequiredHeight();
        groups[i]->setBounds(0, y, w, h);
        y += h;
        // Groups of 40, 60 and 20 pixels put the first two dividers at y 40 and 100.
        if (i < dividers.size())
            dividers[i]->setBounds(8, y, w - 16, 1);
    }
}

void scrollIntoView(juce::Component& component)
{
    for (auto* parent = component.getParentComponent(); parent != nullptr;
         parent = parent->getParentComponent())
    {
        auto* viewport = dynamic_cast<juce::Viewport*>(parent);
        if (viewport == nullptr)
            continue;
        if (auto* shown = viewport->getViewedComponent())
        {
            const auto bounds = shown->getLocalArea(&component, component.getLocalBounds());
            const int visibleHeight = viewport->getViewHeight();
            // Scrolls down only: with a 200-pixel view at 0, a bottom edge at 340 moves the view
            // to 140, and one at 150 changes nothing.
            if (bounds.getBottom() > viewport->getViewPositionY() + visibleHeight)
                viewport->setViewPosition(0, bounds.getBottom() - visibleHeight);
        }
        return;
    }
}
} // namespace ui
