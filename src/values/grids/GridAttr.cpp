/*
 * Keeps the cells in one packed block, sized once for all rows and steps, and guards it and the
 * change counter with one spin lock. The setters move the counter inside the lock and notify after
 * releasing it, so a listener may read cells. Loading writes into the live block, taking the lock
 * anew for each cell, while saving encodes from a private copy.
 */
#include "values/grids/GridAttr.h"

#include "foundation/files/XmlHelpers.h"
#include "values/grids/RunLengthText.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>

namespace
{

// Shared by all grids. Relaxed increments are enough, because the ids only have to differ and
// order no other data.
std::atomic<std::uint64_t> nextInstanceId{1};

int checkedRows(int rows)
{
    // Called from the initialiser list, so a bad count throws before the bit storage is sized from
    // it.
    if (rows < 1)
        throw std::invalid_argument("a grid needs at least one row");

    return rows;
}

} // namespace

GridAttr::GridAttr(const controller::RangeSource* r, int rows)
    : range(r), numRows(checkedRows(rows)), bits(static_cast<size_t>(GridBits::bytesFor(rows, numSteps)), 0),
      instanceId(nextInstanceId.fetch_add(1, std::memory_order_relaxed))
{
}

bool GridAttr::getCell(int row, int step) const noexcept
{
    SpinFlag::Holder hold(spin);
    return GridBits::readCell(bits.data(), numRows, row, step);
}

void GridAttr::setCell(int row, int step, bool on, Notification notification)
{
    {
        SpinFlag::Holder hold(spin);
        if (GridBits::readCell(bits.data(), numRows, row, step) == on)
            return;

        GridBits::writeCell(bits.data(), numRows, row, step, on);
        ++changeCount;
    }

    if (notification == Notification::send)
        notifyChanged();
}

void GridAttr::clearStep(int step, Notification notification)
{
    bool anySet = false;
    {
        SpinFlag::Holder hold(spin);
        for (int row = 0; row < numRows; ++row)
        {
            if (GridBits::readCell(bits.data(), numRows, row, step))
            {
                GridBits::writeCell(bits.data(), numRows, row, step, false);
                anySet = true;
            }
        }

        // However many rows were set, the counter moves once and one notification follows.
        if (anySet)
            ++changeCount;
    }

    if (anySet && notification == Notification::send)
        notifyChanged();
}

GridBits GridAttr::copyBits(int count) const
{
    count = std::clamp(count, 0, numSteps);
    GridBits copy(numRows, count);
    copyBitRange(copy.getData(), 0, count);
    return copy;
}

void GridAttr::copyBitRange(std::uint8_t* destination, int first, int end) const noexcept
{
    if (end <= first)
        return;

    // Bits lie step after step, one per row: with 5 rows, steps [3, 5) are bits 15 to 24, so bytes
    // 1 to 3 are copied. Whole bytes are taken, so bits of neighbouring steps in the end bytes
    // come along. The destination is indexed from step 0 and must reach at least to the last of
    // these bytes.
    auto firstByte = static_cast<size_t>((std::int64_t(first) * numRows) / 8);
    auto lastByte = static_cast<size_t>((std::int64_t(end) * numRows - 1) / 8);

    SpinFlag::Holder hold(spin);
    std::memcpy(destination + firstByte, bits.data() + firstByte, lastByte - firstByte + 1);
}

std::int32_t GridAttr::getChangeCount() const noexcept
{
    SpinFlag::Holder hold(spin);
    return changeCount;
}

bool GridAttr::loadFromXml(const juce::XmlElement& element)
{
    int row = 0;

    for (auto* child : element.getChildIterator())
    {
        // Children beyond the grid's rows are ignored, and other tags do not use up a row.
        if (row >= numRows)
            break;

        if (!child->hasTagName("Subrow"))
            continue;

        int position = 0;

        for (auto& token : runlength::splitQuoted(xml::getText(*child), ','))
        {
            if (position >= numSteps)
                break;

            auto run = runlength::parseRun(token);
            if (!run)
                return false;

            // An empty or negative run is skipped without moving the position.
            if (run->length <= 0)
                continue;

            // Any text other than exactly "0" switches the cells on.
            auto on = run->valueText != "0";
            // A run of 100 from step 1000 stops at 1024. The sum is made in 64 bits and limited
            // before it is narrowed to int.
            auto end =
                static_cast<int>(std::min<std::int64_t>(std::int64_t(position) + run->length, numSteps));

            for (; position < end; ++position)
            {
                SpinFlag::Holder hold(spin);
                GridBits::writeCell(bits.data(), numRows, row, position, on);
            }
        }

        ++row;
    }

    {
        // Moved after the last cell, so a cache that copied halfway through the load sees a new
        // count and copies again.
        SpinFlag::Holder hold(spin);
        ++changeCount;
    }

    notifyChanged();
    return true;
}

void GridAttr::saveToXml(juce::XmlElement& element) const
{
    saveSteps(element, numSteps);
}

void GridAttr::saveSteps(juce::XmlElement& element, int count) const
{
    // One copy serves all rows, so the saved rows belong to the same moment even if cells change
    // meanwhile.
    auto copy = copyBits(count);

    for (int row = 0; row < numRows; ++row)
    {
        auto text = runlength::encode(
            copy.getNumSteps(), [&](int step) { return copy.get(row, step) ? 1.0 : 0.0; },
            [](double v) { return juce::String(v != 0.0 ? "1" : "0"); });
        xml::addChildText(element, "Subrow", text);
    }
}
