#include "patterns/RtPlaylist.h"

#include "patch/Operator.h"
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
        auto* sequencer = lookup ? lookup(operatorId) : nullptr;
        if (sequencer == nullptr)
            continue;

        snapshot->addSequencer(sequencer, operatorId);

        for (int r = 0; r < playlist.getNumRows(); ++r)
        {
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
    oldest = newest = new Node();
    consumer.store(oldest, std::memory_order_seq_cst);
    queue.setHandler(innerEventKind, this);
}

RtPlaylist::~RtPlaylist()
{
    queue.removeHandler(this);

    while (oldest != nullptr)
    {
        auto* next = oldest->next.load(std::memory_order_relaxed);
        delete oldest;
        oldest = next;
    }
}

void RtPlaylist::postSnapshot(std::unique_ptr<Snapshot> snapshot)
{
    if (snapshot == nullptr)
        return;

    auto* node = new Node();
    node->snapshot = std::move(snapshot);
    newest->next.store(node, std::memory_order_release);
    newest = node;
    std::atomic_thread_fence(std::memory_order_seq_cst);

    // Every node before the consumer's is past for good: the audio thread only moves forward, and the
    // snapshot it reads always belongs to the node it stands on.
    auto* const inUse = consumer.load(std::memory_order_acquire);
    while (oldest != inUse)
    {
        auto* next = oldest->next.load(std::memory_order_relaxed);
        delete oldest;
        oldest = next;
    }
}

void RtPlaylist::takeNewestSnapshot() noexcept
{
    auto* position = consumer.load(std::memory_order_relaxed);

    for (auto* next = position->next.load(std::memory_order_acquire); next != nullptr;
         next = position->next.load(std::memory_order_acquire))
    {
        position = next;
        consumer.store(position, std::memory_order_release);
        std::atomic_thread_fence(std::memory_order_seq_cst);

        if (position->snapshot == nullptr)
            break;

        newestTaken = position->snapshot.get();
    }

    current = newestTaken;
}

void RtPlaylist::handleInnerEvent(const InnerEvent& event, dataflow::CallState&)
{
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

    case startScene:
        if (cell.has_value() && cell->type == PlaylistCell::pattern)
            sequencer.queuePatternStart(cell->patternIndex);
        break;

    case stopAll:
        sequencer.queuePatternChange(-1);
        break;

    default:
        break;
    }
}

} // namespace pattern
