#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/pages/launchgrid/LaunchGrid.h"

class Operator;
class Patterns;

namespace ui
{

/**
    The launch grid of a sequencer editor's pattern pane: one column, the
    sequencer, and a row per pattern slot from 0 to one past the largest
    pattern index, so that there is always a free slot to make a pattern in.
    A slot without a pattern shows as a stop cell. Copies and drops carry whole
    patterns as their kind and state text; a cell is mapped as the sequencer's
    own play-pattern target.

    Passes on every broadcast of the sequencer's patterns. The sequencer and its
    patterns outlive the model. Message thread.
*/
class PatternPaneModel : public pattern::LaunchGrid::Model, private Broadcaster::Listener
{
public:
    PatternPaneModel(Operator& sequencer, Patterns& patterns);
    ~PatternPaneModel() override;

    static constexpr int rowSize = 52;

    int getNumColumns() override { return 1; }
    Operator* getColumnOperator(int index) override;
    /** The pane stretches its one column to its width instead. */
    int getColumnSize(int) override { return 0; }
    bool isColumnEnabled(int) override { return true; }
    int getNumRows() override;
    int getRowId(int index) override { return index; }
    int getRowSize(int) override { return rowSize; }
    std::shared_ptr<pattern::PLRow> getRow(int) override { return nullptr; }
    std::optional<PlaylistCell> getCell(int rowId, int columnId) override;
    std::vector<pattern::CellUpdate> acceptedCells(const pattern::ClipSet& clips) override;
    pattern::ClipSet copyCells(int rowId, int columnId, const std::set<pattern::CellId>& cells) override;
    bool canAccept(const pattern::ClipSet& clips) override;
    controller::Tag makeTag(int rowId, int columnId) override;
    std::optional<pattern::CellId> parseTag(const controller::Tag& tag) override;

private:
    void broadcasterChanged(Broadcaster&) override { broadcast(); }
    juce::String ownerId() const;

    Operator& sequencer;
    Patterns& patterns;
};

} // namespace ui
