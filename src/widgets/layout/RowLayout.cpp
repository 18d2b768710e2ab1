/*
 * Keeps an ordered list of components with their specs and places them in one pass. The pass holds
 * a free span that shrinks from its start or its end as items are placed, so list order decides
 * who gets room first. Components are borrowed, and an item without room is hidden and takes none.
 */
#include "widgets/layout/RowLayout.h"

#include <algorithm>

void RowLayout::add(juce::Component* component, const ItemSpec& spec)
{
    items.emplace_back(component, spec);
}

void RowLayout::insert(juce::Component* component, const ItemSpec& spec, int index)
{
    const auto at = juce::jlimit(0, (int)items.size(), index);
    items.emplace(items.begin() + at, component, spec);
}

void RowLayout::remove(juce::Component* component)
{
    const auto found = std::find_if(items.begin(), items.end(),
                                    [component](const auto& item) { return item.first == component; });

    if (found == items.end())
        return;

    if (component != nullptr)
        component->setVisible(false);

    items.erase(found);
}

// The pointer leads into the vector, so adding, inserting or removing items can invalidate it: use
// it at once and don't keep it.
RowLayout::ItemSpec* RowLayout::findSpec(juce::Component* component)
{
    for (auto& item : items)
        if (item.first == component)
            return &item.second;

    return nullptr;
}

void RowLayout::layOut(juce::Rectangle<int> bounds)
{
    // Along is the row's direction, across the other; a column swaps them throughout.
    const int alongOrigin = vertical ? bounds.getY() : bounds.getX();
    const int alongSize = vertical ? bounds.getHeight() : bounds.getWidth();
    const int acrossOrigin = vertical ? bounds.getX() : bounds.getY();
    const int acrossSize = vertical ? bounds.getWidth() : bounds.getHeight();

    int start = alongOrigin + startMargin;
    int end = alongOrigin + alongSize - endMargin;
    bool placedFromStart = false, placedFromEnd = false;
    int lastStartGapAfter = 0, lastEndGapBefore = 0;

    for (auto& [component, spec] : items)
    {
        const int length = vertical ? spec.getHeight() : spec.getWidth();
        const int cross = vertical ? spec.getWidth() : spec.getHeight();
        // The start already lies past the previous item's gap after, so only the excess is added.
        // With a gap after of 6 and a gap before of 10, 6 + 4 gives 10. The first item gets no
        // gap, only the margin.
        const int leadGap = placedFromStart ? std::max(0, spec.getGapBefore() - lastStartGapAfter) : 0;
        const int trailGap = placedFromEnd ? std::max(0, spec.getGapAfter() - lastEndGapBefore) : 0;
        const int room = end - start;

        // Skipped before start, end or the gaps change, so a hidden item leaves no hole and a
        // later, shorter one may still fit.
        if (leadGap + length + trailGap > room || !spec.isShown())
        {
            component->setVisible(false);
            continue;
        }

        component->setVisible(true);
        int along = 0, alongLength = length;

        if (spec.isStretch())
        {
            along = start + leadGap;
            alongLength = room - leadGap - trailGap;
            // Nothing is left after a stretched item, so later items with a positive length are
            // hidden. Add items packed from the end before it.
            start = end = along + alongLength;
        }
        else if (!spec.isFromEnd())
        {
            along = start + leadGap;
            start = along + length + spec.getGapAfter();
            lastStartGapAfter = spec.getGapAfter();
            placedFromStart = true;
        }
        else
        {
            // Mirrors the start side: the first item from the end touches the margin, and the next
            // one lies before it.
            along = end - length - trailGap;
            end = along - spec.getGapBefore();
            lastEndGapBefore = spec.getGapBefore();
            placedFromEnd = true;
        }

        int across = 0, acrossLength = cross;

        if (cross < 0)
        {
            across = acrossOrigin;
            acrossLength = acrossSize;
        }
        else if (spec.hasExplicitPosition())
        {
            // Used as it stands, without adding acrossOrigin.
            across = spec.getPosition();
        }
        else
        {
            across = acrossOrigin + (acrossSize - cross) / 2;
        }

        if (vertical)
            component->setBounds(across, along, acrossLength, alongLength);
        else
            component->setBounds(along, across, alongLength, acrossLength);
    }
}
