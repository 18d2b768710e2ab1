/*
 * Tests how scene commands reach the step sequencers on the audio side. A Snapshot is built from
 * the playlist's columns that resolve to a sequencer, handed over with postSnapshot(), and used
 * only after takeNewestSnapshot() or blockStarting() has picked it up. Scene commands then travel
 * as inner events through the queue, and RtPlaylist turns them into pattern requests to the
 * sequencers. The stub sequencers post those requests back into the same queue, where a log
 * records them for comparison.
 */
#include "patterns/RtPlaylist.h"
#include "patch/dataflow/CallState.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/Patch.h"
#include "patterns/Playlist.h"
#include "support/HeapCounter.h"
#include "support/OperatorEngine.h"
#include "support/SequencerDefaults.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

using pattern::Playlist;
using pattern::PLRow;
using pattern::RtPlaylist;

namespace
{

/** What a sequencer was asked for, as the kind-2 inner event it posted to itself. */
struct PatternRequest
{
    int operatorId;
    int command; // 0 change, 1 start
    int pattern;

    bool operator==(const PatternRequest& other) const
    {
        return operatorId == other.operatorId && command == other.command && pattern == other.pattern;
    }
};

// Lets a failed comparison print readable requests, such as {2 change 5}, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const PatternRequest& r)
{
    return out << "{" << r.operatorId << (r.command == 0 ? " change " : " start ") << r.pattern << "}";
}

using StubSequencer = testsupport::QueueingSequencer;

/** Stands in for the sequencer module: records the kind-2 events in the order they arrive. */
struct RequestLog : events::InnerEventQueue::Handler
{
    void handleInnerEvent(const InnerEvent& e, dataflow::CallState&) override
    {
        // Records are dropped once the reserved space is full, so push_back() never reallocates.
        // Growing here would count as a heap allocation in the test that forbids them.
        if (requests.size() < requests.capacity())
            requests.push_back({e.target, e.subCommand, (int)e.value});
    }

    RequestLog() { requests.reserve(64); }
    std::vector<PatternRequest> requests;
};

void addUnnamedRow(Playlist& playlist, int id)
{
    playlist.insertRow(std::make_unique<PLRow>(id), -1);
}

// The event's target carries the row id of the scene, not an operator id as in the requests that
// come back.
InnerEvent sceneEvent(int rowId, int subCommand)
{
    InnerEvent event;
    event.kind = RtPlaylist::innerEventKind;
    event.target = rowId;
    event.subCommand = (std::uint8_t)subCommand;
    return event;
}

struct RtPlaylistRig : ::testing::Test
{
    RtPlaylistRig()
    {
        queue.setEnabled(true);
        // The log takes over kind 2 here, while RtPlaylist handles scene events, which have a kind
        // of their own.
        queue.setHandler(2, &log);
    }

    /** Posts a scene command, runs one dispatch, returns what the sequencers were asked. */
    std::vector<PatternRequest> run(int rowId, int subCommand)
    {
        log.requests.clear();
        queue.post(sceneEvent(rowId, subCommand));
        // One dispatch is enough, because it also delivers the requests that are posted while the
        // scene event is being handled.
        queue.dispatch(state);
        return log.requests;
    }

    // Declared before the playlist and so destroyed after it, since the playlist takes itself off
    // the queue when it goes.
    events::InnerEventQueue queue;
    RequestLog log;
    dataflow::CallState state{dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                              true, 0, 0};
    RtPlaylist rtPlaylist{queue};
};

} // namespace

