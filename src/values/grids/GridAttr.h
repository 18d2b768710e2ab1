#pragma once

#include "foundation/queues/SpinFlag.h"
#include "values/attributes/PersistableAttribute.h"
#include "values/attributes/RangeSource.h"
#include "values/grids/GridBits.h"

#include <cstdint>
#include <vector>

/**
    One bit per step and row (the poly and grid sequencers' note cells), 1024
    steps, laid out as in GridBits. Storage is guarded by a one-byte spin lock,
    held for one cell or one copy; a change counter moves with every change so
    that the audio thread's GridCache copies only after it moved.

    Saved as one "Subrow" child per row holding the row's cells as run-length
    text of "1" and "0" ("3:1,0,12:0"); SubGridAttrWriter saves fewer steps.
*/
class GridAttr : public PersistableAttribute
{
public:
    static constexpr int numSteps = 1024;

    /**
        The range pointer is the owner's and unused here. A grid has at least one
        row; fewer throws std::invalid_argument.
    */
    GridAttr(const controller::RangeSource* range, int numRows);

    int getNumRows() const noexcept { return numRows; }
    const controller::RangeSource* getRange() const noexcept { return range; }

    /** Rows below getNumRows(), steps 0 .. 1023, unchecked. */
    bool getCell(int row, int step) const noexcept;

    /** Changes the cell and moves the counter when it differs; notifies after the lock. */
    void setCell(int row, int step, bool on, Notification notification = Notification::send);

    /** Clears every row at the step; moves the counter and notifies only when a cell was set. */
    void clearStep(int step, Notification notification = Notification::send);

    /** The first `count` steps (0 .. 1024). Message thread: allocates. */
    GridBits copyBits(int count) const;

    /** The bytes that hold steps [first, end) into the same positions of `destination`. No allocation. */
    void copyBitRange(std::uint8_t* destination, int first, int end) const noexcept;

    std::int32_t getChangeCount() const noexcept;

    /** Unique to this object for the process's life, so a cache never mistakes a new object at a freed
     * address for the old one. */
    std::uint64_t getInstanceId() const noexcept { return instanceId; }

    /**
        Fills rows from the "Subrow" children in order. A token with more than one
        ":" returns false at once, with the rows read before it in place.
    */
    bool loadFromXml(const juce::XmlElement& element) override;
    void saveToXml(juce::XmlElement& element) const override;

    /** The first `count` steps of every row as "Subrow" children (0 .. 1024). */
    void saveSteps(juce::XmlElement& element, int count) const;

private:
    const controller::RangeSource* range;
    const int numRows;
    std::vector<std::uint8_t> bits;
    SpinFlag spin;
    std::int32_t changeCount = 0;
    const std::uint64_t instanceId;
};
