/*
 * Changes a clip's values and, when its start or length may have changed, tells the owning
 * arrangement that its start index is stale, so that the next query rebuilds it.
 */
#include "patch/clips/Clip.h"

#include "patch/clips/Arrangement.h"

namespace arrange
{

Clip::Clip(int patternId, std::int64_t start, std::int64_t length) noexcept : data{patternId, start, length}
{
}

Clip::Clip(const ClipData& clipData) noexcept : data(clipData) {}

void Clip::setPatternId(int patternId) noexcept
{
    // No changed() here: the index is built on starts and ends, which the pattern does not affect.
    data.patternId = patternId;
}

void Clip::setStart(std::int64_t start) noexcept
{
    data.start = start;
    changed();
}

void Clip::setLength(std::int64_t length) noexcept
{
    data.length = length;
    changed();
}

void Clip::setEnd(std::int64_t end) noexcept
{
    std::int64_t length = 0;
    if (__builtin_sub_overflow(end, data.start, &length))
        length =
            end > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    data.length = length;
    changed();
}

void Clip::setRange(std::int64_t start, std::int64_t length) noexcept
{
    data.start = start;
    data.length = length;
    changed();
}

void Clip::setData(const ClipData& newData) noexcept
{
    data = newData;
    changed();
}

void Clip::changed() noexcept
{
    // A clip outside an arrangement has no index to invalidate.
    if (owner != nullptr)
        owner->clipMoved();
}

} // namespace arrange
