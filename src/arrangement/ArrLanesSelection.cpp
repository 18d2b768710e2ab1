/*
 * Holds the ordered list of selected lanes and passes it on in a fixed sequence: the list is
 * edited, listeners hear the broadcast, then the operator selection gets the new ids. Input comes
 * from the public methods, from the open module, whose change goes through select(), and from the
 * lanes view, whose disposals only shorten the list.
 */
#include "arrangement/ArrLanesSelection.h"

#include "arrangement/ArrLanes.h"
#include "patch/operators/OpenModule.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"

#include <algorithm>

namespace arrange
{

ArrLanesSelection::ArrLanesSelection(ArrLanes& l, OperatorSelection& s, ui::OpenModule& o)
    : lanes(l), operatorSelection(s), openModule(o)
{
    // Runs before the listeners are registered, so a module change set off by this first selection
    // does not come back here.
    selectOpenModule();
    openModule.addListener(this);
    lanes.Disposer<Lane*>::addListener(this);
}

ArrLanesSelection::~ArrLanesSelection()
{
    lanes.Disposer<Lane*>::removeListener(this);
    openModule.removeListener(this);
}

void ArrLanesSelection::select(Lane* lane, bool exclusive)
{
    if (lane == nullptr)
        return;

    bool changed = true;

    // An exclusive selection counts as a change even if the lane was already the only one, so it
    // broadcasts again.
    if (exclusive)
        selected.clear();
    else if (removeFromSelection(lane))
        changed = false; // only the order moves

    // With A, B selected, adding A again gives B, A: no broadcast, but the operators still receive
    // the new order.
    selected.push_back(lane);

    if (changed)
        broadcast();

    synchroniseOperators();
}

void ArrLanesSelection::toggle(Lane* lane)
{
    if (isSelected(lane))
        deselect(lane);
    else
        select(lane, false);
}

void ArrLanesSelection::deselect(Lane* lane)
{
    if (!removeFromSelection(lane))
        return;

    broadcast();
    synchroniseOperators();
}

void ArrLanesSelection::clear()
{
    if (selected.empty())
        return;

    selected.clear();
    broadcast();
    operatorSelection.setSelection({});
}

void ArrLanesSelection::selectAll()
{
    if (lanes.size() == 0 && selected.empty())
        return;

    selected.clear();
    for (int i = 0; i < lanes.size(); ++i)
        selected.push_back(lanes.getLane(i));

    broadcast();
    synchroniseOperators();
}

bool ArrLanesSelection::isSelected(const Lane* lane) const
{
    return std::find(selected.begin(), selected.end(), lane) != selected.end();
}

void ArrLanesSelection::selectOpenModule()
{
    auto* module = openModule.getModule();

    // With no open module, or one without a sequencer lane, the present selection stays.
    if (module == nullptr)
        return;

    if (auto* lane = lanes.findSequencerLane(module->getId()))
        select(lane, true);
}

void ArrLanesSelection::broadcasterChanged(Broadcaster& source)
{
    if (&source == &openModule)
        selectOpenModule();
}

void ArrLanesSelection::disposing(Lane* lane)
{
    // The pointer has to leave the list before the lane is deleted, since synchroniseOperators()
    // reads the type and id of each lane listed.
    if (removeFromSelection(lane))
        broadcast();
}

bool ArrLanesSelection::removeFromSelection(const Lane* lane)
{
    const auto found = std::find(selected.begin(), selected.end(), lane);

    if (found == selected.end())
        return false;

    selected.erase(found);
    return true;
}

void ArrLanesSelection::synchroniseOperators()
{
    // The ids keep the selection order: sequencer lane 4, automation lane 7 and sequencer lane 2
    // give 4, 2.
    std::vector<int> ids;

    for (auto* lane : selected)
        if (lane->getType() == Lane::sequencerLane)
            ids.push_back(lane->getId());

    operatorSelection.setSelection(ids);
}

} // namespace arrange
