/*
 * Turns a list of operator ids into an id-to-index lookup and broadcasts after every set, even an
 * unchanged one.
 */
#include "core/runtime/GraphOrder.h"

namespace graph
{

void Order::setOrder(const std::vector<int>& ids)
{
    positions.clear();

    for (std::size_t i = 0; i < ids.size(); ++i)
        positions[ids[i]] = (int)i;

    broadcast();
}

int Order::getPosition(int id) const noexcept
{
    auto found = positions.find(id);
    return found != positions.end() ? found->second : -1;
}

} // namespace graph
