#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class PropertyEditor;

/**
    The small components a row carries beside its widget (such as the toggle
    that shows an operator property's pins at the right end of the label),
    each with the function that places it relative to the row's label or
    editor bounds. Owned by the row, which deletes them before its widget.
    Message thread.
*/
class ExtraComponents
{
public:
    /** Positions one extra; it reads the row's label or editor bounds. */
    using Placement = std::function<void(PropertyEditor& row, juce::Component& component)>;

    /** Takes ownership and appends; never pass null. */
    void add(std::unique_ptr<juce::Component> component, Placement placement);

    int size() const noexcept { return static_cast<int>(extras.size()); }
    /** Null outside 0 .. size() - 1. */
    juce::Component* get(int index) const noexcept;

    /** Calls every placement function in the order the extras were added. */
    void place(PropertyEditor& row);

    void clear() { extras.clear(); }

private:
    std::vector<std::pair<std::unique_ptr<juce::Component>, Placement>> extras;
};
