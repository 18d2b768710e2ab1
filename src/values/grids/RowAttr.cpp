/*
 * Holds a row of numeric steps that one thread may edit while another copies them. Values are
 * constrained on the way in, by setValue() and loadFromXml(), and again in getValue(), while
 * copyValues() and copyRange() hand out the raw storage. The spin lock covers just the storage and
 * the counter; constraining, text work and notification happen outside it. Saving works from a
 * private copy for the same reason.
 */
#include "values/grids/RowAttr.h"

#include "foundation/text/NumericHelpers.h"
#include "foundation/files/XmlHelpers.h"
#include "values/grids/RunLengthText.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
// Starts at 1, so no row matches the 0 a fresh RowCache holds as its source.
std::atomic<std::uint64_t> nextInstanceId{1};
}

RowAttr::RowAttr(int kind, const controller::RangeSource& r, double defaultVal)
    : steps(kind, defaultVal, numSteps), range(r), defaultValue(defaultVal),
      instanceId(nextInstanceId.fetch_add(1, std::memory_order_relaxed))
{
}

double RowAttr::constrain(double value) const
{
    auto limits = range.getRange();
    return snapToInterval(value, limits.minimum, limits.maximum, limits.interval);
}

double RowAttr::getValue(int step) const
{
    double stored;
    {
        SpinFlag::Holder hold(spin);
        stored = steps.get(step);
    }
    return constrain(stored);
}

void RowAttr::setValue(int step, double value, Notification notification)
{
    auto constrained = constrain(value);
    bool changed = false;
    {
        SpinFlag::Holder hold(spin);
        // A negated equality, so that a NaN on either side counts as a change.
        if (!(steps.get(step) == constrained))
        {
            steps.set(step, constrained);
            // A bit or 8-bit step may read back equal to what it held; the cache copies again anyway.
            ++changeCount;
            changed = true;
        }
    }

    // After the lock, so a listener can call getValue(), which takes the lock itself.
    if (changed && notification == Notification::send)
        notifyChanged();
}

StepValues RowAttr::copyValues(int count) const
{
    count = std::clamp(count, 0, numSteps);
    StepValues copy(getKind(), 0.0, count);
    copyRange(copy.getData(), 0, count);
    return copy;
}

void RowAttr::copyRange(std::uint8_t* destination, int first, int end) const noexcept
{
    int firstByte, endByte;
    // For a bit kind the range widens to whole bytes: first 3 and end 10 give bytes 0 and 1, so
    // steps 0 to 15 are overwritten.
    StepValues::byteRangeFor(getKind(), first, end, firstByte, endByte);
    if (endByte <= firstByte)
        return;

    SpinFlag::Holder hold(spin);
    std::memcpy(destination + firstByte, steps.getData() + firstByte,
                static_cast<size_t>(endByte - firstByte));
}

std::int32_t RowAttr::getChangeCount() const noexcept
{
    SpinFlag::Holder hold(spin);
    return changeCount;
}

bool RowAttr::loadFromXml(const juce::XmlElement& element)
{
    int position = 0;

    for (auto& token : runlength::splitQuoted(xml::getText(element), ','))
    {
        if (position >= numSteps)
            break;

        auto run = runlength::parseRun(token);
        if (!run)
            return false;

        if (run->length <= 0)
            continue;

        auto value = constrain(runlength::parseValue(run->valueText));
        // Added in 64 bits because a length may be as large as an int holds. From position 1000, a
        // run of 100 ends at 1024.
        auto end = static_cast<int>(std::min<std::int64_t>(std::int64_t(position) + run->length, numSteps));

        for (; position < end; ++position)
        {
            // Locked per step, so a reader can get in between two writes and may see a partly
            // loaded row.
            SpinFlag::Holder hold(spin);
            steps.set(position, value);
        }
    }

    {
        SpinFlag::Holder hold(spin);
        ++changeCount;
    }

    notifyChanged();
    return true;
}

void RowAttr::saveToXml(juce::XmlElement& element) const
{
    saveSteps(element, numSteps);
}

void RowAttr::saveSteps(juce::XmlElement& element, int count) const
{
    auto copy = copyValues(count);
    element.addTextElement(runlength::encode(copy.getNumSteps(), [&](int i) { return copy.get(i); }));
}
