#include "operators/KeyWatchList.h"

#include <algorithm>

void KeyWatchList::registerKey(int identity)
{
    watched.push_back(identity);
}

void KeyWatchList::unregisterKey(int identity)
{
    // One watcher leaves: another operator watching the same key keeps its registration.
    auto found = std::find(watched.begin(), watched.end(), identity);
    if (found != watched.end())
        watched.erase(found);
}

bool KeyWatchList::isWatched(int identity) const noexcept
{
    return std::find(watched.begin(), watched.end(), identity) != watched.end();
}
