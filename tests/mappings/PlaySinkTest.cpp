/*
 * Checks the sinks of the launch grid, which start cells and scenes of a playlist or stop
 * everything. The fixture builds a patch with one stub sequencer and one plain operator, and a
 * playlist with one row and one column. Cell sinks read the table that publish() hands to the
 * real-time playlist and ask the sequencer directly. Scene and stop-all sinks post events to the
 * queue, which postedSceneCommands() dispatches into a log. Cell tests must call publish() before
 * they act, except the one about having no table.
 */
#include "foundation/queues/InnerEventQueue.h"
#include "mappings/base/ActionResponse.h"
#include "mappings/base/TriggerResponse.h"
#include "mappings/sinks/PlaySinkProvider.h"
#include "patch/dataflow/CallState.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/Patch.h"
#include "patterns/Playlist.h"
#include "patterns/RtPlaylist.h"
#include "support/BroadcastCounter.h"
#include "support/HeapCounter.h"
#include "support/OperatorEngine.h"
#include "support/SequencerDefaults.h"
#include "values/attributes/AttrString.h"

#include "MappingsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace
{

/** What a sequencer was asked: 0 change, 1 start, with the pattern. */
struct Request
{
    int command;
    int pattern;
    // EXPECT_EQ on lists of requests needs this comparison, which makes both the kind and the
    // pattern count.
    bool operator==(const Request& other) const
    {
        return command == other.command && pattern == other.pattern;
    }
};

// It stands in the namespace of Request, where the test library finds it by argument lookup, so a
// failure prints as "change 3" and not as raw bytes.
std::ostream& operator<<(std::ostream& out, const Request& r)
{
    return out << (r.command == 0 ? "change " : "start ") << r.pattern;
}

/** A step sequencer as the launch grid sees it, recording what it is asked. */
class StubSequencer : public Operator, public testsupport::SequencerDefaults
{
public:
    StubSequencer(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
        : Operator(id, serial, type, parent, common)
    {
        // The room is made up front so that recording needs no memory later, which the allocation
        // test relies on.
        requests.reserve(16);
    }

    void queuePatternChange(int index) override { record({0, index}); }
    void queuePatternStart(int index) override { record({1, index}); }
    int currentPatternIndex() const override { return playing; }

    std::vector<Request> requests;
    // A number that no cell in the tests names, so a restart cell can be told from a pattern cell:
    // only a restart leads to a change to 5.
    int playing = 5;

private:
    void record(Request r)
    {
        // Requests past the reserved room are dropped, since push_back would otherwise allocate.
        // Calling clear() keeps the capacity, so each case starts with the full room again.
        if (requests.size() < requests.capacity())
            requests.push_back(r);
    }
};

// Stands for an operator that is in the patch but is no sequencer, so its column must not give a
// cell sink.
class PlainOp : public Operator
{
public:
    using Operator::Operator;
};

// The fixture registers one creator under each number. The two must differ, or the second creator
// would take the place of the first.
constexpr operators::TypeId sequencerType = 96;
constexpr operators::TypeId plainType = 97;

// The parameters follow what setCreator() expects. The services go unused, because the stub needs
// none of them.
std::unique_ptr<Operator> createSequencer(int id, int serial, operators::TypeId type, Operator* parent,
                                          const CommonOpObjs& common, const OperatorServices&)
{
    return std::make_unique<StubSequencer>(id, serial, type, parent, common);
}

std::unique_ptr<Operator> createPlain(int id, int serial, operators::TypeId type, Operator* parent,
                                      const CommonOpObjs& common, const OperatorServices&)
{
    return std::make_unique<PlainOp>(id, serial, type, parent, common);
}

/** Records the scene commands posted for the real-time playlist. */
struct SceneCommandLog : events::InnerEventQueue::Handler
{
    // The event is copied, so the log stays valid after the dispatch has ended.
    void handleInnerEvent(const InnerEvent& event, dataflow::CallState&) override { events.push_back(event); }
    std::vector<InnerEvent> events;
};

class PlaySinkTest : public ::testing::Test
{
protected:
    PlaySinkTest()
    {
        // The services are filled in before the factory is built from them, and the factory gets
        // its creators before the patch makes the first operator.
        services.realTime.pool = &engine.pool;
        services.realTime.values = &engine.factory;
        services.realTime.console = &engine.console;
        services.realTime.argumentsPending = &engine.argumentsPending;
        factory = std::make_unique<OperatorFactoryImpl>(services);
        factory->setCreator(sequencerType, createSequencer);
        factory->setCreator(plainType, createPlain);
        patch.setFactory(factory.get());

        // The cast would give null if the patch had made something else, and the lines below use
        // the pointer unchecked.
        sequencer = dynamic_cast<StubSequencer*>(add(sequencerType, 10));
        plain = add(plainType, 20);
        sequencer->getNameAttribute()->setValue("Seq");

        // Row 1 and column 10 form the one valid cell. With the operator named "Seq" and the row
        // "Verse", its sink is called "Seq Verse".
        playlist.insertRow(std::make_unique<pattern::PLRow>(1), -1);
        playlist.findRow(1)->setName("Verse");
        playlist.addColumn(10);
        queue.setEnabled(true);
    }

    // The log is declared after the queue and so is destroyed before it. Taking it out here keeps
    // the queue from holding a pointer to a dead handler.
    ~PlaySinkTest() override { queue.removeHandler(&sceneLog); }

    // The id is what cell tags use as their column, so 10 and 20 appear in the tags of the tests.
    Operator* add(operators::TypeId type, int id)
    {
        return patch.createAndActivateOperator(id, patch.nextSerial(), type, 0, -1, 0, 0, nullptr);
    }

    /** Gives the audio side the playlist as it stands, with one cell at (1, 10) or none. */
    void publish(std::optional<PlaylistCell> cell)
    {
        // Passing no cell empties the place, so cases do not inherit the cell of the case before.
        playlist.setCell(1, 10, cell);
        rtPlaylist.postSnapshot(pattern::RtPlaylist::buildSnapshot(playlist, patch));
        // Posting only hands the snapshot over. Until it is taken here, the sinks go on reading
        // the earlier table, or none.
        rtPlaylist.takeNewestSnapshot();
    }

    /** Dispatches what the sinks posted, with the real-time playlist replaced by a log. */
    std::vector<InnerEvent> postedSceneCommands()
    {
        sceneLog.events.clear();
        // The log takes the place of the real-time playlist for one dispatch only, and the old
        // handler is put back afterwards. The commands are thus seen but not carried out.
        queue.setHandler(pattern::RtPlaylist::innerEventKind, &sceneLog);
        queue.dispatch(state);
        queue.setHandler(pattern::RtPlaylist::innerEventKind, &rtPlaylist);
        // Returns a copy, because the next call clears the log.
        return sceneLog.events;
    }

    // Casting to a reference throws std::bad_cast when the sink lacks the interface, so a wrong
    // sink fails the test at once.
    static controller::ActionResponse& actionsOf(controller::Sink& sink)
    {
        return dynamic_cast<controller::ActionResponse&>(sink);
    }

    static controller::TriggerResponse& triggerOf(controller::Sink& sink)
    {
        return dynamic_cast<controller::TriggerResponse&>(sink);
    }

    // The order of the members matters: the provider refers to the playlist, the patch, the
    // real-time playlist and the queue, and the patch uses the factory, so each comes after what
    // it needs and is destroyed before it.
    testsupport::OperatorEngine engine;
    OperatorServices services;
    std::unique_ptr<OperatorFactoryImpl> factory;
    events::InnerEventQueue queue;
    Patch patch{nullptr, nullptr};
    pattern::Playlist playlist;
    pattern::RtPlaylist rtPlaylist{queue};
    controller::PlaySinkProvider provider{playlist, patch, rtPlaylist, queue};
    SceneCommandLog sceneLog;
    StubSequencer* sequencer = nullptr;
    Operator* plain = nullptr;
    dataflow::CallState state{dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                              true, 0, 0};
};

TEST_F(PlaySinkTest, TagsOfTheLaunchGridReadBackOnlyAsTheirOwnKind)
{
    EXPECT_EQ(provider.getName(), "Play");
    EXPECT_EQ(provider.getOwnerId(), "playCells");

    auto cell = controller::makeCellTag(3, 42);
    EXPECT_EQ(cell.getString("OwnerId"), "playCells");
    EXPECT_EQ(cell.getString("Type"), "playCells");
    // The test must stop here on failure, because the next lines dereference the optional.
    ASSERT_TRUE(controller::parseCellTag(cell));
    EXPECT_EQ(controller::parseCellTag(cell)->row, 3);
    EXPECT_EQ(controller::parseCellTag(cell)->column, 42);
    EXPECT_FALSE(controller::parseSceneTag(cell));

    auto scene = controller::makeSceneTag(3);
    EXPECT_EQ(scene.getString("Type"), "scene");
    EXPECT_EQ(controller::parseSceneTag(scene), 3);
    EXPECT_FALSE(controller::parseCellTag(scene));

    auto stopAll = controller::makeStopAllTag();
    EXPECT_EQ(stopAll.size(), 2);
    EXPECT_EQ(stopAll.getString("Type"), "stopAll");

    // Only the owner changes while the type stays "playCells", which shows that the type alone is
    // not enough.
    auto foreign = cell;
    foreign.setString("OwnerId", "transport");
    EXPECT_FALSE(controller::parseCellTag(foreign));
}

TEST_F(PlaySinkTest, SinksAreMadeOnlyForExistingRowsAndSequencerColumns)
{
    controller::Tag otherType;
    otherType.setString("OwnerId", "playCells");
    otherType.setString("Type", "pattern");
    auto foreignOwner = controller::makeStopAllTag();
    foreignOwner.setString("OwnerId", "transport");

    struct Case
    {
        const char* what;
        controller::Tag tag;
        bool made;
        const char* name;
    };
    // Row 1 exists and row 2 does not. Column 10 is the sequencer, 20 the plain operator, and 30
    // no operator at all. The last two cases each spoil one half of a tag, its type or its owner.
    const Case cases[] = {
        {"cell", controller::makeCellTag(1, 10), true, "Seq Verse"},
        {"cell of a missing row", controller::makeCellTag(2, 10), false, ""},
        {"cell of an operator that is no sequencer", controller::makeCellTag(1, 20), false, ""},
        {"cell of a missing operator", controller::makeCellTag(1, 30), false, ""},
        {"scene", controller::makeSceneTag(1), true, "Verse"},
        {"scene of a missing row", controller::makeSceneTag(2), false, ""},
        {"stop all", controller::makeStopAllTag(), true, "stop all"},
        {"other type", otherType, false, ""},
        {"other owner", foreignOwner, false, ""},
    };

    for (const auto& c : cases)
    {
        auto sink = provider.createSink(c.tag);
        EXPECT_EQ(sink != nullptr, c.made) << c.what;
        if (sink != nullptr)
        {
            // The name is compared only for sinks that were made. The refused cases carry an empty
            // name that is not looked at.
            EXPECT_EQ(sink->getName(), c.name) << c.what;
        }
    }
}

TEST_F(PlaySinkTest, EachSinkSupportsTheResponsesOfItsKind)
{
    struct Case
    {
        controller::Tag tag;
        const char* responses;
    };
    const Case cases[] = {
        {controller::makeCellTag(1, 10), "action trigger"},
        {controller::makeSceneTag(1), "action trigger"},
        {controller::makeStopAllTag(), "trigger"},
    };

    for (const auto& c : cases)
    {
        auto sink = provider.createSink(c.tag);
        ASSERT_NE(sink, nullptr);
        EXPECT_EQ(mappingstest::supportedResponses(*sink), c.responses) << sink->getName();
    }

    // Cell and scene lists differ only in the wording of action 1, so both go through the same
    // checks.
    for (auto [tag, second] : {std::pair{controller::makeCellTag(1, 10), "Select Clip; Gate On"},
                               std::pair{controller::makeSceneTag(1), "Select Scene; Gate On"}})
    {
        auto sink = provider.createSink(tag);
        const auto& actions = actionsOf(*sink).getActions();
        ASSERT_EQ(actions.getNumActions(), 3);
        EXPECT_EQ(actions.getName(0), "Nothing");
        EXPECT_EQ(actions.getName(1), second);
        EXPECT_EQ(actions.getName(2), "Gate Off");
        EXPECT_EQ(actions.getDefault(0), 1);
        EXPECT_EQ(actions.getDefault(1), 2);
        EXPECT_EQ(actions.getDefault(2), 1);
    }
}

TEST_F(PlaySinkTest, ACellSinkChangesItsSequencerAsTheCellSays)
{
    auto sink = provider.createSink(controller::makeCellTag(1, 10));
    ASSERT_NE(sink, nullptr);

    using Cell = std::optional<PlaylistCell>;
    struct Case
    {
        const char* what;
        Cell cell;
        int action;
        std::vector<Request> expected;
    };
    // Gate on turns an empty cell and a stop cell into a change to -1, a restart into a change to
    // the playing pattern 5, and a continue cell into nothing. Gate off acts on a pattern cell
    // only, with a start. Action 3 is one past the list and does nothing.
    const Case cases[] = {
        {"empty cell, gate on", std::nullopt, 1, {{0, -1}}},
        {"pattern, gate on", PlaylistCell{PlaylistCell::pattern, 3}, 1, {{0, 3}}},
        {"restart, gate on", PlaylistCell{PlaylistCell::restart, 0}, 1, {{0, 5}}},
        {"stop, gate on", PlaylistCell{PlaylistCell::stop, 0}, 1, {{0, -1}}},
        {"continue, gate on", PlaylistCell{PlaylistCell::continuePlaying, 0}, 1, {}},
        {"empty cell, gate off", std::nullopt, 2, {}},
        {"pattern, gate off", PlaylistCell{PlaylistCell::pattern, 3}, 2, {{1, 3}}},
        {"restart, gate off", PlaylistCell{PlaylistCell::restart, 0}, 2, {}},
        {"stop, gate off", PlaylistCell{PlaylistCell::stop, 0}, 2, {}},
        {"continue, gate off", PlaylistCell{PlaylistCell::continuePlaying, 0}, 2, {}},
        {"pattern, nothing", PlaylistCell{PlaylistCell::pattern, 3}, 0, {}},
        {"pattern, index past the list", PlaylistCell{PlaylistCell::pattern, 3}, 3, {}},
    };

    for (const auto& c : cases)
    {
        // The same sink is used for all cases, so it must look up the cell when it fires and not
        // when it is made.
        publish(c.cell);
        sequencer->requests.clear();
        actionsOf(*sink).performAction(c.action, state);
        EXPECT_EQ(sequencer->requests, c.expected) << c.what;
    }

    // A trigger does what gate on does: pattern 4 gives a change, not a start. The new number
    // rules out a leftover from the cases above.
    publish(PlaylistCell{PlaylistCell::pattern, 4});
    sequencer->requests.clear();
    triggerOf(*sink).trigger(state);
    EXPECT_EQ(sequencer->requests, (std::vector<Request>{{0, 4}}));
}

TEST_F(PlaySinkTest, ACellSinkEndsWhenItsSequencerLeavesThePatch)
{
    auto sink = provider.createSink(controller::makeCellTag(1, 10));
    ASSERT_NE(sink, nullptr);
    publish(PlaylistCell{PlaylistCell::pattern, 3});
    EXPECT_EQ(sink->getName(), "Seq Verse");

    // The deleted operator lives on for undo; the sink no longer reaches it.
    patch.deleteOperator(10);
    // The pointer is still good, as the deleted operator is kept, so the list can show whether a
    // request came through.
    sequencer->requests.clear();
    triggerOf(*sink).trigger(state);
    actionsOf(*sink).performAction(2, state);
    EXPECT_TRUE(sequencer->requests.empty());
    // With the operator gone, only the row's part of the name is left.
    EXPECT_EQ(sink->getName(), "Verse");
    // The sink is destroyed here on purpose, after its operator has left the patch, so that its
    // clean-up runs in that state too.
    sink.reset();
}

TEST_F(PlaySinkTest, ACellSinkDoesNothingBeforeTheRealTimePlaylistHasATable)
{
    // The fixture has a playlist but publish() has not been called, so the real-time side has no
    // table to look in.
    auto sink = provider.createSink(controller::makeCellTag(1, 10));
    actionsOf(*sink).performAction(1, state);
    triggerOf(*sink).trigger(state);
    EXPECT_TRUE(sequencer->requests.empty());
}

TEST_F(PlaySinkTest, SceneAndStopAllSinksPostSceneCommandsForTheRealTimePlaylist)
{
    auto scene = provider.createSink(controller::makeSceneTag(1));
    auto stopAll = provider.createSink(controller::makeStopAllTag());

    struct Case
    {
        const char* what;
        std::function<void()> act;
        int expectedCount;
        int target;
        int subCommand;
    };
    // A scene command carries the row as its target, with subcommand 0 for a trigger or gate on
    // and 1 for gate off. Stop all uses target 0 and subcommand 2. Action 0 and action 3, past the
    // list, post nothing.
    const Case cases[] = {
        {"scene trigger", [&] { triggerOf(*scene).trigger(state); }, 1, 1, 0},
        {"scene gate on", [&] { actionsOf(*scene).performAction(1, state); }, 1, 1, 0},
        {"scene gate off", [&] { actionsOf(*scene).performAction(2, state); }, 1, 1, 1},
        {"scene nothing", [&] { actionsOf(*scene).performAction(0, state); }, 0, 0, 0},
        {"scene index past the list", [&] { actionsOf(*scene).performAction(3, state); }, 0, 0, 0},
        {"stop all", [&] { triggerOf(*stopAll).trigger(state); }, 1, 0, 2},
    };

    for (const auto& c : cases)
    {
        c.act();
        // Every round empties the queue, so the count belongs to this case alone.
        auto posted = postedSceneCommands();
        // The size must be right before the first element is read below.
        ASSERT_EQ(static_cast<int>(posted.size()), c.expectedCount) << c.what;
        if (c.expectedCount == 0)
            continue;
        EXPECT_EQ(posted[0].kind, pattern::RtPlaylist::innerEventKind) << c.what;
        EXPECT_EQ(posted[0].target, c.target) << c.what;
        EXPECT_EQ(posted[0].subCommand, c.subCommand) << c.what;
        EXPECT_EQ(posted[0].value, 0.0) << c.what;
        EXPECT_EQ(posted[0].flag, 0) << c.what;
    }
}

TEST_F(PlaySinkTest, CellAndSceneSinksBroadcastWhenWhatTheirNamesAreMadeOfChanges)
{
    auto cell = provider.createSink(controller::makeCellTag(1, 10));
    auto scene = provider.createSink(controller::makeSceneTag(1));
    // Declared after the sinks, the counters are destroyed before the sinks they listen to.
    testsupport::BroadcastCounter cellBroadcasts(*cell), sceneBroadcasts(*scene);

    // The row's name is part of both sink names, so one change reaches both counters.
    playlist.findRow(1)->setName("Chorus");
    EXPECT_EQ(cell->getName(), "Seq Chorus");
    EXPECT_EQ(scene->getName(), "Chorus");
    EXPECT_EQ(cellBroadcasts.count, 1);
    EXPECT_EQ(sceneBroadcasts.count, 1);

    // The operator's name is part of the cell's name only, so the cell count goes to 2 and the
    // scene count stays at 1.
    sequencer->getNameAttribute()->setValue("Bass");
    EXPECT_EQ(cell->getName(), "Bass Chorus");
    EXPECT_EQ(cellBroadcasts.count, 2);
    EXPECT_EQ(sceneBroadcasts.count, 1);
}

TEST_F(PlaySinkTest, ASinkKeepsItsRowAfterTheRowLeavesThePlaylist)
{
    auto scene = provider.createSink(controller::makeSceneTag(1));
    // Removing the row must not leave the sink with a dangling row, so its name can still be read.
    playlist.removeRow(1);
    EXPECT_EQ(scene->getName(), "Verse");
}

TEST_F(PlaySinkTest, SinkActionsOnTheAudioThreadAllocateNothingAndTakeNoLock)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "allocation hooks are not built into this build";

    // Making sinks and publishing a table may allocate, so all of it is done before the counter is
    // created.
    auto cell = provider.createSink(controller::makeCellTag(1, 10));
    auto scene = provider.createSink(controller::makeSceneTag(1));
    auto stopAll = provider.createSink(controller::makeStopAllTag());
    publish(PlaylistCell{PlaylistCell::pattern, 2});
    sequencer->requests.clear();

    HeapCounter counter;
    // A pattern cell makes both actions do real work. With the trigger below, the stub records
    // three requests, change, start and change, well within its reserved 16, so it adds no
    // allocation of its own.
    for (int action : {1, 2})
    {
        actionsOf(*cell).performAction(action, state);
        actionsOf(*scene).performAction(action, state);
    }
    // The trigger of the cell and the stop-all sink complete the set, so all three kinds of sink
    // run under the counter.
    triggerOf(*cell).trigger(state);
    triggerOf(*stopAll).trigger(state);
    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(counter.locks(), 0);
}

} // namespace
