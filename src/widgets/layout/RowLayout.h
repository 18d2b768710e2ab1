#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

/**
    Arranges components in one row (or one column): items are packed from the
    start or from the end, one item may stretch over the room that is left, the
    gaps between neighbours collapse to the larger of the two, and an item that
    does not fit is hidden rather than squeezed.

    A plain object that the owning component keeps as a member and calls from
    its resized(); it does not own the components. Each layOut places every
    item afresh. Message thread.
*/
class RowLayout
{
public:
    /** How one item is placed. Setters return the spec so that calls chain. */
    class ItemSpec
    {
    public:
        /** Width and height are the item's own in either orientation; a negative cross size fills the
            whole cross extent. */
        ItemSpec(int width, int height) : width(width), height(height) {}

        ItemSpec& setStretch(bool on)
        {
            stretch = on;
            return *this;
        }
        ItemSpec& setWidth(int w)
        {
            width = w;
            return *this;
        }
        ItemSpec& setHeight(int h)
        {
            height = h;
            return *this;
        }
        ItemSpec& setFromEnd(bool on)
        {
            fromEnd = on;
            return *this;
        }
        ItemSpec& setExplicitPosition(bool on)
        {
            explicitPosition = on;
            return *this;
        }
        ItemSpec& setPosition(int p)
        {
            position = p;
            return *this;
        }
        ItemSpec& setShown(bool on)
        {
            shown = on;
            return *this;
        }
        ItemSpec& setGapBefore(int gap)
        {
            gapBefore = gap;
            return *this;
        }
        ItemSpec& setGapAfter(int gap)
        {
            gapAfter = gap;
            return *this;
        }
        ItemSpec& setGaps(int gap)
        {
            gapBefore = gapAfter = gap;
            return *this;
        }

        bool isStretch() const noexcept { return stretch; }
        int getWidth() const noexcept { return width; }
        int getHeight() const noexcept { return height; }
        bool isFromEnd() const noexcept { return fromEnd; }
        bool hasExplicitPosition() const noexcept { return explicitPosition; }
        int getPosition() const noexcept { return position; }
        bool isShown() const noexcept { return shown; }
        int getGapBefore() const noexcept { return gapBefore; }
        int getGapAfter() const noexcept { return gapAfter; }

    private:
        bool stretch = false;
        int width;
        int height;
        bool fromEnd = false;
        bool explicitPosition = false;
        int position = 0;
        bool shown = true;
        int gapBefore = 6;
        int gapAfter = 6;
    };

    /** Horizontal, margins 4 and 4, no items. */
    RowLayout() = default;

    /** 0 horizontal, anything else vertical. */
    void setVertical(int vertical) noexcept { this->vertical = vertical != 0; }
    void setMargins(int margin) noexcept { startMargin = endMargin = margin; }
    void setStartMargin(int margin) noexcept { startMargin = margin; }
    void setEndMargin(int margin) noexcept { endMargin = margin; }

    void add(juce::Component* component, const ItemSpec& spec);
    /** Inserts before position index (0 to the number of items; others are limited to that range). */
    void insert(juce::Component* component, const ItemSpec& spec, int index);
    /** Hides the component and drops its first item; nothing when it is not in the layout. */
    void remove(juce::Component* component);

    /** The spec of the component's first item, to change in place before laying out again; null when none. */
    ItemSpec* findSpec(juce::Component* component);

    /** Places every item inside the bounds, hiding those that do not fit or are not shown. */
    void layOut(juce::Rectangle<int> bounds);

    using Item = std::pair<juce::Component*, ItemSpec>;
    const std::vector<Item>& getItems() const noexcept { return items; }
    int getNumItems() const noexcept { return (int)items.size(); }

private:
    bool vertical = false;
    int startMargin = 4;
    int endMargin = 4;
    std::vector<Item> items;
};
