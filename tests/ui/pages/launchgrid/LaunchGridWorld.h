/*
 * Stands in for everything around the launch grid: the model it reads, the listener it reports to,
 * and the undo handler and controller mappings it works with. A test writes rows, columns and
 * cells into the fake model; the grid reads them back through the overridden methods. Requests
 * arrive as text lines in the recording listener, while actions on mappings are performed and kept
 * so that a test can undo them. Scenes are rows and sequencers are columns throughout, whichever
 * way the grid is laid out.
 */
#pragma once

#include "foundation/notification/AsyncButler.h"
#include "foundation/settings/DefaultCommands.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "mappings/ControllerMapper.h"
#include "mappings/LocalMappings.h"
#include "mappings/MappingsWorld.h"
#include "mappings/sinks/PlaySinkProvider.h"
#include "patterns/PLRow.h"
#include "support/SequencerPatch.h"
#include "ui/pages/launchgrid/Contents.h"
#include "ui/pages/launchgrid/GangBar.h"
#include "ui/pages/launchgrid/LaunchGrid.h"
#include "ui/pages/launchgrid/LaunchGridImpl.h"
#include "ui/patterns/PatternThumbnails.h"
#include "values/attributes/AttributeSubscriptions.h"
#include "widgets/perframe/PerFrame.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace launchgridtest
{

/** A play page as the grid sees it: scenes by sequencer columns, with cells a test sets. */
class FakeModel : public pattern::LaunchGrid::Model
{
public:
    int getNumColumns() override { return (int)columns.size(); }
    // Takes a position from 0 to getNumColumns() - 1, not a column id. Most other methods take
    // ids, and these differ: position 0 is id 11 in the rig.
    Operator* getColumnOperator(int index) override { return columns[(size_t)index]; }
    int getColumnSize(int columnId) override { return columnSize; }
    bool isColumnEnabled(int columnId) override
    {
        // Lets a test make the query fail with an exception for chosen columns, to see how the
        // grid copes. This is checked before the disabled set, so a column in both throws.
        if (brokenEnabled.count(columnId) != 0)
            throw std::bad_cast();
        return disabled.count(columnId) == 0;
    }
    int getNumRows() override { return (int)rows.size(); }
    int getRowId(int index) override { return rows[(size_t)index]->getId(); }
    int getRowSize(int rowId) override
    {
        // An unknown scene has size 0, so asking about a row that was removed does no harm.
        auto row = getRow(rowId);
        return row != nullptr ? row->getSize() : 0;
    }
    std::shared_ptr<pattern::PLRow> getRow(int rowId) override
    {
        for (auto& row : rows)
            if (row->getId() == rowId)
                return row;
        return nullptr;
    }
    std::optional<PlaylistCell> getCell(int rowId, int columnId) override
    {
        auto found = cells.find({rowId, columnId});
        // A missing entry means an empty cell, which is different from a cell of type stop.
        if (found == cells.end())
            return std::nullopt;
        return found->second;
    }
    std::vector<pattern::CellUpdate> acceptedCells(const pattern::ClipSet& clips) override
    {
        std::vector<pattern::CellUpdate> result;
        // A clip is accepted when its sequencer is one of the columns; its type and pattern are
        // not looked at. Clips keep their order, and the others are dropped silently.
        for (auto& clip : clips.cells)
            if (hasColumn(clip.module))
                result.push_back(clip);
        return result;
    }
    // Turns the chosen cells into clips placed relative to the scene rowId. Scene cells (column
    // -1) and empty cells have no content and are left out, so the result can be empty or smaller
    // than the choice.
    pattern::ClipSet copyCells(int rowId, int, const std::set<pattern::CellId>& chosen) override
    {
        pattern::ClipSet clips;
        for (auto& cell : chosen)
        {
            auto content = cell.column == -1 ? std::nullopt : getCell(cell.row, cell.column);
            if (!content)
                continue;
            pattern::CellUpdate clip;
            clip.module = cell.column;
            clip.type = content->type;
            clip.pattern = content->patternIndex;
            clip.sourceRow = cell.row;
            // Counts positions, not ids, so that pasting works whatever the ids are. With scenes
            // 1, 2, 3 and rowId 2, a cell of scene 3 gets 2 - 1 = 1 and one of scene 1 gets 0 - 1
            // = -1.
            clip.rowOffset = indexOfRow(cell.row) - indexOfRow(rowId);
            clips.cells.push_back(clip);
        }
        return clips;
    }
    bool canAccept(const pattern::ClipSet& clips) override { return !acceptedCells(clips).empty(); }
    controller::Tag makeTag(int rowId, int columnId) override
    {
        // Column -1 stands for the scene itself, so one method serves both the scene bar and the
        // cells.
        return columnId == -1 ? controller::makeSceneTag(rowId) : controller::makeCellTag(rowId, columnId);
    }
    std::optional<pattern::CellId> parseTag(const controller::Tag& tag) override
    {
        auto cell = controller::parseCellTag(tag);
        // Tags of cells outside this grid give no result. The cell may be empty, though: it is
        // enough that its scene and sequencer exist.
        if (cell && getRow(cell->row) != nullptr && hasColumn(cell->column))
            return cell;
        return std::nullopt;
    }

    bool hasColumn(int id) const
    {
        for (auto* op : columns)
            if (op->getId() == id)
                return true;
        return false;
    }

    int indexOfRow(int rowId) const
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->getId() == rowId)
                return (int)i;
        return -1;
    }

    // Adds the scene at the end, and its place in rows is its index. Nothing is announced, so a
    // grid that already exists needs a broadcast() afterwards.
    void addScene(int id, const juce::String& name, juce::Colour colour)
    {
        auto row = std::make_shared<pattern::PLRow>(id);
        row->setName(name);
        row->setColour(colour);
        rows.push_back(row);
    }

    std::vector<std::shared_ptr<pattern::PLRow>> rows;
    // Plain pointers that the model does not own; the operators must live as long as the model is
    // in use.
    std::vector<Operator*> columns;
    // Keyed by scene id, then sequencer id.
    std::map<std::pair<int, int>, PlaylistCell> cells;
    // Column ids: disabled ones answer false to isColumnEnabled(), broken ones make it throw.
    std::set<int> disabled, brokenEnabled;
    int columnSize = 40;
};

