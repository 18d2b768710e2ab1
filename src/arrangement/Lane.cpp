/*
 * Keeps a lane's height within its limits and broadcasts when it changes.
 */
#include "arrangement/Lane.h"

#include <cmath>

namespace arrange
{

Lane::Lane(int laneType, int laneId, double laneHeight)
    : type(laneType), id(laneId), height(clampHeight(laneHeight))
{
}

void Lane::setHeight(double newHeight)
{
    if (std::isnan(newHeight))
        return;

    const auto clamped = clampHeight(newHeight);
    // Compared after clamping, so asking for more than the maximum at full height stays silent.
    if (clamped == height)
        return;

    height = clamped;
    broadcast();
}

double Lane::clampHeight(double value)
{
    // jlimit would let NaN through, as its comparisons with NaN are false.
    return std::isnan(value) ? defaultHeight : juce::jlimit(minHeight, maxHeight, value);
}

} // namespace arrange
