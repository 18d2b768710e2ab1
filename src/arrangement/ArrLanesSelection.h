#pragma once

#include "arrangement/Lane.h"
#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"

#include <vector>

class OperatorSelection;

namespace ui
{
class OpenModule;
}

namespace arrange
{
class ArrLanes;

/**
    The selected lanes of the timeline, in selection order; the last one is
    the current lane. Each lane is listed once.

    Kept in step with the patch's operator selection: every change made here
    hands the ids of the selected sequencer lanes (automation lanes have no
    operator) to the operator selection. In turn, when the open module changes
    and has a sequencer lane, that lane becomes the only selected one; so a
    sequencer picked anywhere is picked on the timeline, and a single picked
    sequencer lane opens its module.

    A lane the section deletes drops out with one broadcast, leaving the
    operator selection alone.

    Owned by the processor core; borrows the lane view, the operator selection
    and the open module, which must outlive it. Message thread only.
*/
class ArrLanesSelection : public Broadcaster, public Disposer<Lane*>::Listener, public Broadcaster::Listener
{
public:
    /** Selects the open module's sequencer lane, when it has one, then starts listening. */
    ArrLanesSelection(ArrLanes& lanes, OperatorSelection& operatorSelection, ui::OpenModule& openModule);
    ~ArrLanesSelection() override;

    /**
        Exclusive: the lane becomes the only one. Otherwise it is added, or
        moved to the end when already there (a reordering that does not
        broadcast). Then the operator selection follows. Null is ignored.
    */
    void select(Lane* lane, bool exclusive);

    /** Removes a selected lane, otherwise adds it as select(lane, false) does. */
    void toggle(Lane* lane);

    /** Nothing when the lane is not selected. */
    void deselect(Lane* lane);

    /** Nothing when nothing is selected; otherwise also selects no operator. */
    void clear();

    /**
        Every lane, in lane order, with one broadcast and one hand-over to the
        operator selection; nothing only when there are no lanes and nothing
        is selected.
    */
    void selectAll();

    bool isSelected(const Lane* lane) const;
    std::vector<Lane*> getSelected() const { return selected; }
    bool isEmpty() const noexcept { return selected.empty(); }
    int size() const noexcept { return (int)selected.size(); }
    /** The lane at an index in range, in selection order. */
    Lane* get(int index) const { return selected[(size_t)index]; }

    /** Makes the open module's sequencer lane, when there is one, the only selected lane. */
    void selectOpenModule();

    void broadcasterChanged(Broadcaster& source) override;
    void disposing(Lane* lane) override;

private:
    bool removeFromSelection(const Lane* lane);
    void synchroniseOperators();

    ArrLanes& lanes;
    OperatorSelection& operatorSelection;
    ui::OpenModule& openModule;
    std::vector<Lane*> selected;

    JUCE_DECLARE_NON_COPYABLE(ArrLanesSelection)
};

} // namespace arrange
