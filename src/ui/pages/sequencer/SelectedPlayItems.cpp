/*
 * Holds the selected cells and sequencers and broadcasts when they change. Edits of the sequencer
 * list run through broadcast() and then synchroniseOperators(), which hands the ids on.
 * Notifications take another path: a new open module goes through selectSequencer(), while
 * removals from the playlist or patch only prune the list. The sequencers are raw pointers, which
 * is why removals from the patch are listened for.
 */
#include "ui/pages/sequencer/SelectedPlayItems.h"

#include "patch/descriptors/ModuleTypeInfo.h"
#include "patch/operators/OpenModule.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "patterns/Playlist.h"

#include <algorithm>

namespace ui
{

SelectedPlayItems::SelectedPlayItems(pattern::Playlist& p, OperatorSelection& s, OpenModule& o)
    : playlist(p), operatorSelection(s), openModule(o), patch(o.getPatch())
{
    // Runs before this object listens to anything, but may already replace the operator selection.
    selectOpenModule();
    playlist.addListener(this);
    openModule.addListener(this);
    patch.addOpCollectionListener(this);
}

SelectedPlayItems::~SelectedPlayItems()
{
    patch.removeOpCollectionListener(this);
    openModule.removeListener(this);
    playlist.removeListener(this);
}

void SelectedPlayItems::setSelectedCells(const std::set<pattern::CellId>& newCells)
{
    if (newCells == cells)
        return;

    cells = newCells;
    broadcast();
}

void SelectedPlayItems::setSelectedSequencers(const std::vector<Operator*>& newSequencers)
{
    sequencers = newSequencers;
    broadcast();
    synchroniseOperators();
}

void SelectedPlayItems::selectSequencer(Operator* sequencer, bool exclusive)
{
    if (sequencer == nullptr)
        return;

    // Set before the list is looked at, so the focus changes even when the sequencer was already
    // listed and no broadcast follows.
    sequencerFocus = 1;

    if (exclusive)
    {
        sequencers.assign(1, sequencer);
    }
    else
    {
        const auto found = std::find(sequencers.begin(), sequencers.end(), sequencer);

        if (found != sequencers.end())
        {
            // Only the order changes, from {A, B, C} to {B, C, A} when A is selected again. The
            // early return also leaves the operator selection with its earlier order.
            sequencers.erase(found);
            sequencers.push_back(sequencer);
            return;
        }

        sequencers.push_back(sequencer);
    }

    broadcast();
    synchroniseOperators();
}

void SelectedPlayItems::deselectSequencer(Operator* sequencer)
{
    const auto found = std::find(sequencers.begin(), sequencers.end(), sequencer);

    if (found == sequencers.end())
        return;

    // Removes one entry only, so a sequencer listed twice still counts as selected afterwards.
    sequencers.erase(found);
    broadcast();
    synchroniseOperators();
}

bool SelectedPlayItems::isSequencerSelected(const Operator* sequencer) const
{
    return std::find(sequencers.begin(), sequencers.end(), sequencer) != sequencers.end();
}

void SelectedPlayItems::clear()
{
    if (cells.empty() && sequencers.empty())
        return;

    cells.clear();
    sequencers.clear();
    broadcast();
    synchroniseOperators();
}

void SelectedPlayItems::setSequencerFocus(int focus)
{
    if (sequencerFocus == focus)
        return;

    sequencerFocus = focus;
    broadcast();
}

void SelectedPlayItems::broadcasterChanged(Broadcaster& source)
{
    if (&source == &openModule)
    {
        selectOpenModule();
        return;
    }

    if (&source != static_cast<Broadcaster*>(&playlist))
        return;

    // The size before and after tells whether anything was dropped, so playlist changes that touch
    // no selected lane stay silent.
    const auto before = sequencers.size();
    sequencers.erase(std::remove_if(sequencers.begin(), sequencers.end(),
                                    [this](Operator* op) { return !playlist.containsColumn(op->getId()); }),
                     sequencers.end());

    if (sequencers.size() != before)
        broadcast();
}

void SelectedPlayItems::operatorRemoved(Operator* op)
{
    // A sequencer can leave the patch before (or without) its playlist lane
    // going; the list must never keep a pointer to it.
    const auto before = sequencers.size();
    // Takes out every entry of the operator, duplicates included, by comparing pointers without
    // reading the operator.
    sequencers.erase(std::remove(sequencers.begin(), sequencers.end(), op), sequencers.end());

    if (sequencers.size() != before)
        broadcast();
}

void SelectedPlayItems::selectOpenModule()
{
    auto* module = openModule.getModule();

    // The null test must come first, as the other two read the module. A module that fails any
    // test leaves the present selection as it is.
    if (module != nullptr && operators::isStepSequencer(module->getType()) &&
        playlist.containsColumn(module->getId()))
        selectSequencer(module, true);
}

void SelectedPlayItems::synchroniseOperators()
{
    // List order and duplicates are kept, so an operator listed twice hands over its id twice. An
    // empty list hands over an empty selection.
    std::vector<int> ids;
    ids.reserve(sequencers.size());

    for (auto* op : sequencers)
        ids.push_back(op->getId());

    operatorSelection.setSelection(ids);
}

} // namespace ui
