/*
 * Stores a list of numbers in a packed form chosen by kind: signed bytes for 1, unsigned bytes for
 * 2, doubles for 3 and single bits for any other. bytesFor(), byteRangeFor(), readStep() and
 * writeStep() each switch on the kind, so their cases must agree on the layout. The object owns
 * one buffer, obtained in allocate() and given back in release(); copying duplicates it and moving
 * hands it over.
 */
#include "values/grids/StepValues.h"

#include "foundation/memory/SampleBuffers.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace
{

// Truncation toward zero, then the low 8 bits; NaN and values beyond the 64-bit range
// would make the conversion undefined, so they are settled first.
std::uint8_t lowByteOf(double value) noexcept
{
    if (std::isnan(value))
        return 0;

    // Just under 2^63, about 9.22e18, so the conversion to a signed 64-bit integer stays defined.
    constexpr double limit = 9.0e18;
    auto bounded = value > limit ? limit : (value < -limit ? -limit : value);
    // 300.7 truncates to 300 and leaves 44; -1.5 gives -1 and leaves 255, which kind 1 reads back
    // as -1 and kind 2 as 255.
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(bounded)) & 0xffu);
}

} // namespace

StepValues::StepValues(int k, double fill, int steps)
{
    init(k, fill, steps);
}

StepValues::StepValues(const StepValues& other) : kind(other.kind), numSteps(other.numSteps)
{
    allocate(other.bufferSize);
    if (bufferSize > 0)
        std::memcpy(data, other.data, static_cast<size_t>(bufferSize));
}

StepValues& StepValues::operator=(const StepValues& other)
{
    if (this != &other)
    {
        // Copying first means a failed allocation throws before this object has changed.
        StepValues copy(other);
        *this = std::move(copy);
    }

    return *this;
}

StepValues::StepValues(StepValues&& other) noexcept
    : kind(other.kind), numSteps(other.numSteps), bufferSize(other.bufferSize), data(other.data)
{
    // The source gives up the buffer, or both destructors would free it.
    other.numSteps = 0;
    other.bufferSize = 0;
    other.data = nullptr;
}

StepValues& StepValues::operator=(StepValues&& other) noexcept
{
    if (this != &other)
    {
        release();
        kind = other.kind;
        numSteps = other.numSteps;
        bufferSize = other.bufferSize;
        data = other.data;
        other.numSteps = 0;
        other.bufferSize = 0;
        other.data = nullptr;
    }

    return *this;
}

StepValues::~StepValues()
{
    release();
}

void StepValues::init(int k, double fill, int steps)
{
    steps = steps < 0 ? 0 : steps;
    auto bytes = bytesFor(k, steps);

    // Equal byte counts reuse the buffer: 9 and 16 steps of a bit kind both take 2 bytes.
    if (bytes != bufferSize)
    {
        release();
        allocate(bytes);
    }

    kind = k;
    numSteps = steps;

    // Also clears the spare bits of the last byte, which belong to no step: 10 steps of a bit kind
    // leave 6.
    if (bufferSize > 0)
        std::memset(data, 0, static_cast<size_t>(bufferSize));

    for (int i = 0; i < steps; ++i)
        set(i, fill);
}

bool StepValues::equalRange(const StepValues& other, int first, int end) const noexcept
{
    for (int i = first; i < end; ++i)
        if (!(get(i) == other.get(i)))
            return false;

    return true;
}

int StepValues::bytesFor(int k, int steps) noexcept
{
    if (steps <= 0)
        return 0;

    switch (k)
    {
    case 1:
    case 2:
        return steps;
    case 3:
        return steps * 8;
    default:
        return (steps + 7) / 8;
    }
}

void StepValues::byteRangeFor(int k, int firstStep, int endStep, int& first, int& end) noexcept
{
    if (endStep <= firstStep)
    {
        first = end = 0;
        return;
    }

    switch (k)
    {
    case 1:
    case 2:
        first = firstStep;
        end = endStep;
        break;
    case 3:
        first = firstStep * 8;
        end = endStep * 8;
        break;
    default:
        first = firstStep / 8;
        // Rounds up from the last step included: first step 3 and end step 17 cover bytes 0 to 2,
        // so end is 3.
        end = (endStep - 1) / 8 + 1;
        break;
    }
}

double StepValues::readStep(const std::uint8_t* storage, int k, int step) noexcept
{
    switch (k)
    {
    case 1:
        return static_cast<std::int8_t>(storage[step]);
    case 2:
        return storage[step];
    case 3:
    {
        double value;
        // memcpy() asks no alignment of the caller's storage.
        std::memcpy(&value, storage + step * 8, sizeof(value));
        return value;
    }
    default:
        return (storage[step / 8] >> (step % 8)) & 1 ? 1.0 : 0.0;
    }
}

void StepValues::writeStep(std::uint8_t* storage, int k, int step, double value) noexcept
{
    switch (k)
    {
    case 1:
    case 2:
        storage[step] = lowByteOf(value);
        break;
    case 3:
        std::memcpy(storage + step * 8, &value, sizeof(value));
        break;
    default:
    {
        auto mask = static_cast<std::uint8_t>(1u << (step % 8));
        // Anything but zero sets the bit, 0.25 and NaN included.
        if (value != 0.0)
            storage[step / 8] |= mask;
        else
            storage[step / 8] &= static_cast<std::uint8_t>(~mask);
        break;
    }
    }
}

void StepValues::allocate(int bytes)
{
    // The old pointer is dropped unfreed, so a caller that holds a buffer must release it first.
    bufferSize = 0;
    data = nullptr;

    if (bytes <= 0)
        return;

    data = reinterpret_cast<std::uint8_t*>(audio::allocateAligned(bytes));
    if (data == nullptr)
        throw std::bad_alloc();

    bufferSize = bytes;
}

void StepValues::release() noexcept
{
    audio::freeAligned(data);
    data = nullptr;
    bufferSize = 0;
}
