#pragma once

#include "sequencers/transforms/CellRegionList.h"
#include "values/grids/GridBits.h"
#include "values/grids/StepValues.h"

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace transform
{

/**
    A drag of selected cells in a sequencer editor, worked out on copies of
    the rows: the cells move sideways by whole steps and, on the row under the
    mouse, their values (or grid sub-rows, or grid parts) by the vertical
    drag. Each move first restores what the previous one touched from the
    saved copies, so the picture depends only on the current parameters, never
    on the path of the drag. The editor turns the final working copies into
    one undoable change on release.

    The editor adds every row it shows, then one segment per region of the
    selection and of its widening by the edit scope. Message thread.
*/
class GroupEdit
{
public:
    struct RowEntry
    {
        int rowKey = 0;
        StepValues saved;
        StepValues working;
        double minimum = 0.0;
        double maximum = 0.0;
        double interval = 0.0;
        double defaultValue = 0.0;
    };

    struct GridEntry
    {
        int rowKey = 0;
        GridBits saved;
        GridBits working;
        int lowestSubRow = 0;
        int highestSubRow = 0;
    };

    /** One rectangle of cells that moves as a unit. */
    class Segment
    {
    public:
        virtual ~Segment() = default;
        /** Writes the moved cells into the working copies; returns where they are now. */
        virtual CellRegionList moveTo(int offset, double delta) = 0;
        /** Where the segment is now when it belongs to the selection, else empty. */
        virtual CellRegionList selectedRegion() const = 0;
        virtual CellRegionList sourceRegion() const = 0;
        /** Limits the value delta so that the segment stays inside its rows. */
        virtual double clampValueDelta(double delta) const { return delta; }

    protected:
        GroupEdit* owner = nullptr;
        friend class GroupEdit;
    };

    explicit GroupEdit(int numSteps) noexcept : numSteps(numSteps) {}
    ~GroupEdit();

    void addRow(int rowKey, const StepValues& values, double minimum, double maximum, double interval,
                double defaultValue);
    void addGrid(int rowKey, const GridBits& bits, int lowestSubRow, int highestSubRow);
    void addSegment(std::unique_ptr<Segment> segment);

    /**
        Moves every segment by the step offset (kept inside the pattern) and
        the value delta (kept inside each segment's rows); copyMode 0 vacates
        the source cells, any other leaves them. Returns the cells to repaint;
        empty when the parameters did not change.
    */
    CellRegionList move(int stepOffset, double valueDelta, int copyMode);

    /** Back to the saved state, keeping the segments; the next move starts afresh. */
    void reset();

    CellRegionList selection() const;

    StepValues* findSavedRow(int rowKey);
    StepValues* findWorkingRow(int rowKey);
    GridBits* findSavedGrid(int rowKey);
    GridBits* findWorkingGrid(int rowKey);

    RowEntry* findRowEntry(int rowKey);
    GridEntry* findGridEntry(int rowKey);

    std::optional<int> getMinOffset() const noexcept { return minOffset; }
    std::optional<int> getMaxOffset() const noexcept { return maxOffset; }

private:
    void restore(int copyMode);

    const int numSteps;
    bool hasLast = false;
    int lastOffset = 0;
    double lastDelta = 0.0;
    int lastCopyMode = 0;
    std::vector<std::unique_ptr<Segment>> segments;
    // Deques: entries never move once added, so segments may keep pointers.
    std::deque<RowEntry> rows;
    std::deque<GridEntry> grids;
    CellRegionList source;
    CellRegionList dirty;
    std::optional<int> minOffset;
    std::optional<int> maxOffset;
};

/** A region of a value row: steps move sideways; on the row under the mouse the values shift too. */
class RowSegment : public GroupEdit::Segment
{
public:
    RowSegment(const CellRegion& region, bool selected, bool valueEdit) noexcept;
    CellRegionList moveTo(int offset, double delta) override;
    CellRegionList selectedRegion() const override;
    CellRegionList sourceRegion() const override;

private:
    const CellRegion region;
    const bool selected;
    int currentStep;
    const bool valueEdit;
};

/**
    A region of one of several sibling rows (one per grid part): besides
    moving sideways, a drag on the grid's cells moves its steps to a sibling
    row, the delta counting rows (truncated toward zero).
*/
class CompositeRowSegment : public GroupEdit::Segment
{
public:
    CompositeRowSegment(const CellRegion& region, bool selected, std::vector<int> rowKeys, bool rowMove,
                        bool valueEdit);
    CellRegionList moveTo(int offset, double delta) override;
    CellRegionList selectedRegion() const override;
    CellRegionList sourceRegion() const override;
    double clampValueDelta(double delta) const override;

    int getRowIndex() const noexcept { return rowIndex; }

private:
    const CellRegion region;
    const std::vector<int> rowKeys;
    const bool selected;
    const int rowIndex;
    int currentStep;
    int currentRowIndex;
    const bool rowMove;
    const bool valueEdit;
};

/** A region of a grid: cells move sideways and, on the grid under the mouse, to other sub-rows. */
class SimpleGridSegment : public GroupEdit::Segment
{
public:
    SimpleGridSegment(const CellRegion& region, bool selected, bool subRowMove) noexcept;
    CellRegionList moveTo(int offset, double delta) override;
    CellRegionList selectedRegion() const override;
    CellRegionList sourceRegion() const override;
    double clampValueDelta(double delta) const override;

    bool movesSubRows() const noexcept { return subRowMove; }

private:
    const CellRegion region;
    const bool selected;
    int currentStep;
    int currentSubRow;
    const bool subRowMove;
};

/** Which segment a region of the selection (or its widening) makes; one per sequencer kind. */
class SegmentBuilder
{
public:
    virtual ~SegmentBuilder() = default;
    virtual std::unique_ptr<GroupEdit::Segment> make(int focusRowKey, const CellRegion& region,
                                                     bool selected) const = 0;
};

} // namespace transform