/** Writes down every request of the grid as a line of text. */
class RecordingListener : public pattern::LaunchGrid::Listener
{
public:
    using Grid = pattern::LaunchGrid;

    void focusChanged(Grid&, const std::optional<pattern::CellId>& f) override
    {
        log("focus " + (f ? std::to_string(f->row) + " " + std::to_string(f->column) : std::string("none")));
    }
    void selectionChanged(Grid& grid, const std::set<pattern::CellId>& s) override
    {
        // Selection changes are counted and the latest is kept, but no line is written, so take()
        // does not show them.
        lastSelection = s;
        ++selections;
        // Removes the listener in the middle of the grid's own notification, for tests of that
        // case.
        if (removeOnSelection)
            grid.removeListener(this);
    }
    void viewScrolled(Grid&) override { ++scrolls; }
    void showContextMenu(Grid&, int r, int c) override { log("menu " + pair(r, c)); }
    void cellsDropped(Grid&, int r, const std::vector<pattern::CellUpdate>& cells) override
    {
        // Notes the target row and the number of cells, not the cells themselves: two cells on
        // scene 3 give "dropped 3 2".
        log("dropped " + std::to_string(r) + " " + std::to_string(cells.size()));
    }
    void cellsMoved(Grid&, int r, const std::vector<pattern::CellUpdate>& cells, bool shift) override
    {
        log("moved " + std::to_string(r) + " " + std::to_string(cells.size()) + (shift ? " shift" : ""));
    }
    void deleteRequested(Grid&) override { log("delete"); }
    void copyRequested(Grid&) override { log("copy"); }
    void pasteRequested(Grid&) override { log("paste"); }
    void duplicateRequested(Grid&) override { log("duplicate"); }
    void cellActivated(Grid&, int r, int c) override { log("activated " + pair(r, c)); }
    void launchPressed(Grid&, int r, int c) override { log("pressed " + pair(r, c)); }
    void launchReleased(Grid&, int r, int c) override { log("released " + pair(r, c)); }
    void rowsReordered(Grid&, const std::vector<int>& order) override
    {
        // The ids follow in their new order, as in "reordered 2 1 3".
        std::string text = "reordered";
        for (auto id : order)
            text += " " + std::to_string(id);
        log(text);
    }
    void addRowRequested(Grid&) override { log("add"); }
    void movedBeforeFirstRow(Grid&, bool exclusive) override
    {
        log(std::string("before first ") + (exclusive ? "exclusive" : "shared"));
    }