TEST(RtPlaylistSnapshot, HoldsOnlyTheSequencerColumnsWithTheirCellsInColumnOrder)
{
    events::InnerEventQueue queue;
    StubSequencer seq30(queue, 30), seq10(queue, 10);

    Playlist playlist;
    addUnnamedRow(playlist, 1);
    addUnnamedRow(playlist, 2);
    // The order is deliberately not sorted, so that the result shows whether the snapshot follows
    // the columns or the ids.
    for (int id : {30, 20, 10, 40})
        playlist.addColumn(id);
    playlist.setCell(1, 30, PlaylistCell{PlaylistCell::pattern, 4});
    playlist.setCell(2, 30, PlaylistCell{PlaylistCell::stop, 0});
    playlist.setCell(1, 20, PlaylistCell{PlaylistCell::pattern, 1}); // not a sequencer
    playlist.setCell(2, 10, PlaylistCell{PlaylistCell::restart, 0});

    std::map<int, RtPlaylist::Sequencer*> sequencers{{30, &seq30}, {10, &seq10}}; // 40's operator is gone
    // The lookup answers null for columns 20 and 40, and both are left out. That leaves 30 at
    // index 0 and 10 at index 1.
    auto snapshot = RtPlaylist::buildSnapshot(playlist,
                                              [&](int id) -> RtPlaylist::Sequencer*
                                              { return sequencers.count(id) ? sequencers[id] : nullptr; });

    ASSERT_EQ(snapshot->getNumSequencers(), 2);
    EXPECT_EQ(snapshot->getSequencer(0), &seq30);
    EXPECT_EQ(snapshot->getSequencerOperatorId(0), 30);
    EXPECT_EQ(snapshot->getSequencer(1), &seq10);
    // An index past the end gives null instead of reading out of bounds.
    EXPECT_EQ(snapshot->getSequencer(2), nullptr);

    EXPECT_EQ(snapshot->findCell(1, 30), (PlaylistCell{PlaylistCell::pattern, 4}));
    EXPECT_EQ(snapshot->findCell(2, 30), (PlaylistCell{PlaylistCell::stop, 0}));
    EXPECT_EQ(snapshot->findCell(2, 10), (PlaylistCell{PlaylistCell::restart, 0}));
    EXPECT_FALSE(snapshot->findCell(1, 10).has_value());
    // Cell (1, 20) was set in the playlist, but cells go with their column, and column 20 has no
    // sequencer.
    EXPECT_FALSE(snapshot->findCell(1, 20).has_value());
}

namespace
{

/** A step sequencer operator as far as the launcher goes. */
class SequencerOperator : public Operator, public testsupport::SequencerDefaults
{
public:
    using Operator::Operator;
    // No scene is launched in the test that uses this class, so the requests need no effect.
    void queuePatternChange(int) override {}
    void queuePatternStart(int) override {}
    int currentPatternIndex() const override { return -1; }
};

// Has the signature the factory expects of a creator, so an instantiation can be registered
// directly. The services are accepted but not passed on.
template <class OperatorClass>
std::unique_ptr<Operator> create(int id, int serial, operators::TypeId type, Operator* parent,
                                 const CommonOpObjs& common, const OperatorServices&)
{
    return std::make_unique<OperatorClass>(id, serial, type, parent, common);
}

} // namespace

TEST(RtPlaylistSnapshot, FromThePatchTakesTheColumnsWhoseOperatorIsAStepSequencer)
{
    constexpr operators::TypeId monoSequencer = 1, otherKind = 96;
    testsupport::OperatorEngine engine;
    OperatorServices services;
    services.realTime.pool = &engine.pool;
    services.realTime.values = &engine.factory;
    services.realTime.console = &engine.console;
    services.realTime.argumentsPending = &engine.argumentsPending;
    OperatorFactoryImpl factory(services);
    ASSERT_TRUE(factory.setCreator(monoSequencer, create<SequencerOperator>));
    ASSERT_TRUE(factory.setCreator(otherKind, create<Operator>));

    Patch patch(nullptr, nullptr);
    patch.setFactory(&factory);
    auto* sequencer = patch.createAndActivateOperator(5, 5, monoSequencer, 0, -1, 0, 0, nullptr);
    ASSERT_NE(patch.createAndActivateOperator(6, 6, otherKind, 0, -1, 0, 0, nullptr), nullptr);
    ASSERT_NE(sequencer, nullptr);

    Playlist playlist;
    addUnnamedRow(playlist, 1);
    // The columns stand for the three possible outcomes: an operator of another kind, a sequencer,
    // and no operator at all. Only column 5 may survive.
    for (int id : {6, 5, 7}) // 7 names no operator
    {
        playlist.addColumn(id);
        playlist.setCell(1, id, PlaylistCell{PlaylistCell::pattern, id});
    }

    auto snapshot = RtPlaylist::buildSnapshot(playlist, patch);
    ASSERT_EQ(snapshot->getNumSequencers(), 1);
    // Operator and the sequencer interface are separate bases of the same object, so their
    // addresses can differ. The cast finds the interface part that the snapshot stores.
    EXPECT_EQ(snapshot->getSequencer(0), dynamic_cast<RtPlaylist::Sequencer*>(sequencer));
    EXPECT_EQ(snapshot->getSequencerOperatorId(0), 5);
    EXPECT_EQ(snapshot->findCell(1, 5), (PlaylistCell{PlaylistCell::pattern, 5}));
    EXPECT_FALSE(snapshot->findCell(1, 6).has_value());
}

