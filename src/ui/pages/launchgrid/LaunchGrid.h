#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"
#include "mappings/base/Tag.h"
#include "patterns/CellId.h"
#include "patterns/ClipSet.h"
#include "patterns/PlaylistCell.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class Operator;
class PatternThumbnail;
class Pattern;
class PerFrame;

namespace controller
{
class LocalMappings;
}

namespace keyboard
{
class Shortcuts;
}

namespace pattern
{

class PLRow;

/**
    A launch grid: cells of patterns and launch modes in rows and columns, with
    an optional bar of scene headers along the top, focus, selection, drag and
    drop, keyboard commands and controller-mapping targets.

    It knows nothing of playlists or sequencers: what it shows comes from its
    Model, and every request the user makes (launch, copy, paste, delete, drop,
    reorder, add a scene, a context menu) leaves it as a call on its Listeners.
    It keeps only focus, selection and scrolling itself.

    Rows and columns are always the model's; a CellId with column -1 names a
    whole row (a scene header). Transposed, rows run left to right.

    Message thread, or a thread holding the message manager's lock (mappings
    learnt on the "jobs" thread reach the grid that way).
*/
class LaunchGrid : public juce::Component
{
public:
    /** One cell clip, as clip JSON carries it. */
    using CellUpdate = pattern::CellUpdate;

    /**
        What a page gives the grid. Broadcasts whenever what it reports changes;
        the grid then rebuilds from it.
    */
    class Model : public Broadcaster
    {
    public:
        ~Model() override = default;

        virtual int getNumColumns() = 0;
        /** The step sequencer of the column at a model index; its id is the column id. */
        virtual Operator* getColumnOperator(int index) = 0;
        /** Pixels along the column axis. */
        virtual int getColumnSize(int columnId) = 0;
        virtual bool isColumnEnabled(int columnId) = 0;
        virtual int getNumRows() = 0;
        virtual int getRowId(int index) = 0;
        /** Pixels along the row axis. */
        virtual int getRowSize(int rowId) = 0;
        /** The scene object of a row; empty when the model has none. */
        virtual std::shared_ptr<PLRow> getRow(int rowId) = 0;
        /** The content of a cell; empty for an empty cell. */
        virtual std::optional<PlaylistCell> getCell(int rowId, int columnId) = 0;
        /** The clips of the set this model can place. */
        virtual std::vector<CellUpdate> acceptedCells(const ClipSet& clips) = 0;
        /** The clip descriptions of the cells, relative to the reference cell. */
        virtual ClipSet copyCells(int rowId, int columnId, const std::set<CellId>& cells) = 0;
        /** Whether a paste or drop of the set would place anything. */
        virtual bool canAccept(const ClipSet& clips) = 0;
        /** The mapping target of a cell, or with column -1 of the whole row. */
        virtual controller::Tag makeTag(int rowId, int columnId) = 0;
        /** The cell a mapping target names; empty when the tag is none of this model's cells. */
        virtual std::optional<CellId> parseTag(const controller::Tag& tag) = 0;
    };

    /** What the user asks of the grid; the page carries every request out. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void focusChanged(LaunchGrid&, const std::optional<CellId>& focus) = 0;
        virtual void selectionChanged(LaunchGrid&, const std::set<CellId>& selection) = 0;
        virtual void viewScrolled(LaunchGrid&) = 0;
        virtual void showContextMenu(LaunchGrid&, int rowId, int columnId) = 0;
        /** Clips dropped from elsewhere onto a row. */
        virtual void cellsDropped(LaunchGrid&, int targetRowId, const std::vector<CellUpdate>& cells) = 0;
        /** Clips dragged out of this grid and dropped onto another row. */
        virtual void cellsMoved(LaunchGrid&, int targetRowId, const std::vector<CellUpdate>& cells,
                                bool shiftHeld) = 0;
        virtual void deleteRequested(LaunchGrid&) = 0;
        virtual void copyRequested(LaunchGrid&) = 0;
        virtual void pasteRequested(LaunchGrid&) = 0;
        virtual void duplicateRequested(LaunchGrid&) = 0;
        virtual void cellActivated(LaunchGrid&, int rowId, int columnId) = 0;
        /** A launch icon pressed, or Return; column -1: a scene. */
        virtual void launchPressed(LaunchGrid&, int rowId, int columnId) = 0;
        /** The release that ends that gesture. */
        virtual void launchReleased(LaunchGrid&, int rowId, int columnId) = 0;
        /** All row ids in their new order, after a scene drag. */
        virtual void rowsReordered(LaunchGrid&, const std::vector<int>& order) = 0;
        virtual void addRowRequested(LaunchGrid&) = 0;
        /** An arrow key would move the focus before the first row; exclusive when Shift was not held. */
        virtual void movedBeforeFirstRow(LaunchGrid&, bool exclusive) = 0;
    };

    using ThumbnailProvider = std::function<PatternThumbnail*(Pattern*)>;

    class ListenerList;

    /**
        Everything but the provider is borrowed and must outlive the grid. The
        mapping owner names the grid's mapping targets' owner ("playCells" on the
        play page). With fitWidth 1 the one column is stretched to the width and
        only the vertical scroll bar is shown.
    */
    LaunchGrid(Model& model, ThumbnailProvider thumbnails, Disposer<PatternThumbnail*>& thumbnailDisposer,
               PerFrame& perFrame, const juce::String& mappingOwner, controller::LocalMappings& mappings,
               bool showSceneBar, bool transposed, int fitWidth, keyboard::Shortcuts& shortcuts);
    ~LaunchGrid() override;

    /** Appends (no duplicate check); not owned. Safe during a notification. */
    void addListener(Listener* listener);
    /** Removes every entry; safe during a notification. */
    void removeListener(Listener* listener);

    std::optional<CellId> getFocussedCell() const;
    /** Focuses the cell and makes it the only selected one (nothing when it is focussed already). */
    void setFocussedCell(int rowId, int columnId);

    std::set<CellId> getSelectedCells() const;
    /** Replaces the selection; the first cell becomes the focus (an empty set clears it). */
    void setSelectedCells(const std::set<CellId>& cells);
    void clearSelection();

    void setRowEndMargin(int pixels);
    void setColumnEndMargin(int pixels);
    void setShowRowNumbers(int show);

    double getVerticalScrollPosition() const;
    void ensureRowVisible(int rowId, bool includeTrailingSpace);
    void ensureColumnVisible(int columnId, bool includeTrailingSpace);
    void autoScrollForDrag(const juce::MouseEvent& e);
    void autoScrollRowsForDrag(const juce::MouseEvent& e);
    void forwardMouseWheel(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);

    bool hasMappings(int rowId, int columnId);
    void showNewMappingDialog(int rowId, int columnId);
    void showMappings(int rowId, int columnId);
    void removeMappings(int rowId, int columnId);

    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void resized() override;

    class Impl;
    /** The implementation, for the grid's own parts and their tests. */
    Impl& getImpl() noexcept { return *impl; }

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE(LaunchGrid)
};

} // namespace pattern