    /** The requests other than focus changes, and clears them. */
    std::vector<std::string> take(bool withFocus = false)
    {
        // Every call empties the whole record, including the focus lines it leaves out, so a later
        // take(true) cannot bring them back. Calling it before an action discards what the setup
        // caused.
        std::vector<std::string> result;
        for (auto& line : lines)
            if (withFocus || line.rfind("focus", 0) != 0)
                result.push_back(line);
        lines.clear();
        return result;
    }

    std::vector<std::string> lines;
    std::set<pattern::CellId> lastSelection;
    int selections = 0;
    int scrolls = 0;
    bool removeOnSelection = false;

private:
    static std::string pair(int r, int c) { return std::to_string(r) + " " + std::to_string(c); }
    void log(const std::string& line) { lines.push_back(line); }
};

/** Performs and keeps the actions it is given. */
struct KeepingHandler : ActionHandler
{
    void addToHistory(std::shared_ptr<AbstractAction>, bool) override {}
    bool performAction(std::shared_ptr<AbstractAction> action, bool) override
    {
        // An action that fails is reported to the caller and not kept, so done holds just those
        // that took effect, in order, and a test can call undo() on the last.
        if (!action->perform())
            return false;
        done.push_back(action);
        return true;
    }
    std::vector<std::shared_ptr<AbstractAction>> done;
};

/** Makes sinks for every launch-grid cell tag, so that cells can be mapped in tests. */
class CellSinks : public controller::SinkProvider
{
public:
    juce::String getName() const override { return "Play"; }
    // Must be the same id that the rig passes to the grid and that cell tags carry as their owner.
    juce::String getOwnerId() const override { return "playCells"; }
    std::unique_ptr<controller::Sink> createSink(const controller::Tag& tag) override
    {
        // Accepts whatever tag it is given, without checking that the cell exists, so mappings to
        // scenes the grid lacks can be made too.
        return std::make_unique<mappingstest::ValueSink>(tag, received);
    }
    std::vector<double> received;
};

/** The controller mappings of an editor, with a "playCells" sink provider. */
struct MappingRig
{
    // Runs after the mapper and local mappings have been created by their initializers, so the
    // commands and the sink provider are added to objects these already refer to.
    MappingRig()
    {
        keyboard::addCoreCommands(shortcuts);
        keyboard::addProcessCommands(shortcuts);
        world.sinks.add(cellSinks);
    }

    ~MappingRig()
    {
        // Taken down in reverse order of use: local refers to the mapper, so it goes first. The
        // mappings are cleared while cellSinks is still registered, so that none is left when
        // their provider is removed.
        local.reset();
        mapper.reset();
        world.mappings->clear();
        world.sinks.remove(cellSinks);
    }

    /** Maps controller 1..n on channel 1 to the target. */
    controller::Mapping* map(const controller::Tag& target, int cc)
    {
        world.mappings->addMapping(mappingstest::ccTag(1, cc), target, true, nullptr);
        // Relies on a new mapping being added at the end of the list.
        return world.mappings->getMapping(world.mappings->getNumMappings() - 1);
    }

    mappingstest::MappingsWorld world;
    CellSinks cellSinks;
    keyboard::Shortcuts shortcuts;
    KeepingHandler actions;
    juce::TimeSliceThread jobs{"jobs"};
    // The initializers here and below use world, jobs, actions and shortcuts, and local also uses
    // the mapper. Members are built in order of declaration, so these two must stay last and in
    // this order.
    std::unique_ptr<ControllerMapper> mapper =
        std::make_unique<ControllerMapper>(*world.mappings, jobs, actions, shortcuts);
    std::unique_ptr<controller::LocalMappings> local =
        std::make_unique<controller::LocalMappings>(*world.mappings, *mapper, actions, shortcuts);
};

} // namespace launchgridtest