TEST(RtPlaylistSnapshot, BuiltFromAnEmptyPlaylistHasNoSequencers)
{
    Playlist playlist;
    auto snapshot = RtPlaylist::buildSnapshot(playlist, [](int) { return nullptr; });
    EXPECT_EQ(snapshot->getNumSequencers(), 0);
}

// The first cell wins here, the opposite of loading a column from XML, where the later of two
// cells replaces the earlier.
TEST(RtPlaylistSnapshot, KeepsTheFirstCellAddedUnderAKey)
{
    RtPlaylist::Snapshot snapshot;
    snapshot.addCell(1, 5, {PlaylistCell::pattern, 2});
    snapshot.addCell(1, 5, {PlaylistCell::pattern, 9});
    EXPECT_EQ(snapshot.findCell(1, 5), (PlaylistCell{PlaylistCell::pattern, 2}));
}

TEST_F(RtPlaylistRig, IgnoresEventsUntilASnapshotHasBeenTaken)
{
    StubSequencer seq(queue, 1);
    auto snapshot = std::make_unique<RtPlaylist::Snapshot>();
    snapshot->addSequencer(&seq, 1);
    rtPlaylist.postSnapshot(std::move(snapshot));

    // Posting alone changes nothing for the audio side; the snapshot waits until it is taken, and
    // scene events do nothing until then.
    EXPECT_EQ(rtPlaylist.getCurrentSnapshot(), nullptr);
    EXPECT_TRUE(run(1, RtPlaylist::stopAll).empty());

    // The start of a block takes the waiting snapshot. The same command now reaches sequencer 1 as
    // a change to pattern -1, which is how a stop is expressed.
    rtPlaylist.blockStarting();
    EXPECT_EQ(run(1, RtPlaylist::stopAll), (std::vector<PatternRequest>{{1, 0, -1}}));
}

