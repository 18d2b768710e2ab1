/*
 * Carries clips both ways between a play page's launch grid and the timeline without a real mouse:
 * a drag description is built as text and handed straight to the target's drag callbacks.
 * PlayModel plays the part of the page behind the grid, and DropRecorder keeps what the grid
 * reports. Cells, clips and columns are matched by sequencer id, so the same id links a grid
 * column to its timeline lane. After a change to the model's cells the model has to be broadcast
 * before the grid is used.
 */
#include "TimelineRig.h"

#include "mappings/sinks/PlaySinkProvider.h"
#include "patterns/Pattern.h"
#include "ui/pages/launchgrid/Contents.h"
#include "ui/pages/launchgrid/LaunchGrid.h"
#include "ui/pages/launchgrid/LaunchGridImpl.h"
#include "ui/pages/timeline/ClipTransfer.h"
#include "ui/pages/timeline/DropHelper.h"
#include "ui/patterns/PatternThumbnails.h"

#include <map>

using timelinerig::TimelineRig;

namespace
{
/** A play page as the grid sees it: one scene over the document's sequencers, with cells the test sets. */
class PlayModel : public pattern::LaunchGrid::Model
{
public:
    // Borrowed pointers to the sequencers the rig hands out. The fixture declares the rig before
    // this model, so the rig is destroyed later.
    std::vector<Operator*> columns;
    std::map<int, PlaylistCell> cells; // by column, in scene 1

    int getNumColumns() override { return (int)columns.size(); }
    Operator* getColumnOperator(int index) override { return columns[(size_t)index]; }
    int getColumnSize(int) override { return 60; }
    bool isColumnEnabled(int) override { return true; }
    int getNumRows() override { return 1; }
    int getRowId(int) override { return 1; }
    int getRowSize(int) override { return 100; }
    std::shared_ptr<pattern::PLRow> getRow(int) override { return nullptr; }
    // columnId is a sequencer's id here, not the index that getColumnOperator takes. A row other
    // than 1, or a column without an entry, gives no cell.
    std::optional<PlaylistCell> getCell(int rowId, int columnId) override
    {
        auto found = cells.find(columnId);
        if (rowId != 1 || found == cells.end())
            return std::nullopt;
        return found->second;
    }
    // Keeps the clips whose module is the id of a column and silently drops the rest. canAccept is
    // true as soon as one clip is left.
    std::vector<pattern::CellUpdate> acceptedCells(const pattern::ClipSet& clips) override
    {
        std::vector<pattern::CellUpdate> accepted;
        for (const auto& clip : clips.cells)
            for (auto* op : columns)
                if (op->getId() == clip.module)
                    accepted.push_back(clip);
        return accepted;
    }
    // Row offsets count from rowId, the focussed row in gridDragText, and chosen ids without a
    // cell are left out. With the single scene the offset is 1 - 1 = 0.
    pattern::ClipSet copyCells(int rowId, int, const std::set<pattern::CellId>& chosen) override
    {
        pattern::ClipSet clips;
        for (const auto& id : chosen)
            if (auto content = getCell(id.row, id.column))
            {
                pattern::CellUpdate clip;
                clip.module = id.column;
                clip.type = content->type;
                clip.pattern = content->patternIndex;
                clip.sourceRow = id.row;
                clip.rowOffset = id.row - rowId;
                clips.cells.push_back(clip);
            }
        return clips;
    }
    bool canAccept(const pattern::ClipSet& clips) override { return !acceptedCells(clips).empty(); }
    controller::Tag makeTag(int rowId, int columnId) override
    {
        return controller::makeCellTag(rowId, columnId);
    }
    std::optional<pattern::CellId> parseTag(const controller::Tag&) override { return std::nullopt; }
};

/** Keeps the cells dropped on the grid. */
struct DropRecorder : pattern::LaunchGrid::Listener
{
    // A later drop overwrites an earlier one, so this holds the last drop and not a history.
    std::vector<pattern::CellUpdate> dropped;

    void focusChanged(pattern::LaunchGrid&, const std::optional<pattern::CellId>&) override {}
    void selectionChanged(pattern::LaunchGrid&, const std::set<pattern::CellId>&) override {}
    void viewScrolled(pattern::LaunchGrid&) override {}
    void showContextMenu(pattern::LaunchGrid&, int, int) override {}
    void cellsDropped(pattern::LaunchGrid&, int, const std::vector<pattern::CellUpdate>& cells) override
    {
        dropped = cells;
    }
    void cellsMoved(pattern::LaunchGrid&, int, const std::vector<pattern::CellUpdate>&, bool) override {}
    void deleteRequested(pattern::LaunchGrid&) override {}
    void copyRequested(pattern::LaunchGrid&) override {}
    void pasteRequested(pattern::LaunchGrid&) override {}
    void duplicateRequested(pattern::LaunchGrid&) override {}
    void cellActivated(pattern::LaunchGrid&, int, int) override {}
    void launchPressed(pattern::LaunchGrid&, int, int) override {}
    void launchReleased(pattern::LaunchGrid&, int, int) override {}
    void rowsReordered(pattern::LaunchGrid&, const std::vector<int>&) override {}
    void addRowRequested(pattern::LaunchGrid&) override {}
    void movedBeforeFirstRow(pattern::LaunchGrid&, bool) override {}
};

/** The timeline page and a play page's grid side by side in one window that is their drag container. */
class LaunchGridDrop : public editorrig::WindowTest
{
protected:
    struct DragWindow : juce::Component, juce::DragAndDropContainer
    {
    };

