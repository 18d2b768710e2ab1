#pragma once

#include <map>
#include <unordered_map>
#include <vector>

class Operator;

/**
    Works out the reset and processing orders of a patch from the operators'
    levels and graph positions. A working object of one snapshot rebuild,
    discarded after it; message thread.

    Within a level, operators go top to bottom, then left to right (by the
    origin of their "graphBounds"); operators at the same spot keep the order
    they were added in. A macro's contents come directly after the macro in the
    processing order, and before it in the reset order, where all macros of a
    level (with their contents) also come before the level's other operators.
*/
class OrderBuilder
{
public:
    /** One operator as the orders see it. */
    struct Node
    {
        int id = 0;
        int x = 0;
        int y = 0;
        bool isMacro = false;
    };

    OrderBuilder() = default;

    /** Adds the operator under its parent's id (0 at the patch root). */
    void add(Operator& op);
    void add(int parentId, const Node& node);

    /** The reset order of the whole patch: a macro's contents, then the macro; macros before the rest. */
    std::vector<int> makeResetOrder();
    /** The processing order of the whole patch: each macro directly followed by its contents. */
    std::vector<int> makeProcessingOrder();

    /** Indexes the given order for getPosition(). */
    void indexPositions(const std::vector<int>& order);
    /** The id's position in the indexed order, or -1. */
    int getPosition(int id) const noexcept;

    /** Top to bottom, then left to right. */
    static bool isAbove(const Node& a, const Node& b) noexcept;

private:
    void appendResetOrder(int parentId, std::vector<int>& order, int depth);
    void appendProcessingOrder(int parentId, std::vector<int>& order, int depth);
    std::vector<Node> sortedChildren(int parentId) const;

    std::map<int, std::vector<Node>> childrenByParent;
    std::unordered_map<int, int> positions;
};