// On launch a pattern cell asks for its own index, a restart cell for the pattern already current,
// and a stop cell or a missing cell for -1; a continue cell asks for nothing. Start acts on
// pattern cells alone, and stop-all reaches the sequencers whatever their cells say.
TEST_F(RtPlaylistRig, TurnsSceneCommandsIntoEachSequencersPatternRequestsWithinTheSameDispatch)
{
    // One sequencer per kind of cell in scene 7; sequencer 1 has no cell there.
    StubSequencer none(queue, 1, 2), pattern(queue, 2, 0), cont(queue, 3, 6), restart(queue, 4, 3),
        restartIdle(queue, 5, -1), stop(queue, 6, 1), unknown(queue, 8, 1);

    // A null entry is skipped, and so is its cell.
    auto snapshot = std::make_unique<RtPlaylist::Snapshot>();
    snapshot->addSequencer(&none, 1);
    snapshot->addSequencer(&pattern, 2);
    snapshot->addSequencer(nullptr, 9);
    snapshot->addSequencer(&cont, 3);
    snapshot->addSequencer(&restart, 4);
    snapshot->addSequencer(&restartIdle, 5);
    snapshot->addSequencer(&stop, 6);
    snapshot->addSequencer(&unknown, 8);
    snapshot->addCell(7, 2, {PlaylistCell::pattern, 5});
    snapshot->addCell(7, 3, {PlaylistCell::continuePlaying, 0});
    snapshot->addCell(7, 4, {PlaylistCell::restart, 0});
    snapshot->addCell(7, 5, {PlaylistCell::restart, 0});
    snapshot->addCell(7, 6, {PlaylistCell::stop, 0});
    // Type 7 is no known cell type. Sequencer 8 is therefore left alone by launch and start,
    // unlike sequencer 1, which has no cell and is stopped.
    snapshot->addCell(7, 8, {7, 0});
    snapshot->addCell(7, 9, {PlaylistCell::pattern, 1});
    rtPlaylist.postSnapshot(std::move(snapshot));
    rtPlaylist.takeNewestSnapshot();

    struct Case
    {
        int rowId;
        int subCommand;
        std::vector<PatternRequest> expected;
    };
    // Requests are expected in the order the sequencers were added. Sequencer 4 is at pattern 3
    // and is asked for 3 again; the idle sequencer 5 is at -1 and gets -1. The last case uses a
    // sub-command that does not exist and must be ignored.
    const std::vector<Case> cases{
        {7, RtPlaylist::launchScene, {{1, 0, -1}, {2, 0, 5}, {4, 0, 3}, {5, 0, -1}, {6, 0, -1}}},
        {7, RtPlaylist::startScene, {{2, 1, 5}}},
        {7,
         RtPlaylist::stopAll,
         {{1, 0, -1}, {2, 0, -1}, {3, 0, -1}, {4, 0, -1}, {5, 0, -1}, {6, 0, -1}, {8, 0, -1}}},
        {99,
         RtPlaylist::stopAll,
         {{1, 0, -1}, {2, 0, -1}, {3, 0, -1}, {4, 0, -1}, {5, 0, -1}, {6, 0, -1}, {8, 0, -1}}},
        // A scene without cells stops everything when launched and starts nothing.
        {99,
         RtPlaylist::launchScene,
         {{1, 0, -1}, {2, 0, -1}, {3, 0, -1}, {4, 0, -1}, {5, 0, -1}, {6, 0, -1}, {8, 0, -1}}},
        {99, RtPlaylist::startScene, {}},
        {7, 3, {}},
    };

    for (const auto& c : cases)
        EXPECT_EQ(run(c.rowId, c.subCommand), c.expected)
            << "row " << c.rowId << ", sub-command " << c.subCommand;
}

TEST_F(RtPlaylistRig, TakesTheNewestOfSeveralSnapshotsPostedWithinOneBlock)
{
    StubSequencer first(queue, 1), second(queue, 2);
    for (auto* s : {&first, &second})
    {
        auto snapshot = std::make_unique<RtPlaylist::Snapshot>();
        snapshot->addSequencer(s, s == &first ? 1 : 2);
        rtPlaylist.postSnapshot(std::move(snapshot));
    }

    rtPlaylist.takeNewestSnapshot();
    ASSERT_NE(rtPlaylist.getCurrentSnapshot(), nullptr);
    // The first snapshot is skipped, not queued: taking once jumps straight to the latest one
    // posted.
    EXPECT_EQ(rtPlaylist.getCurrentSnapshot()->getSequencer(0), &second);

    // Nothing new: the current snapshot stays, and survives the message thread's next post.
    const auto* taken = rtPlaylist.getCurrentSnapshot();
    rtPlaylist.takeNewestSnapshot();
    EXPECT_EQ(rtPlaylist.getCurrentSnapshot(), taken);
    // This snapshot is empty and is never taken, so the stop below must still reach sequencer 2
    // through the current one.
    rtPlaylist.postSnapshot(std::make_unique<RtPlaylist::Snapshot>());
    EXPECT_EQ(run(0, RtPlaylist::stopAll), (std::vector<PatternRequest>{{2, 0, -1}}));
}

