#pragma once

#include "foundation/queues/InnerEventQueue.h"
#include "foundation/queues/SnapshotQueue.h"
#include "patch/dataflow/SequencerClients.h"
#include "patterns/PlaylistCell.h"
#include "values/attributes/AttrEnum.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Patch;
class Patterns;

namespace pattern
{

class Playlist;

/**
    The playlist as the audio thread sees it, and the launcher of its scenes.

    The message thread builds an immutable Snapshot (the step sequencers of the
    playlist's columns with their cells) and posts it; the audio thread takes
    the newest posted snapshot at every block start and, as the handler of
    inner events of kind 3, turns scene commands into pattern changes of the
    sequencers:

        sub-command 0  launch the scene whose row id is the event's target
        sub-command 1  start the scene
        sub-command 2  stop every sequencer

    Until the first snapshot has been taken every event is ignored.

    Threads: one producer (the message thread: construction, postSnapshot(),
    destruction) and one consumer (the audio thread: takeNewestSnapshot(),
    blockStarting(), getCurrentSnapshot(), handleInnerEvent()). The audio side
    never allocates, frees, locks or blocks; skipped snapshots are freed by the
    message thread at its next post.

    The sequencer pointers of a snapshot are not owned. The core posts a
    snapshot without a sequencer as soon as the sequencer leaves the patch (by
    whatever road), and the patch's removed operators are emptied and
    destroyed only after the audio thread has taken it (hasPendingHandOver()).
*/
class RtPlaylist : public events::InnerEventQueue::Handler, public SequencerClients::BlockClient
{
public:
    static constexpr int innerEventKind = 3;

    enum SubCommand : std::uint8_t
    {
        launchScene = 0,
        startScene = 1,
        stopAll = 2
    };

    /**
        What a step sequencer offers the launcher, the launch grid and the
        pattern accessors. The queue calls run on the audio thread inside a
        patch tick; implementations queue the change (as inner events of their
        own) rather than acting at once, and never allocate or block.
    */
    class Sequencer
    {
    public:
        virtual ~Sequencer() = default;

        /** Plays the pattern from the sequencer's next switch point; -1 stops. */
        virtual void queuePatternChange(int patternIndex) = 0;

        /** Starts the pattern from its beginning. */
        virtual void queuePatternStart(int patternIndex) = 0;

        /** The pattern playing now; -1 when none. */
        virtual int currentPatternIndex() const = 0;

        /** The pattern queued to play next; -1 when none. */
        virtual int nextPatternIndex() const = 0;

        /**
            The sequencer's "patternConduct": how its patterns are launched,
            0 "Auto", 1 "Play", 2 "Timeline", 3 "Modulate". Any thread.
        */
        virtual const AttrEnum& patternConduct() const = 0;

        /** The sequencer's patterns; message thread. */
        virtual Patterns* getPatterns() = 0;
    };

    /** Immutable once posted; built on the message thread. */
    class Snapshot
    {
    public:
        /** Inserts unless (rowId, operatorId) already has a cell: the first insert wins. */
        void addCell(int rowId, int operatorId, PlaylistCell cell);

        /** Appends a sequencer (not owned; null is allowed and skipped by the handler). */
        void addSequencer(Sequencer* sequencer, int operatorId);

        /** Any thread that may read the snapshot; never allocates. */
        std::optional<PlaylistCell> findCell(int rowId, int operatorId) const noexcept;

        int getNumSequencers() const noexcept { return (int)sequencers.size(); }

        /** The index-th sequencer in column order; null outside the range. */
        Sequencer* getSequencer(int index) const noexcept;

        /** The operator id of the index-th sequencer; 0 outside the range. */
        int getSequencerOperatorId(int index) const noexcept;

    private:
        std::map<std::pair<int, int>, PlaylistCell> cells; // (row id, operator id)
        std::vector<std::pair<Sequencer*, int>> sequencers;
    };

    /** Returns the sequencer behind an operator id, or null when the id names none. */
    using SequencerLookup = std::function<Sequencer*(int operatorId)>;

    /**
        Message thread: a snapshot of the playlist. Every column whose operator
        id the lookup resolves contributes its sequencer, in column order, and
        its cells, in row order; other columns contribute nothing.
    */
    static std::unique_ptr<Snapshot> buildSnapshot(const Playlist& playlist, const SequencerLookup& lookup);

    /** Message thread: as above, resolving the columns among the patch's operators. */
    static std::unique_ptr<Snapshot> buildSnapshot(const Playlist& playlist, const Patch& patch);

    /** Message thread: registers for kind 3 with the queue, which must outlive this object. */
    explicit RtPlaylist(events::InnerEventQueue& queue);

    /** Message thread, while nothing dispatches: unregisters and frees every snapshot. */
    ~RtPlaylist() override;

    /** Message thread: takes ownership and hands the snapshot to the audio thread; null is ignored. */
    void postSnapshot(std::unique_ptr<Snapshot> snapshot);

    /** Audio thread, at every block start: makes the newest posted snapshot current. */
    void takeNewestSnapshot() noexcept;

    /** Audio thread: the current snapshot; null before the first take that found one. */
    const Snapshot* getCurrentSnapshot() const noexcept { return snapshots.getCurrent(); }

    /** Audio thread: the sequencer module's block start; takes the newest snapshot. */
    void blockStarting() override { takeNewestSnapshot(); }

    /** Audio thread: a snapshot was posted that the next block start will take. */
    bool hasPendingHandOver() const noexcept override { return snapshots.hasPending(); }

    /** Audio thread: runs a kind-3 event on the current snapshot. The context is not used. */
    void handleInnerEvent(const InnerEvent& event, dataflow::CallState& context) override;

private:
    void runCommand(Sequencer& sequencer, int subCommand, const std::optional<PlaylistCell>& cell);

    events::InnerEventQueue& queue;
    SnapshotQueue<const Snapshot> snapshots;

    JUCE_DECLARE_NON_COPYABLE(RtPlaylist)
};

} // namespace pattern
