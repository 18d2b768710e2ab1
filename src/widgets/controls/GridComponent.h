#pragma once

#include "foundation/notification/ListenerList.h"
#include "widgets/buttons/MouseSourceFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

/**
    A clickable grid of on/off cells (16 × 16 at first). A press toggles a
    cell and a drag paints the same new state along the straight line the
    pointer travels; listeners hear each step as a list of cell changes.
    Follows one pointer at a time. Message thread.
*/
class GridComponent : public juce::Component
{
public:
    struct CellChange
    {
        int row;
        int column;
        bool on;

        bool operator==(const CellChange& other) const noexcept
        {
            return row == other.row && column == other.column && on == other.on;
        }
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The changes actually applied, in order; may be empty. */
        virtual void gridCellsChanged(GridComponent& grid, const std::vector<CellChange>& changes) = 0;
    };

    GridComponent();

    /** Keeps the cells that remain; cells beyond a shrunk edge come back off. Notifies nobody. */
    void setGridSize(int rows, int columns);
    int getNumRows() const noexcept { return numRows; }
    int getNumColumns() const noexcept { return numColumns; }

    /** False for cells outside the grid. */
    bool isCellOn(int row, int column) const;

    /** Applies the changes that change something, repainting only their cells; changes of cells outside
        the grid are skipped. Tells the listeners the applied ones when notify is set, even when none. */
    void setCells(const std::vector<CellChange>& changes, bool notify);

    void setColours(juce::Colour border, juce::Colour background, juce::Colour node);

    /** Appends, duplicates allowed; safe during a notification. */
    void addListener(Listener* listener) { listeners.add(listener); }
    /** Removes every entry of the listener; safe during a notification. */
    void removeListener(Listener* listener) { listeners.remove(listener); }

    /** The cell under a local point, which may lie outside the grid. */
    juce::Point<int> cellAt(juce::Point<float> position) const;
    /** A cell's area with its edges rounded, as drawn and repainted. */
    juce::Rectangle<int> getCellArea(int row, int column) const;

    /** The cells of the straight line between two cells that lie inside the grid, as a drag walks it. */
    std::vector<juce::Point<int>> cellsOnLine(int row0, int column0, int row1, int column1) const;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

protected:
    /** The mouse handlers in terms of the event's source index, position and left button. */
    void pointerDown(int sourceIndex, juce::Point<float> position, bool leftButton);
    void pointerDrag(int sourceIndex, juce::Point<float> position, bool leftButton);
    void pointerUp(int sourceIndex);

private:
    struct Row
    {
        std::vector<std::uint32_t> words;
        int columns = 0;
    };

    bool contains(int row, int column) const noexcept;

    MouseSourceFilter pointer;
    ListenerList<Listener> listeners;
    std::vector<Row> rows;
    int numRows = 0;
    int numColumns = 0;
    float cellWidth = 10.0f;
    float cellHeight = 10.0f;
    static constexpr int borderWidth = 1;
    bool dragging = false;
    bool dragValue = false;
    int lastRow = 0;
    int lastColumn = 0;
    juce::Colour borderColour{0xff101010};
    juce::Colour backgroundColour{0xff202020};
    juce::Colour nodeColour{0xff43a047};

    JUCE_DECLARE_NON_COPYABLE(GridComponent)
};