TEST_F(RtPlaylistRig, TakesSnapshotsAndLaunchesScenesWithoutTouchingTheHeapOrLocks)
{
    StubSequencer a(queue, 1), b(queue, 2, 4);
    auto snapshot = std::make_unique<RtPlaylist::Snapshot>();
    snapshot->addSequencer(&a, 1);
    snapshot->addSequencer(&b, 2);
    snapshot->addCell(3, 1, {PlaylistCell::pattern, 1});
    snapshot->addCell(3, 2, {PlaylistCell::restart, 0});
    rtPlaylist.postSnapshot(std::move(snapshot));
    log.requests.clear();

    // Counting starts here, after the snapshot has been built and posted, because those steps
    // belong to the message thread and may allocate.
    HeapCounter counter;
    rtPlaylist.takeNewestSnapshot();
    for (int sub : {0, 1, 2})
        queue.post(sceneEvent(3, sub));
    queue.dispatch(state);

    // Launch asks both sequencers, start asks just the one with a pattern cell, and stop-all asks
    // both: 2 + 1 + 2 = 5.
    EXPECT_EQ(log.requests.size(), 5u);
    if (HeapCounter::isAvailable())
    {
        EXPECT_EQ(counter.allocations(), 0);
        EXPECT_EQ(counter.locks(), 0);
    }
}

// The posting thread puts the same number into two cells of a snapshot, and the audio thread
// compares them. Unequal cells would mean a half-written snapshot, and a number lower than the
// last one seen a step back to an older snapshot. Skipped numbers are fine, since only the newest
// has to arrive.
TEST(RtPlaylistHandOver, TheAudioThreadOnlyEverSeesWholeSnapshotsInPostingOrder)
{
    events::InnerEventQueue queue;
    RtPlaylist rtPlaylist(queue);
    constexpr int posts = 3000;
    std::atomic<bool> done{false};
    bool inOrder = true;

    std::thread audio(
        [&]
        {
            int last = -1;
            // Runs on after the poster has finished until the last number, 2999, has been seen. A
            // final snapshot that got lost would therefore hang the test instead of passing
            // unnoticed.
            while (!done.load() || last < posts - 1)
            {
                rtPlaylist.takeNewestSnapshot();
                if (auto* s = rtPlaylist.getCurrentSnapshot())
                {
                    auto cell = s->findCell(1, 1);
                    // -2 lies below the starting value of -1, so a snapshot with no cell fails the
                    // order check even if it is the first one seen.
                    const int seen = cell ? cell->patternIndex : -2;
                    inOrder = inOrder && seen >= last && s->findCell(2, 1) == cell;
                    last = seen;
                }
            }
        });

    for (int i = 0; i < posts; ++i)
    {
        auto snapshot = std::make_unique<RtPlaylist::Snapshot>();
        snapshot->addCell(1, 1, {PlaylistCell::pattern, i});
        snapshot->addCell(2, 1, {PlaylistCell::pattern, i});
        rtPlaylist.postSnapshot(std::move(snapshot));
    }
    done = true;
    // After the join the plain bool can be read without being atomic, as the audio thread was the
    // only one writing it.
    audio.join();

    EXPECT_TRUE(inOrder);
}

TEST(RtPlaylistHandOver, UnregistersFromTheQueueWhenDestroyed)
{
    events::InnerEventQueue queue;
    queue.setEnabled(true);
    dataflow::CallState state{256, 1000, true, 0, 0};
    {
        RtPlaylist rtPlaylist(queue);
        // Gives the playlist a snapshot to act on, so that scene events would not be ignored
        // merely for lack of one.
        rtPlaylist.postSnapshot(std::make_unique<RtPlaylist::Snapshot>());
        rtPlaylist.takeNewestSnapshot();
    }
    queue.post(sceneEvent(1, RtPlaylist::stopAll));
    // With the playlist gone, the event finds no handler, and dispatch() reports false without
    // calling into the destroyed object.
    EXPECT_FALSE(queue.dispatch(state));
}
