#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/ListenerList.h"
#include "ui/pages/launchgrid/IconSet.h"
#include "ui/pages/launchgrid/LaunchGrid.h"

#include <memory>
#include <optional>
#include <set>

namespace pattern
{

class Contents;
class GangBar;

/** The listeners of a grid, shared by its contents and scene bar. */
class LaunchGrid::ListenerList
{
public:
    void add(Listener* listener) { list.add(listener); }
    void remove(Listener* listener) { list.remove(listener); }

    /** Calls the function on every listener present when the call starts, skipping those removed meanwhile. */
    template <typename Function>
    void call(Function&& function)
    {
        list.call(std::forward<Function>(function));
    }

private:
    ::ListenerList<Listener> list;
};

/** The grid's selection, shared by its cells and scene headers; broadcasts every change. */
class SelectedCells : public Broadcaster
{
public:
    const std::set<CellId>& getCells() const noexcept { return cells; }
    bool contains(const CellId& cell) const { return cells.count(cell) != 0; }

    /** Replaces the selection and broadcasts, unless it is the same already. */
    void set(const std::set<CellId>& newCells);

    /**
        Exclusive: empties the selection first unless it is exactly {cell}. Then
        inserts the cell and broadcasts, unless it was there already.
    */
    void add(const CellId& cell, bool exclusive);

    /** Removes the cell and broadcasts when it was selected. */
    void remove(const CellId& cell);

    /** The selection as the lasso found it at its start; not broadcast. */
    std::set<CellId> snapshot;

private:
    std::set<CellId> cells;
};

/** The grid's focus, shared by its cells and scene headers; broadcasts every change. */
class FocussedCell : public Broadcaster
{
public:
    explicit FocussedCell(LaunchGrid::Impl& impl) : impl(impl) {}

    const std::optional<CellId>& get() const noexcept { return focus; }

    /** Repaints the old and the new focus area and broadcasts, unless the cell is focussed already. */
    void setFocus(const CellId& cell);

    /** Repaints the old area, empties the focus and broadcasts (also when it was empty). */
    void clear();

    /** Repaints, on the grid, the area of a cell or scene header enlarged by a pixel. */
    static void repaintArea(LaunchGrid::Impl& impl, juce::Component& target, const CellId& cell);

private:
    LaunchGrid::Impl& impl;
    std::optional<CellId> focus;
};

/** The grid's implementation: shared state, keyboard handling, scrolling and mapping operations. */
class LaunchGrid::Impl : public Broadcaster::Listener
{
public:
    Impl(LaunchGrid& grid, Model& model, ThumbnailProvider thumbnails,
         Disposer<PatternThumbnail*>& thumbnailDisposer, PerFrame& perFrame, const juce::String& mappingOwner,
         controller::LocalMappings& mappings, bool showSceneBar, bool transposed, int fitWidth,
         keyboard::Shortcuts& shortcuts);
    ~Impl() override;

    void broadcasterChanged(Broadcaster& source) override;

    bool keyPressed(const juce::KeyPress& key);
    bool keyStateChanged(bool isKeyDown);
    void focusOfChildComponentChanged();

    /** Sizes the contents for their cells, the margins and the viewport, keeping the view position. */
    void sizeContents();
    void layout();

    /** Scrolls so that the rectangle (contents coordinates) shows on the chosen axes. */
    void scrollToShow(juce::Rectangle<int> area, bool horizontally, bool vertically);

    /** The area of a cell or scene header in the grid's coordinates; empty when there is none. */
    std::optional<juce::Rectangle<int>> areaInGrid(const CellId& cell);

    /** The viewport scrolled; with a scene bar, moves its headers along. */
    void viewportScrolled();

    IconSet icons;
    LaunchGrid& grid;
    Model& model;
    keyboard::Shortcuts& shortcuts;
    controller::LocalMappings& mappings;
    SelectedCells selectedCells;
    std::unique_ptr<FocussedCell> focussedCell;
    LaunchGrid::ListenerList listeners;
    const bool showSceneBar;
    std::unique_ptr<GangBar> sceneBar;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<Contents> contents;
    int rowEndMargin = 0;
    int columnEndMargin = 0;
    const bool transposed;
    const int fitWidth;
    bool returnArmed = false;
    int showRowNumbers = 0;
    const bool roundedCells;

private:
    void navigate(const juce::KeyPress& key);
    std::vector<int> rowIds() const;
    std::vector<int> columnIds() const;
};

} // namespace pattern
