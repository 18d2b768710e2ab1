/*
 * Flattens the playlist's columns into a snapshot the audio thread can search without touching the
 * playlist, and turns scene events into queued pattern changes. The message thread builds and
 * posts a snapshot; once takeNewestSnapshot() has made it current, handleInnerEvent() has
 * sequencers to command. It joins the event's row id with the operator id of each sequencer to
 * find the cell that runCommand() acts on.
 */
#include "patterns/RtPlaylist.h"

#include "patch/operators/Operator.h"
#include "patch/Patch.h"
#include "patterns/Playlist.h"

namespace pattern
{

void RtPlaylist::Snapshot::addCell(int rowId, int operatorId, PlaylistCell cell)
{
    cells.emplace(std::make_pair(rowId, operatorId), cell);
}

void RtPlaylist::Snapshot::addSequencer(Sequencer* sequencer, int operatorId)
{
    sequencers.emplace_back(sequencer, operatorId);
}

std::optional<PlaylistCell> RtPlaylist::Snapshot::findCell(int rowId, int operatorId) const noexcept
{
    auto found = cells.find(std::make_pair(rowId, operatorId));
    if (found == cells.end())
        return std::nullopt;
    return found->second;
}

RtPlaylist::Sequencer* RtPlaylist::Snapshot::getSequencer(int index) const noexcept
{
    // The range test comes before the cast, since a negative index would turn into a huge size_t.
    return index >= 0 && index < getNumSequencers() ? sequencers[(size_t)index].first : nullptr;
}

int RtPlaylist::Snapshot::getSequencerOperatorId(int index) const noexcept
{
    return index >= 0 && index < getNumSequencers() ? sequencers[(size_t)index].second : 0;
}

//==============================================================================
std::unique_ptr<RtPlaylist::Snapshot> RtPlaylist::buildSnapshot(const Playlist& playlist,
                                                                const SequencerLookup& lookup)
{
    auto snapshot = std::make_unique<Snapshot>();

    for (int c = 0; c < playlist.getNumColumns(); ++c)
    {
        const auto operatorId = playlist.getColumnId(c);
        // Calling an empty std::function would throw, so an empty lookup resolves no column and
        // the snapshot ends up without sequencers.
        auto* sequencer = lookup ? lookup(operatorId) : nullptr;
        if (sequencer == nullptr)
            continue;

        snapshot->addSequencer(sequencer, operatorId);

        for (int r = 0; r < playlist.getNumRows(); ++r)
        {
            // Cells are keyed by row id, not by position r, because the id is what an event
            // carries as its target.
            const auto rowId = playlist.getRow(r)->getId();
            if (auto cell = playlist.getCell(rowId, operatorId))
                snapshot->addCell(rowId, operatorId, *cell);
        }
    }

    return snapshot;
}

std::unique_ptr<RtPlaylist::Snapshot> RtPlaylist::buildSnapshot(const Playlist& playlist, const Patch& patch)
{
    // Only step sequencers implement Sequencer; any other operator (the arpeggiator too) is left out.
    return buildSnapshot(playlist, [&patch](int operatorId)
                         { return dynamic_cast<Sequencer*>(patch.findOperator(operatorId)); });
}

//==============================================================================
RtPlaylist::RtPlaylist(events::InnerEventQueue& queueToUse) : queue(queueToUse)
{
    queue.setHandler(innerEventKind, this);
}

RtPlaylist::~RtPlaylist()
{
    // Runs before the members are destroyed, so the queue lets go of the handler while its
    // snapshots still exist.
    queue.removeHandler(this);
}

void RtPlaylist::postSnapshot(std::unique_ptr<Snapshot> snapshot)
{
    snapshots.post(std::move(snapshot));
}

void RtPlaylist::takeNewestSnapshot() noexcept
{
    snapshots.takeNewest();
}

void RtPlaylist::handleInnerEvent(const InnerEvent& event, dataflow::CallState&)
{
    const auto* current = snapshots.getCurrent();
    if (current == nullptr)
        return;

    const auto rowId = (int)event.target;

    for (int i = 0; i < current->getNumSequencers(); ++i)
        if (auto* sequencer = current->getSequencer(i))
            runCommand(*sequencer, event.subCommand,
                       current->findCell(rowId, current->getSequencerOperatorId(i)));
}

void RtPlaylist::runCommand(Sequencer& sequencer, int subCommand, const std::optional<PlaylistCell>& cell)
{
    switch (subCommand)
    {
    // A sequencer without a cell in the launched row is stopped. A restart cell queues the pattern
    // already playing: with pattern 4 playing, 4 is queued again; with none playing the index is
    // -1, which stops.
    case launchScene:
        if (!cell.has_value())
            sequencer.queuePatternChange(-1);
        else if (cell->type == PlaylistCell::pattern)
            sequencer.queuePatternChange(cell->patternIndex);
        else if (cell->type == PlaylistCell::restart)
            sequencer.queuePatternChange(sequencer.currentPatternIndex());
        else if (cell->type == PlaylistCell::stop)
            sequencer.queuePatternChange(-1);
        break;

    // Unlike a launch, a row without a pattern cell leaves the sequencer as it is.
    case startScene:
        if (cell.has_value() && cell->type == PlaylistCell::pattern)
            sequencer.queuePatternStart(cell->patternIndex);
        break;

    // The cell is ignored, so the event's target makes no difference here.
    case stopAll:
        sequencer.queuePatternChange(-1);
        break;

    default:
        break;
    }
}

} // namespace pattern
