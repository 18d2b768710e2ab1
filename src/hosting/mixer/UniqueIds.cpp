/*
 * Searches upward from a counter that only grows, so an id handed out but not yet used by a track
 * is not repeated.
 */
#include "hosting/mixer/UniqueIds.h"

#include "hosting/mixer/Mixer.h"

namespace mixer
{

int UniqueIds::next()
{
    while (mixer.findTrackOwningNode(counter) != nullptr)
        ++counter;
    return counter++;
}

std::vector<int> UniqueIds::next(int count)
{
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(next());
    return ids;
}

} // namespace mixer
