#pragma once

#include "patch/cables/CableConfig.h"
#include "patch/cables/CableId.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

class AbstractAction;
class Rack;

/**
    What one drag moves: module boxes (moved or resized) and route nodes of
    cables. During the drag only the components and the live routes change; the
    finish makes the one undoable action. An automatic cable whose node is
    dragged becomes manual through its former corners, unless one of its ends
    moves with the drag (its route then simply follows). Message thread.
*/
class DragSet
{
public:
    /** A route node: the cable as the canvas shows it and the index into its route points. */
    using Node = std::pair<patch::CableId, int>;

    explicit DragSet(Rack& rack);

    /** The route nodes a drag of the selection moves: the selected nodes and, in cable edit mode, every
        point of each selected manual cable. */
    static std::vector<Node> nodesToMove(Rack& rack);

    void begin(const std::set<int>& moduleIds, const std::vector<Node>& nodes, int resizeMode);
    /** Offsets from the start of the drag, in canvas pixels; returns the ids of the boxes that moved. */
    std::set<int> moveBy(int dx, int dy);
    /** The drag's one action, or null when nothing changed. */
    std::shared_ptr<AbstractAction> finish();
    bool isActive() const noexcept { return active; }

private:
    struct CableEntry
    {
        bool wasAutomatic = false;
        std::vector<std::pair<int, juce::Point<int>>> nodes; // route index, start point
        patch::CableConfig::Points startPoints;
    };

    Rack& rack;
    bool active = false;
    int mode = 0;
    std::map<int, juce::Rectangle<int>> modules;
    std::map<patch::CableId, CableEntry> cables;
    std::set<patch::CableId> announce;
};
