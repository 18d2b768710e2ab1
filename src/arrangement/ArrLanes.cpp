/*
 * Keeps one listening node per lane of the section and turns the lanes' heights into top edges. A
 * section change runs synchronise(), then layout(), then a broadcast; a change reported by a
 * single lane needs no synchronise(). Removal takes its own path through disposing(), because a
 * node's destructor calls into its lane and so has to run before the lane is deleted.
 */
#include "arrangement/ArrLanes.h"

#include "arrangement/Lanes.h"

#include <algorithm>
#include <cmath>

namespace arrange
{

ArrLanes::LaneNode::LaneNode(Lane& l, ArrLanes& o) : lane(l), owner(o)
{
    lane.addListener(this);
}

ArrLanes::LaneNode::~LaneNode()
{
    lane.removeListener(this);
}

void ArrLanes::LaneNode::broadcasterChanged(Broadcaster&)
{
    // The tops are recomputed first, so a listener that asks for bounds during the broadcast gets
    // the new ones.
    owner.layout();
    owner.broadcast();
}

ArrLanes::ArrLanes(Lanes& l) : lanes(l)
{
    for (int i = 0; i < lanes.size(); ++i)
        nodes.push_back(std::make_unique<LaneNode>(*lanes.getLane(i), *this));

    layout();
    lanes.Disposer<Lane*>::addListener(this);
    lanes.Broadcaster::addListener(this);
}

ArrLanes::~ArrLanes()
{
    lanes.Broadcaster::removeListener(this);
    lanes.Disposer<Lane*>::removeListener(this);
    nodes.clear();
}

int ArrLanes::size() const noexcept
{
    return lanes.size();
}

Lane* ArrLanes::getLane(int index) const
{
    return lanes.getLane(index);
}

ArrLanes::Bounds ArrLanes::getLaneBounds(const Lane* lane) const
{
    if (auto* node = findNode(lane))
        return {node->top, lane->getHeight()};

    return {};
}

Lane* ArrLanes::laneAt(int y) const
{
    // Both edges count as inside, so on a shared edge the upper lane wins: with two lanes of
    // height 40, y = 40 gives the first and y = 41 the second.
    for (auto& node : nodes)
        if (node->top <= y && y <= node->top + node->lane.getHeight())
            return &node->lane;

    return nullptr;
}

double ArrLanes::getTotalHeight() const
{
    double total = spaceBelowLanes;

    for (auto& node : nodes)
        total += node->lane.getHeight();

    return total;
}

bool ArrLanes::contains(const Lane* lane) const
{
    return findNode(lane) != nullptr;
}

Lane* ArrLanes::findLane(int type, int id) const
{
    return lanes.findLane(type, id);
}

void ArrLanes::broadcasterChanged(Broadcaster& source)
{
    if (&source != static_cast<Broadcaster*>(&lanes))
        return;

    synchronise();
    layout();
    broadcast();
}

void ArrLanes::disposing(Lane* lane)
{
    // The node goes before the view's own listeners are told, so contains() already answers false
    // in their callbacks. The tops of the other lanes stay as they are until the next layout().
    nodes.erase(
        std::remove_if(nodes.begin(), nodes.end(), [lane](auto& node) { return &node->lane == lane; }),
        nodes.end());
    dispose(lane);
}

const ArrLanes::LaneNode* ArrLanes::findNode(const Lane* lane) const
{
    for (auto& node : nodes)
        if (&node->lane == lane)
            return node.get();

    return nullptr;
}

void ArrLanes::synchronise()
{
    // Each lane without a node gets one at its own index, then the sort puts moved lanes right.
    // With nodes A, B and a section B, C, A, the loop gives A, C, B and the sort B, C, A.
    for (int i = 0; i < lanes.size(); ++i)
    {
        auto* lane = lanes.getLane(i);

        if (findNode(lane) != nullptr)
            continue;

        auto node = std::make_unique<LaneNode>(*lane, *this);
        const auto at = i < (int)nodes.size() ? nodes.begin() + i : nodes.end();
        nodes.insert(at, std::move(node));
    }

    // Nodes of lanes that left the section go through disposing(), not here.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [this](auto& a, auto& b) { return lanes.indexOf(&a->lane) < lanes.indexOf(&b->lane); });
}

void ArrLanes::layout()
{
    long long total = 0;

    for (auto& node : nodes)
    {
        node->top = (double)total;
        total += (long long)std::trunc(node->lane.getHeight());
    }
}

} // namespace arrange
