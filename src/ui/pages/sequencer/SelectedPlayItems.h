#pragma once

#include "foundation/notification/Broadcaster.h"
#include "patch/Patch.h"
#include "patterns/CellId.h"

#include <set>
#include <vector>

class Operator;
class OperatorSelection;

namespace pattern
{
class Playlist;
}

namespace ui
{
class OpenModule;

/**
    The selection of the play page: the selected launch-grid cells, the
    selected sequencers (most recent last; one may be listed more than once)
    and whether the properties sidebar follows the sequencers (focus 1) or the
    single selected scene (0).

    Kept in step with the patch's operator selection: changes of the
    sequencers hand their ids, in list order, to the operator selection. When
    the open module becomes a sequencer that has a playlist lane, it becomes
    the only selected sequencer. A sequencer whose lane leaves the playlist, or
    which leaves the patch, drops out with one broadcast, leaving the operator
    selection alone; the cells stay as they are.

    Owned by the processor core, so the selection survives editor windows;
    borrows the playlist, the operator selection and the open module (and its
    patch), which must outlive it. Message thread only.
*/
class SelectedPlayItems : public Broadcaster, public Broadcaster::Listener, public Patch::OpCollectionListener
{
public:
    /** Selects the open module when it is a sequencer with a lane, then starts listening. */
    SelectedPlayItems(pattern::Playlist& playlist, OperatorSelection& operatorSelection,
                      OpenModule& openModule);
    ~SelectedPlayItems() override;

    /** Broadcasts unless the set equals the present one. */
    void setSelectedCells(const std::set<pattern::CellId>& cells);
    const std::set<pattern::CellId>& getSelectedCells() const noexcept { return cells; }

    /** Replaces the list; always broadcasts. */
    void setSelectedSequencers(const std::vector<Operator*>& sequencers);

    /**
        Sets the focus to the sequencers (silently). Exclusive: the operator
        becomes the only one. Otherwise it is appended, or moved to the end
        without a broadcast when already listed. Null is ignored.
    */
    void selectSequencer(Operator* sequencer, bool exclusive);

    /** Removes the operator's first entry; nothing when it is not listed. */
    void deselectSequencer(Operator* sequencer);

    bool isSequencerSelected(const Operator* sequencer) const;
    int getNumSelectedSequencers() const noexcept { return (int)sequencers.size(); }
    /** The sequencer at an index in range. */
    Operator* getSelectedSequencer(int index) const { return sequencers[(size_t)index]; }

    /** Empties the cells and the sequencers; nothing when both are empty. */
    void clear();

    /** 1 when the sidebar follows the sequencers, 0 when it follows the selected scene. */
    int getSequencerFocus() const noexcept { return sequencerFocus; }
    /** Broadcasts when the value changed. */
    void setSequencerFocus(int focus);

    void broadcasterChanged(Broadcaster& source) override;
    void operatorRemoved(Operator* op) override;

private:
    void selectOpenModule();
    void synchroniseOperators();

    pattern::Playlist& playlist;
    OperatorSelection& operatorSelection;
    OpenModule& openModule;
    Patch& patch;
    std::vector<Operator*> sequencers;
    int sequencerFocus = 1;
    std::set<pattern::CellId> cells;

    JUCE_DECLARE_NON_COPYABLE(SelectedPlayItems)
};

} // namespace ui
