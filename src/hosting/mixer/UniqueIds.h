#pragma once

#include <vector>

namespace mixer
{

class Mixer;

/**
    Hands out node ids that no track owns, from a first candidate up; every
    caller starts at 100, which keeps the mixer's fixed ids clear. Ids are
    compared with the tracks' nodes only, never with the graph. Message thread.
*/
class UniqueIds
{
public:
    UniqueIds(const Mixer& mixer, int first) : mixer(mixer), counter(first) {}

    /** The smallest free id at or above the counter; the counter moves past it. */
    int next();
    /** count such ids, increasing. */
    std::vector<int> next(int count);

private:
    const Mixer& mixer;
    int counter;
};

} // namespace mixer
