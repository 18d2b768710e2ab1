/*
 * Keeps the bound clients in a list and calls those that match a changed parameter.
 */
#include "core/parameters/ParameterChangeForwarder.h"

#include <algorithm>

void ParameterChangeForwarder::add(int index, Client* client)
{
    pairs.emplace_back(index, client);
}

void ParameterChangeForwarder::remove(Client* client)
{
    pairs.erase(
        std::remove_if(pairs.begin(), pairs.end(), [client](const auto& p) { return p.second == client; }),
        pairs.end());
}

bool ParameterChangeForwarder::isLive(const std::pair<int, Client*>& pair) const
{
    return std::find(pairs.begin(), pairs.end(), pair) != pairs.end();
}

void ParameterChangeForwarder::notify(int index, float value)
{
    // Clients may add or remove pairs while being called, so the loop runs over a copy; pairs
    // added meanwhile wait for the next change.
    const auto snapshot = pairs;

    // The live check comes before the pointer is used, as an earlier client may have removed this
    // one.
    for (const auto& pair : snapshot)
        if (pair.first == index && isLive(pair))
            pair.second->hostParameterChanged(index, value);
}
