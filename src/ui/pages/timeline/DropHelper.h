#pragma once

#include "patterns/ClipSet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class Body;

/**
    One drag of launch-grid cells over the timeline's lanes, from entering the
    body to the drop or the exit: where each cell would land now, whether the
    drop would be accepted, and the ghost that previews it. Cells from other
    views are added at the pointer; the body's own clips are moved, or copied
    while Shift, Ctrl or Alt is held. Owned by the body. Message thread.
*/
class DropHelper
{
public:
    /** The preview of the cells' places, green when the drop would be accepted, red when not. */
    class Ghost : public juce::Component
    {
    public:
        Ghost() { setInterceptsMouseClicks(false, false); }

        bool isValid() const noexcept { return valid; }
        void setValid(bool v);
        const juce::RectangleList<int>& getRectangles() const noexcept { return rectangles; }
        void setRectangles(juce::RectangleList<int> newRectangles);

        void paint(juce::Graphics&) override;

    private:
        bool valid = false;
        juce::RectangleList<int> rectangles;
    };

    using Cells = std::vector<pattern::CellUpdate>;

    /** The ghost joins the body's clip area at once. */
    DropHelper(Body& body, Cells cells, bool fromSelf);
    ~DropHelper();

    /** Works out the cells' places for the pointer x (content pixels) and the copy flag, and shows them. */
    void update();

    /** Takes the clips the drag does not carry from the arrangements again (before a drop commits). */
    void rebuildOutsiders();

    Body& body;
    const Cells initialCells;
    Cells currentCells;
    std::unique_ptr<Ghost> ghost;
    int x = 0;
    bool valid = false;
    const bool fromSelf;
    std::int64_t delta = 0;
    bool copy = false;

private:
    /** The clips of one sequencer that the drag does not carry, by start, with the largest end so far. */
    struct Outsiders
    {
        std::vector<std::int64_t> starts, maxEndUpTo;
        bool overlap(std::int64_t start, std::int64_t length) const noexcept;
    };

    std::map<int, Outsiders> outsiders; // by module

    JUCE_DECLARE_NON_COPYABLE(DropHelper)
};
