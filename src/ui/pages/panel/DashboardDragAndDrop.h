#pragma once

#include "library/LibFolder.h"
#include "ui/pages/panel/Dashboard.h"

#include <memory>

namespace panel
{

/** One drag of a building block over the canvas: what is dragged, its ghost and the macro it would go into.
 */
class Dashboard::DragAndDropHelper
{
public:
    /** The item of the address, with the snapping and the panel size taken when the drag arrived. */
    DragAndDropHelper(Dashboard& canvas, const juce::String& description);
    ~DragAndDropHelper();

    const juce::String& getDescription() const noexcept { return description; }
    /** True when the address names an item that has a panel. */
    bool isUsable() const noexcept { return item != nullptr && item->hasPanel(); }

    void move(juce::Point<int> pointer);
    /** Creates the item where the ghost stands; true when something was created. */
    bool drop();

    juce::Component* getGhost() const noexcept { return ghost.get(); }

private:
    /** A 2 px outline of the macro a drop would go into. */
    class MacroHighlight : public juce::Component
    {
    public:
        MacroHighlight() { setInterceptsMouseClicks(false, false); }
        void paint(juce::Graphics&) override;
    };

    void repaintGhostArea();

    Dashboard& canvas;
    const juce::String description;
    const library::LibFragment* item = nullptr;
    bool snap = true;
    juce::Point<int> panelSize;
    std::unique_ptr<juce::Component> ghost;
    std::unique_ptr<MacroHighlight> highlight;
    int targetParent = 0;
};

} // namespace panel
