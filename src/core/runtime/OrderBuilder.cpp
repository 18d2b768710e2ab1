/*
 * Files operators under their parent's id, then walks that table depth-first from parent 0 to
 * produce the two orders. Add every operator before making an order; one whose chain of parents
 * does not lead to 0 appears in neither. Position lookups answer for the order last passed to
 * indexPositions(), not for the last one made.
 */
#include "core/runtime/OrderBuilder.h"

#include "patch/operators/Operator.h"
#include "values/attributes/AreaAttribute.h"

#include <algorithm>

namespace
{
// The patch refuses deeper nesting when it loads; the walk stops there too, so a
// parent cycle in a damaged tree cannot recurse without end.
constexpr int maxDepth = 256;
} // namespace

void OrderBuilder::add(Operator& op)
{
    Node node;
    node.id = op.getId();

    if (auto* bounds = op.getGraphBounds())
    {
        node.x = bounds->getBounds().getX();
        node.y = bounds->getBounds().getY();
    }

    // An empty macro still counts as one: the test is for a child list, not for children in it.
    // Operators without bounds stay at 0, 0.
    node.isMacro = op.getChildren() != nullptr;
    add(op.getParentId(), node);
}

void OrderBuilder::add(int parentId, const Node& node)
{
    childrenByParent[parentId].push_back(node);
}

std::vector<int> OrderBuilder::makeResetOrder()
{
    std::vector<int> order;
    appendResetOrder(0, order, 0);
    return order;
}

std::vector<int> OrderBuilder::makeProcessingOrder()
{
    std::vector<int> order;
    appendProcessingOrder(0, order, 0);
    return order;
}

void OrderBuilder::indexPositions(const std::vector<int>& order)
{
    positions.clear();

    for (std::size_t i = 0; i < order.size(); ++i)
        positions[order[i]] = (int)i;
}

int OrderBuilder::getPosition(int id) const noexcept
{
    auto found = positions.find(id);
    return found != positions.end() ? found->second : -1;
}

bool OrderBuilder::isAbove(const Node& a, const Node& b) noexcept
{
    if (a.y != b.y)
        return a.y < b.y;

    return a.x < b.x;
}

std::vector<OrderBuilder::Node> OrderBuilder::sortedChildren(int parentId) const
{
    auto found = childrenByParent.find(parentId);

    if (found == childrenByParent.end())
        return {};

    auto children = found->second;
    // Stable, so that operators at the same spot keep the order they were added in.
    std::stable_sort(children.begin(), children.end(), isAbove);
    return children;
}

void OrderBuilder::appendResetOrder(int parentId, std::vector<int>& order, int depth)
{
    if (depth > maxDepth)
        return;

    const auto children = sortedChildren(parentId);

    // Two passes put macros first. With operator 1 at the top and macro 2 below it holding
    // operator 3, the reset order is 3, 2, 1; the processing order is 1, 2, 3.
    for (auto& node : children)
    {
        if (!node.isMacro)
            continue;

        // An id filed under itself is listed without descending, which would repeat the same level
        // down to the depth limit.
        if (node.id != parentId)
            appendResetOrder(node.id, order, depth + 1);

        order.push_back(node.id);
    }

    for (auto& node : children)
        if (!node.isMacro)
            order.push_back(node.id);
}

void OrderBuilder::appendProcessingOrder(int parentId, std::vector<int>& order, int depth)
{
    if (depth > maxDepth)
        return;

    for (auto& node : sortedChildren(parentId))
    {
        order.push_back(node.id);

        if (node.isMacro && node.id != parentId)
            appendProcessingOrder(node.id, order, depth + 1);
    }
}
