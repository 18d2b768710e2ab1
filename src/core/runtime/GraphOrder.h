#pragma once

#include "foundation/notification/Broadcaster.h"

#include <unordered_map>
#include <vector>

namespace graph
{

/**
    One of the core's three operator orders (reset, tick, processing), kept for
    the graph editor, which shows each operator's position. The runtime
    snapshot rebuild sets it whenever the order changes.

    Message thread only, like every Broadcaster.
*/
class Order : public Broadcaster
{
public:
    Order() = default;

    /** Position i for ids[i]; then broadcasts. A repeated id keeps its last position. */
    void setOrder(const std::vector<int>& ids);

    /** The operator's position, or -1 when the order does not hold it. */
    int getPosition(int id) const noexcept;

    int size() const noexcept { return (int)positions.size(); }

private:
    std::unordered_map<int, int> positions;
};

} // namespace graph
