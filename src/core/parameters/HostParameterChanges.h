#pragma once

#include <array>
#include <bitset>

/**
    The host-parameter changes the engine has seen in the current patch tick:
    one changed bit and the newest value for each of the 256 host parameters.

    Audio thread only: the sequencer module writes it for every host-parameter
    event and clears the bits after every tick; the parameter operators read it
    during the tick. Construction clears the bits and zeroes the values.
*/
class HostParameterChanges
{
public:
    static constexpr int numParameters = 256;

    HostParameterChanges() noexcept { values.fill(0.0f); }

    /** Stores the value and marks the parameter changed; indexes outside 0 to 255 are ignored. */
    void set(int index, float value) noexcept
    {
        if (!isValidIndex(index))
            return;

        values[(size_t)index] = value;
        changed.set((size_t)index);
    }

    bool isChanged(int index) const noexcept { return isValidIndex(index) && changed.test((size_t)index); }
    bool anyChanged() const noexcept { return changed.any(); }
    /** The newest value stored for the parameter; 0 outside 0 to 255. */
    float getValue(int index) const noexcept { return isValidIndex(index) ? values[(size_t)index] : 0.0f; }

    /** Clears every changed bit; the values stay. */
    void clearChanged() noexcept { changed.reset(); }

private:
    static bool isValidIndex(int index) noexcept { return index >= 0 && index < numParameters; }

    std::bitset<numParameters> changed;
    std::array<float, numParameters> values;
};
