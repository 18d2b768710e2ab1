#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/pages/launchgrid/LaunchGrid.h"

class Patch;

namespace pattern
{
class Playlist;
}

namespace ui
{

/**
    The launch grid of the play page: the playlist's scenes by its sequencer
    columns, each column the patch's operator of the column's id. Cells are the
    playlist's; a column is enabled by its operator's "enabled" switch; whole
    scenes are copied as group clips with every column's cell; cells and scenes
    are mapped through the play sink provider's tags.

    Passes on every broadcast of the playlist. The playlist and the patch
    outlive the model. Message thread.
*/
class PlayPageModel : public pattern::LaunchGrid::Model, private Broadcaster::Listener
{
public:
    PlayPageModel(pattern::Playlist& playlist, Patch& patch);
    ~PlayPageModel() override;

    int getNumColumns() override;
    /** Null for a column whose operator has left the patch. */
    Operator* getColumnOperator(int index) override;
    int getColumnSize(int columnId) override;
    /** False for an id that is no column's; throws std::bad_cast when the operator has no boolean "enabled".
     */
    bool isColumnEnabled(int columnId) override;
    int getNumRows() override;
    int getRowId(int index) override;
    int getRowSize(int rowId) override;
    std::shared_ptr<pattern::PLRow> getRow(int rowId) override;
    std::optional<PlaylistCell> getCell(int rowId, int columnId) override;
    std::vector<pattern::CellUpdate> acceptedCells(const pattern::ClipSet& clips) override;
    pattern::ClipSet copyCells(int rowId, int columnId, const std::set<pattern::CellId>& cells) override;
    bool canAccept(const pattern::ClipSet& clips) override;
    controller::Tag makeTag(int rowId, int columnId) override;
    std::optional<pattern::CellId> parseTag(const controller::Tag& tag) override;

private:
    void broadcasterChanged(Broadcaster&) override { broadcast(); }
    /** The kind and state text of the pattern a pattern cell of the column names, when it has one. */
    void addPattern(pattern::CellUpdate& clip, int columnId) const;

    pattern::Playlist& playlist;
    Patch& patch;
};

} // namespace ui