    // The sequencers get a pattern 1 beside the pattern 0 that the tests also look up, so a drop
    // that lost the pattern index would show.
    LaunchGridDrop()
    {
        for (int i = 0; i < 2; ++i)
        {
            auto& sequencer = rig.addSequencer();
            sequencer.getPatterns()->addPattern(1);
            sequencers.push_back(&sequencer);
            model.columns.push_back(&sequencer);
        }

        auto& editor = rig.editor();
        grid = std::make_unique<pattern::LaunchGrid>(
            model,
            [&editor](Pattern* p)
            {
                return editor.getPatternThumbnails().getThumbnail(p, editor.getAttributeSubscriptions(),
                                                                  editor.getAsyncButler());
            },
            editor.getPatternThumbnails().getDisposer(), editor.getPerFrame(), "playCells",
            editor.getLocalMappings(), false, true, 0, editor.getShortcuts());
        grid->addListener(&recorder);
        window.setSize(1400, 600);
        window.addAndMakeVisible(rig.page());
        window.addAndMakeVisible(*grid);
        grid->setBounds(1000, 0, 400, 600);
        model.broadcast();
    }

    // The grid must let go of the recorder while both still exist, and the window gives up the
    // rig's page and the grid before either is destroyed.
    ~LaunchGridDrop() override
    {
        grid->removeListener(&recorder);
        window.removeAllChildren();
        grid.reset();
    }

    pattern::Contents& contents() { return *grid->getImpl().contents; }

    /** The text the grid's own cell drag carries for the selected cells, its focus on the first. */
    juce::String gridDragText(const std::set<pattern::CellId>& cells)
    {
        // Needs at least one cell: the focus that follows from the selection is dereferenced
        // without a check.
        grid->setSelectedCells(cells);
        const auto focus = grid->getFocussedCell();
        return pattern::cellsToJson(model.copyCells(focus->row, focus->column, grid->getSelectedCells()));
    }

    TimelineRig rig;
    std::vector<StepSequencerOperator*> sequencers;
    PlayModel model;
    DropRecorder recorder;
    DragWindow window;
    std::unique_ptr<pattern::LaunchGrid> grid;
};
} // namespace

TEST_F(LaunchGridDrop, GridCellsLandAtTheDropEachAsLongAsItsPattern)
{
    auto* first = sequencers[0];
    auto* second = sequencers[1];
    model.cells[first->getId()] = PlaylistCell{PlaylistCell::pattern, 1};
    model.cells[second->getId()] = PlaylistCell{PlaylistCell::pattern, 0};
    model.broadcast();

    const auto text = gridDragText({{1, first->getId()}, {1, second->getId()}});
    auto& body = rig.body();
    auto& firstLane = rig.sequencerLane(*first);
    // Tick 7680 is two 4/4 bars of 3840 ticks into the first sequencer's lane. Naming the grid's
    // contents as the source is what makes this a drag from another view.
    const juce::DragAndDropTarget::SourceDetails d(text, &contents(), rig.pointIn(firstLane, 7680));

    ASSERT_TRUE(body.isInterestedInDragSource(d));
    body.itemDragEnter(d);
    ASSERT_NE(body.getDropState(), nullptr);
    EXPECT_TRUE(body.getDropState()->copy); // from another view: always added
    EXPECT_FALSE(body.getDropState()->fromSelf);
    body.itemDropped(d);

    const auto firstLength = (std::int64_t)first->getPatterns()->find(1)->lengthInTicks();
    const auto secondLength = (std::int64_t)second->getPatterns()->find(0)->lengthInTicks();
    // Both clips start at the drop tick although the pointer was over the first lane: the module
    // id picks the lane, not the pointer. The values are pattern, start and length, and the length
    // is that of the clip's own pattern, so the two may differ.
    EXPECT_EQ(first->getPatterns()->getArrangement().getClipsByStart(),
              (std::vector<arrange::ClipData>{{1, 7680, firstLength}}));
    EXPECT_EQ(second->getPatterns()->getArrangement().getClipsByStart(),
              (std::vector<arrange::ClipData>{{0, 7680, secondLength}}));
    // The drop leaves the new clips selected.
    EXPECT_EQ(body.getObjectSelection().getClips().size(), 2u);
}

TEST_F(LaunchGridDrop, TimelineClipsDraggedOntoTheGridArriveAsItsCells)
{
    rig.addClip(*sequencers[0], 3840, 960, 1);
    auto& lane = rig.sequencerLane(*sequencers[0]);
    // The clip covers ticks 3840 to 4800, so 3841 is a tick inside it.
    rig.body().getObjectSelection().selectClips({lane.blockAt(3841)});

    const juce::DragAndDropTarget::SourceDetails d(timeline::clipDragDescription(rig.body()), &rig.body(),
                                                   {30, 20});
    auto& c = contents();
    ASSERT_TRUE(c.isInterestedInDragSource(d));
    c.itemDragEnter(d);
    c.itemDropped(d);
    // One clip gives one cell. The sequencer's id and pattern 1 must survive the trip through the
    // text; where the clip stood on the timeline is not compared.
    ASSERT_EQ(recorder.dropped.size(), 1u);
    EXPECT_EQ(recorder.dropped[0].module, sequencers[0]->getId());
    EXPECT_EQ(recorder.dropped[0].pattern, 1);
}
