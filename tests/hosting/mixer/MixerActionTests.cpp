/*
 * Checks the undoable edits of the mixer: settings of a track, plug-ins and sends in its chain,
 * and the list of tracks itself. An action is made from the mixer and the ids it concerns, then
 * performed, undone and performed again, with the track, the node graph and the registered sink
 * providers inspected after the steps. Stub plug-ins take the place of real ones. The last tests
 * cover the sinks through which mappings reach volume, solo and send parameters, including what
 * they do once their track is gone.
 */
#include "../graph/GraphTestSupport.h"
#include "MixerTestSupport.h"

#include "foundation/undo/CompoundAction.h"
#include "hosting/mixer/NodeAccessors.h"
#include "hosting/mixer/TrackActions.h"
#include "hosting/mixer/TrackListActions.h"
#include "hosting/mixer/TrackSinks.h"
#include "hosting/mixer/UniqueIds.h"
#include "hosting/mixer/nodes/MuteSoloNode.h"
#include "mappings/base/PluginSink.h"
#include "patch/dataflow/CallState.h"

#include <gtest/gtest.h>

#include <boost/uuid/random_generator.hpp>

namespace mixeractiontest
{

using namespace mixertest;
using mixer::MidiEndpoint;
using mixer::Track;

// The mixer harness with a stub plug-in format added, so that tests can put named plug-ins into
// chains without loading real ones.
struct Rig : MixerHarness
{
    Rig() { formats.addFormat(stubs); }

    // Registers the stub with the format, which creates its instances, and with the list of known
    // plug-ins. The file path is built from the name, so different names give different files.
    juce::PluginDescription install(const juce::String& name)
    {
        graphtest::StubSetup setup;
        setup.name = name;
        setup.file = "/stubs/" + name + ".so";
        auto description = stubs->install(setup);
        known.addType(description);
        return description;
    }

    Track* add(const juce::String& name)
    {
        mixer::UniqueIds ids(mixer, 100);
        // A track needs eight node ids of its own. They are drawn before the action is made and
        // handed to it as plain numbers.
        const auto fresh = ids.next(8);
        auto action = mixer::makeAddTrackAction(
            mixer, name, juce::Colours::red, boost::uuids::random_generator()(),
            {fresh[0], fresh[1], fresh[2], fresh[3], fresh[4], fresh[5], fresh[6], fresh[7]}, -1);
        EXPECT_TRUE(action->perform());
        // Index -1 above puts the track at the end, so the last one is the track just added.
        return mixer.getTrack(mixer.getNumTracks() - 1);
    }

    std::vector<juce::String> names() const
    {
        std::vector<juce::String> result;
        for (int i = 0; i < mixer.getNumTracks(); ++i)
            result.push_back(mixer.getTrack(i)->getName());
        return result;
    }

    // Created before the constructor body runs, which hands it to formats. This plain pointer is
    // kept for install and does not delete the format.
    graphtest::StubFormat* stubs = new graphtest::StubFormat();
};

/** Performs, undoes and redoes, checking the state after each step. */
void roundTrip(AbstractAction& action, const std::function<void()>& afterPerform,
               const std::function<void()>& afterUndo)
{
    // A failed ASSERT leaves just this function, and the calling test goes on. After success the
    // action is left performed, so a caller that needs the starting state must undo once more.
    ASSERT_TRUE(action.perform());
    afterPerform();
    ASSERT_TRUE(action.undo());
    afterUndo();
    ASSERT_TRUE(action.perform());
    afterPerform();
}

TEST(TrackCommands, everyCommandAppliesAndRevertsOnTheTrackFoundById)
{
    Rig h;
    auto* track = h.add("Lead");
    auto* other = h.add("Reverb");
    const auto id = track->getId();
    const auto otherInput = other->getFixedNodeIds().audioIn;
    const MidiEndpoint patch{MidiEndpoint::Patch, 0, {}};
    const MidiEndpoint device{MidiEndpoint::Device, 0, "Keys"};

    // One command with its two checks. The command is built by a function because makeTrackAction
    // takes ownership of it.
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<mixer::TrackCommand>()> make;
        std::function<bool(Track&)> applied, reverted;
    };
    // Most setters are given the old value first and the new one second, and the reverted check
    // compares with that old value. It therefore has to match what the new track holds: pan law 1
    // goes to 3 and back to 1, for example. Adding a send is checked in the graph as well, since
    // node 400 must come and go with it.
    const Case cases[] = {
        {"name", [] { return mixer::makeSetNameCommand("Lead", "Solo"); },
         [](Track& t) { return t.getName() == "Solo"; }, [](Track& t) { return t.getName() == "Lead"; }},
        {"colour", [] { return mixer::makeSetTrackColourCommand(juce::Colours::red, juce::Colours::blue); },
         [](Track& t) { return t.getColour() == juce::Colours::blue; },
         [](Track& t) { return t.getColour() == juce::Colours::red; }},
        {"pan law", [] { return mixer::makeSetTrackPanLawCommand(1, 3); },
         [](Track& t) { return t.getPanLaw() == 3; }, [](Track& t) { return t.getPanLaw() == 1; }},
        {"audio input", [] { return mixer::makeSetAudioInputNodeCommand(0, 1); },
         [](Track& t) { return t.getAudioInputNode() == 1; },
         [](Track& t) { return t.getAudioInputNode() == 0; }},
        {"audio input channel", [] { return mixer::makeSetAudioInputChannelCommand(0, 2); },
         [](Track& t) { return t.getAudioInputChannel() == 2; },
         [](Track& t) { return t.getAudioInputChannel() == 0; }},
        {"audio output", [] { return mixer::makeSetAudioOutputNodeCommand(5, 0); },
         [](Track& t) { return t.getAudioOutputNode() == 0; },
         [](Track& t) { return t.getAudioOutputNode() == 5; }},
        {"audio output channel", [] { return mixer::makeSetAudioOutputChannelCommand(0, 4); },
         [](Track& t) { return t.getAudioOutputChannel() == 4; },
         [](Track& t) { return t.getAudioOutputChannel() == 0; }},
        {"MIDI in", [&] { return mixer::makeSetMidiInCommand(patch, device); },
         [&](Track& t) { return t.getMidiIn() == device; }, [&](Track& t) { return t.getMidiIn() == patch; }},
        {"MIDI out", [&] { return mixer::makeSetMidiOutCommand(MidiEndpoint{}, device); },
         [&](Track& t) { return t.getMidiOut() == device; },
         [&](Track& t) { return t.getMidiOut().kind == MidiEndpoint::None; }},
        {"add send", [] { return mixer::makeAddSendCommand(400); },
         [&](Track& t) { return t.hasSend(400) && h.graph.hasNode(400) && t.getSendMode(400) == 1; },
         [&](Track& t) { return !t.hasSend(400) && !h.graph.hasNode(400); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto action = mixer::makeTrackAction(h.mixer, id, c.make());
        // The track is looked up by its id after each step instead of through the pointer held
        // above.
        roundTrip(
            *action, [&] { EXPECT_TRUE(c.applied(*h.mixer.findTrack(id))); },
            [&] { EXPECT_TRUE(c.reverted(*h.mixer.findTrack(id))); });
        // The round trip ends with the command applied. Undoing it gives the next case a track in
        // its first state, and takes send 400 out again before the sends below are added.
        action->undo();
    }

    // A send removed and brought back keeps its id, mode, destination and gain, at the end of the list.
    track->addSend(410);
    track->addSend(411);
    track->setSendMode(410, Track::Send::preFader);
    track->setSendDestination(410, otherInput);
    // The gain lives in the send's graph node, which goes away with the send. The command has to
    // keep the value and put it back on undo.
    h.graph.getPluginInstance(410)->getParameters()[0]->setValue(0.3f);
    auto remove = mixer::makeTrackAction(h.mixer, id, mixer::makeRemoveSendCommand(*track, 410));
    ASSERT_TRUE(remove->perform());
    EXPECT_FALSE(h.graph.hasNode(410));
    ASSERT_TRUE(remove->undo());
    // The sends were 410 and 411. The restored one is appended, so the order is now 411, 410 and
    // send 410 sits at index 1.
    EXPECT_EQ(track->getSendId(1), 410);
    EXPECT_EQ(track->getSendMode(410), Track::Send::preFader);
    EXPECT_EQ(track->getSendDestination(410), otherInput);
    EXPECT_FLOAT_EQ(h.graph.getPluginInstance(410)->getParameters()[0]->getValue(), 0.3f);
}

TEST(TrackCommands, thePluginSwitchesUndoToTheValueTheyHad)
{
    Rig h;
    auto* track = h.add("Lead");
    track->insertPlugin(-1, 300, h.install("Delay"));
    // Bypass is already on before the command sets it to on. An undo that just switched to the
    // opposite value would wrongly turn it off.
    track->setPluginBypass(300, true);

    auto action =
        mixer::makeTrackAction(h.mixer, track->getId(), mixer::makeSetNodeBypassCommand(*track, 300, true));
    ASSERT_TRUE(action->perform());
    EXPECT_TRUE(track->findPlugin(300)->isBypassed());
    ASSERT_TRUE(action->undo());
    EXPECT_TRUE(track->findPlugin(300)->isBypassed());

    auto midi = mixer::makeTrackAction(h.mixer, track->getId(),
                                       mixer::makeSetNodeAcceptsMidiFromTrackPortCommand(*track, 300, true));
    ASSERT_TRUE(midi->perform());
    EXPECT_TRUE(track->findPlugin(300)->getAcceptsMidi());
    ASSERT_TRUE(midi->undo());
    // Here the switch was off before the command, so undo has to turn it off again.
    EXPECT_FALSE(track->findPlugin(300)->getAcceptsMidi());
}

TEST(TrackCommands, theSendCommandsAndTheSwitchFromThePrecedingPluginApplyAndRevert)
{
    Rig h;
    auto* track = h.add("Lead");
    auto* other = h.add("Reverb");
    const auto id = track->getId();
    const auto otherInput = other->getFixedNodeIds().audioIn;
    track->addSend(420);

    auto destination =
        mixer::makeTrackAction(h.mixer, id, mixer::makeSetSendDestinationCommand(420, 0, otherInput));
    roundTrip(
        *destination,
        [&]
        {
            EXPECT_EQ(track->getSendDestination(420), otherInput);
            // The destination is a setting of the track. The graph's connections are compared
            // after a rewire, which brings them in line with it.
            h.mixer.rewire();
            EXPECT_TRUE(h.graph.isConnected(420, 1, otherInput, 1));
        },
        [&]
        {
            // A new send has destination 0 and feeds nothing, so after the undo the connection
            // must be gone as well.
            EXPECT_EQ(track->getSendDestination(420), 0);
            h.mixer.rewire();
            EXPECT_FALSE(h.graph.isConnected(420, 1, otherInput, 1));
        });

    auto mode = mixer::makeTrackAction(
        h.mixer, id, mixer::makeSetSendModeCommand(420, Track::Send::postFader, Track::Send::preFader));
    roundTrip(
        *mode, [&] { EXPECT_EQ(track->getSendMode(420), Track::Send::preFader); },
        [&] { EXPECT_EQ(track->getSendMode(420), Track::Send::postFader); });

    // Like the other two switches, it goes back to the value the plug-in had, on or off.
    track->insertPlugin(-1, 300, h.install("One"));
    track->insertPlugin(-1, 301, h.install("Two"));
    for (bool had : {false, true})
    {
        // The previous round trip left the switch on. It has to be set before the command is made,
        // as the command is given the track to find out the value to go back to. With had true,
        // performing changes nothing and undo must leave the switch on.
        track->setPluginAcceptsMidiFromPrecedingPlugin(301, had);
        auto midi = mixer::makeTrackAction(
            h.mixer, id, mixer::makeSetNodeAcceptsMidiFromPreceedingPluginCommand(*track, 301, true));
        roundTrip(
            *midi, [&] { EXPECT_TRUE(track->findPlugin(301)->getAcceptsMidiFromPlugin()); },
            [&] { EXPECT_EQ(track->findPlugin(301)->getAcceptsMidiFromPlugin(), had); });
    }
}

TEST(NodeActions, removingAPluginAndUndoingBringsItBackWithItsIdStateAndMapping)
{
    Rig h;
    auto* track = h.add("Lead");
    track->insertPlugin(-1, 300, h.install("One"));
    track->insertPlugin(-1, 301, h.install("Two"));
    // Gives the stub two bytes of state, so that the undo below can be seen to restore content and
    // not merely a fresh plug-in with the same id.
    dynamic_cast<graphtest::StubInstance*>(h.graph.getPluginInstance(301))->state.append("xy", 2);

    auto sink =
        track->findPlugin(301)->getSinkProvider().createSink(mixer::makePluginParameterTag("plugin-301", 0));
    EXPECT_EQ(sink, nullptr) << "the stub has no parameters";

    auto action = mixer::makeNotifyTrackAction(h.mixer, track->getId(),
                                               mixer::makeRemoveNodeAction(h.mixer, track->getId(), 301));
    roundTrip(
        *action, [&] { EXPECT_EQ(track->getPluginOrder(), (std::list<int>{300})); },
        [&]
        {
            EXPECT_EQ(track->getPluginOrder(), (std::list<int>{300, 301}));
            // The instance is looked up again because the one from before the removal left the
            // graph with its node.
            auto* restored = dynamic_cast<graphtest::StubInstance*>(h.graph.getPluginInstance(301));
            ASSERT_NE(restored, nullptr);
            EXPECT_EQ(restored->state.toString(), "xy");
            // Mappings find a plug-in through this registered name, so it has to lead to the
            // provider of the restored plug-in, not to the one that was removed.
            EXPECT_EQ(h.sinkProviders.find("plugin-301"), &track->findPlugin(301)->getSinkProvider());
        });

    // The round trip left plug-in 301 removed. Both must be in the chain again before their order
    // can be changed.
    action->undo();
    auto order = mixer::makeOrderNodesAction(h.mixer, track->getId(), {301, 300});
    roundTrip(
        *order,
        [&] {
            EXPECT_EQ(track->getPluginOrder(), (std::list<int>{301, 300}));
        },
        [&] {
            EXPECT_EQ(track->getPluginOrder(), (std::list<int>{300, 301}));
        });

    auto rename = mixer::makeRenamePluginAction(h.mixer, 300, "Renamed");
    BroadcastCounter provider(track->findPlugin(300)->getSinkProvider());
    roundTrip(
        *rename, [&] { EXPECT_EQ(track->findPlugin(300)->getSinkProvider().getName(), "Renamed"); },
        [&] { EXPECT_EQ(track->findPlugin(300)->getName(), "One"); });
    // Perform, undo and redo each change the name once, which makes three broadcasts.
    EXPECT_EQ(provider.count, 3);
}

TEST(TrackListActions, addRemoveAndMoveTracks)
{
    Rig h;
    for (const char* name : {"A", "B", "C", "D", "E"})
        h.add(name);
    // None of the letters used as names has the form of a numbered track name, so number 1 is
    // free.
    EXPECT_EQ(h.mixer.makeUniqueTrackName(), "Track 1");

    const auto idOf = [&](int i) { return h.mixer.getTrack(i)->getId(); };
    // D and B are named in that order but arrive as B, D: moved tracks keep the order they had in
    // the list. Index 4 counts in the list before the move, so they land in front of E.
    auto move = mixer::makeMoveTracksAction(h.mixer, {idOf(3), idOf(1)}, 4);
    roundTrip(
        *move,
        [&] {
            EXPECT_EQ(h.names(), (std::vector<juce::String>{"A", "C", "B", "D", "E"}));
        },
        [&] {
            EXPECT_EQ(h.names(), (std::vector<juce::String>{"A", "B", "C", "D", "E"}));
        });
    // Back to A to E, because the ids for the next move are again read by index.
    move->undo();

    // An index past the end means the end. C and A move there and again keep their list order,
    // giving B, D, E, A, C.
    auto toEnd = mixer::makeMoveTracksAction(h.mixer, {idOf(2), idOf(0)}, 99);
    ASSERT_TRUE(toEnd->perform());
    EXPECT_EQ(h.names(), (std::vector<juce::String>{"B", "D", "E", "A", "C"}));
    toEnd->undo();

    // A removed track comes back at its index with its id, and a mapping of its volume works again.
    auto* b = h.mixer.getTrack(1);
    // The id and the owner name are copied now, because b must not be used once the track has been
    // removed.
    const auto id = b->getId();
    const auto owner = b->getSinkProvider().getOwnerId();
    auto sink = b->getSinkProvider().createSink(mixer::makeTrackAttributeTag(owner, "volume"));
    ASSERT_NE(sink, nullptr);
    auto volume = mixer::makeVolumeNodeAccessor(h.mixer, id);

    auto remove = mixer::makeRewireAction(h.mixer, mixer::makeRemoveTrackAction(h.mixer, id));
    ASSERT_TRUE(remove->perform());
    EXPECT_EQ(h.sinkProviders.find(owner), nullptr);
    // The accessor was made while the track existed and looks the node up when asked. It throws
    // while the track is gone and works again after the undo, without being made anew.
    EXPECT_THROW(volume->get(), std::bad_cast);
    dataflow::CallState state{dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                              true, 0, 0};
    // The cast to a reference throws if the volume sink does not take numbers, which would fail
    // the test at this point.
    auto& numeric = dynamic_cast<controller::NumericResponse&>(*sink);
    numeric.setValue(0.1, state); // the node is gone: nothing happens

    ASSERT_TRUE(remove->undo());
    EXPECT_EQ(h.mixer.indexOfTrack(h.mixer.findTrack(id)), 1);
    // The same sink object, made before the removal, reaches the volume of the restored track. The
    // accessor then reads the 0.25 written here, not the 0.1 sent while there was no node.
    numeric.setValue(0.25, state);
    EXPECT_FLOAT_EQ(volume->get()->getParameters()[0]->getValue(), 0.25f);
    EXPECT_NE(h.sinkProviders.find(owner), nullptr);
}

TEST(TrackListActions, aNewTrackNameTakesTheSmallestNumberNoTrackHasAsItsExactName)
{
    struct Case
    {
        std::vector<const char*> names;
        const char* expected;
    };
    // The gap at 2 is filled before 4 is considered, and the order of the tracks does not matter.
    // In the last case the names differ from the exact form by a small letter, a trailing space
    // and a leading zero, so number 1 still counts as free.
    const Case cases[] = {
        {{}, "Track 1"},
        {{"Track 1", "Track 3"}, "Track 2"},
        {{"Track 2", "Track 1"}, "Track 3"},
        {{"track 1", "Track 1 ", "Track 01"}, "Track 1"},
    };
    for (const auto& c : cases)
    {
        // A new mixer for each case, since the names of earlier cases would otherwise take numbers
        // too.
        Rig h;
        for (const auto* name : c.names)
            h.add(name);
        EXPECT_EQ(h.mixer.makeUniqueTrackName(), c.expected) << c.names.size();
    }
}

TEST(TrackListActions, pastedTracksAndPluginsGetFreshIdsAndTheSameOnRedo)
{
    Rig h;
    for (const char* name : {"A", "B", "C"})
        h.add(name);
    h.mixer.getTrack(0)->insertPlugin(-1, 300, h.install("Fx"));
    h.mixer.getTrack(0)->addSend(301);
    // The send feeds track C, which is not among the copied tracks. This sets up the check that a
    // paste keeps a destination outside the copied group.
    h.mixer.getTrack(0)->setSendDestination(301, h.mixer.getTrack(2)->getFixedNodeIds().audioIn);

    std::vector<int> copied{1, 0};
    const auto text = h.mixer.copyTracks(copied);
    // The indices were passed in as 1, 0 and come back sorted, so the copy follows the order of
    // the tracks and not that of the selection.
    EXPECT_EQ(copied, (std::vector<int>{0, 1}));

    mixer::UniqueIds ids(h.mixer, 100);
    std::vector<int> pasted;
    auto paste = mixer::makePasteTracksAction(h.mixer, text, 1, ids, pasted);
    // The target indices are known as soon as the action is made, before it is performed.
    EXPECT_EQ(pasted, (std::vector<int>{1, 2}));

    std::vector<juce::String> firstIds;
    ASSERT_TRUE(paste->perform());
    ASSERT_EQ(h.mixer.getNumTracks(), 5);
    for (int i : {1, 2})
        firstIds.push_back(h.mixer.getTrack(i)->getIdString());
    auto* copy = h.mixer.getTrack(1);
    EXPECT_NE(copy->getId(), h.mixer.getTrack(0)->getId());
    EXPECT_EQ(copy->getName(), "A");
    EXPECT_EQ(copy->getNumPlugins(), 1);
    EXPECT_NE(copy->getPlugin(0)->getNodeId(), 300);
    EXPECT_NE(copy->getSendId(0), 301);
    // Two tracks went in at index 1, which pushed C from 2 to 4. The copied send still feeds C
    // itself.
    EXPECT_EQ(copy->getSendDestination(copy->getSendId(0)), h.mixer.getTrack(4)->getFixedNodeIds().audioIn);

    ASSERT_TRUE(paste->undo());
    EXPECT_EQ(h.names(), (std::vector<juce::String>{"A", "B", "C"}));
    ASSERT_TRUE(paste->perform());
    // Track actions find their track by id, so a redo that gave out new ids would leave later
    // steps of an undo history without their track.
    EXPECT_EQ(h.mixer.getTrack(1)->getIdString(), firstIds[0]);
    EXPECT_EQ(h.mixer.getTrack(2)->getIdString(), firstIds[1]);

    // Plug-ins: offsets 0, 0 and 1 at chain index 2.
    auto* first = h.mixer.getTrack(3);
    // After the paste the tracks are A, copy of A, copy of B, B and C, so these two are the
    // original B and C, whose chains are still empty.
    auto* second = h.mixer.getTrack(4);
    for (int i = 0; i < 3; ++i)
    {
        first->insertPlugin(-1, 500 + i, h.install("P" + juce::String(i)));
        second->insertPlugin(-1, 510 + i, h.install("Q" + juce::String(i)));
    }
    // The three nodes share Id 1, so the pasted plug-ins cannot take their ids from the text. Two
    // of the nodes name no plug-in at all and still take a place in the chain.
    const auto plugins =
        "<Nodes>" + juce::String("<Node TrackOffset=\"0\"><Id>1</Id><PluginId>") +
        h.install("X").createIdentifierString() + "</PluginId></Node>" +
        "<Node TrackOffset=\"0\"><Id>1</Id></Node><Node TrackOffset=\"1\"><Id>1</Id></Node></Nodes>";
    std::vector<int> newIds, targets;
    auto pastePlugins = mixer::makePastePluginsAction(h.mixer, plugins, 3, 2, ids, newIds, targets);
    ASSERT_NE(pastePlugins, nullptr);
    // Offsets count from the first target track, 3, so 0 means track 3 and 1 means track 4. A
    // track that receives two plug-ins is listed once.
    EXPECT_EQ(targets, (std::vector<int>{3, 4}));
    ASSERT_EQ(newIds.size(), 3u);
    ASSERT_TRUE(pastePlugins->perform());
    // The two plug-ins for the first track take chain indices 2 and 3 in the order of the text.
    // The one for the second track starts at 2 again, because positions are counted separately for
    // each track.
    EXPECT_EQ(first->getPlugin(2)->getNodeId(), newIds[0]);
    EXPECT_EQ(first->getPlugin(3)->getNodeId(), newIds[1]);
    EXPECT_EQ(second->getPlugin(2)->getNodeId(), newIds[2]);
    ASSERT_TRUE(pastePlugins->undo());
    EXPECT_EQ(first->getNumPlugins(), 3);

    // Moving plug-ins 1 and 3 of one chain to the front of another, and back.
    first->insertPlugin(-1, 503, h.install("P3"));
    auto moveIt = mixer::makeMovePluginsAction(h.mixer, 3, {501, 503}, 4, 0);
    roundTrip(
        *moveIt,
        [&]
        {
            EXPECT_EQ(first->getPluginOrder(), (std::list<int>{500, 502}));
            EXPECT_EQ(second->getPluginOrder(), (std::list<int>{501, 503, 510, 511, 512}));
        },
        [&]
        {
            // Plug-ins 501 and 503 were not neighbours, so undo has to return each to its own
            // index instead of inserting them as one group.
            EXPECT_EQ(first->getPluginOrder(), (std::list<int>{500, 501, 502, 503}));
            EXPECT_EQ(second->getPluginOrder(), (std::list<int>{510, 511, 512}));
        });
}

TEST(TrackSinks, tagsMakeTheirSinksAndSendsAreNamedAfterTheTrackTheyFeed)
{
    Rig h;
    auto* lead = h.add("Lead");
    auto* reverb = h.add("Reverb");
    auto& provider = lead->getSinkProvider();
    const auto owner = provider.getOwnerId();
    EXPECT_EQ(owner, "track-" + lead->getIdString());

    auto solo = provider.createSink(mixer::makeTrackAttributeTag(owner, "solo"));
    ASSERT_NE(solo, nullptr);
    // Solo is a switch and takes boolean responses but not numeric ones, while volume below takes
    // numeric ones. The attribute name in a tag is matched with its case, so "Solo" gives no sink.
    EXPECT_TRUE(solo->supportsResponse(controller::ResponseType::boolean));
    EXPECT_FALSE(solo->supportsResponse(controller::ResponseType::numeric));
    EXPECT_EQ(dynamic_cast<controller::PluginSink&>(*solo).getParameterIndex(), 1);
    EXPECT_EQ(provider.createSink(mixer::makeTrackAttributeTag(owner, "Solo")), nullptr);
    EXPECT_TRUE(provider.createSink(mixer::makeTrackAttributeTag(owner, "volume"))
                    ->supportsResponse(controller::ResponseType::numeric));

    lead->addSend(400);
    auto send = provider.createSink(mixer::makeTrackSendTag(owner, 400));
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->getName(), "send (disconnected)");
    {
        // The counter lives in this inner block, so it is gone before the destination changes
        // again and before the sink is destroyed.
        BroadcastCounter sendChanges(*send);
        lead->setSendDestination(400, reverb->getFixedNodeIds().audioIn);
        EXPECT_EQ(send->getName(), "send to Reverb amount");
        EXPECT_EQ(sendChanges.count, 1);
    }
    lead->setSendDestination(400, 9999);
    // No track has an input node 9999, so there is no track name to show. The two spaces are part
    // of the expected text and differ from the name of a send that was never given a destination.
    EXPECT_EQ(send->getName(), "send  (disconnected)");

    // "dynamic" names a send of this track only.
    EXPECT_EQ(provider.createSink(mixer::makeTrackSendTag(owner, reverb->getFixedNodeIds().volume)), nullptr);

    {
        BroadcastCounter renamed(provider);
        // A rename of the track reaches listeners through its sink provider, once for one change.
        lead->setName("Solo Lead");
        EXPECT_EQ(renamed.count, 1);
    }

    // The master target exists once the default nodes do.
    auto master = h.mixer.getSinkProvider().createSink(mixer::makeMasterSinkTag("volume"));
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(h.sinkProviders.find("mixer"), &h.mixer.getSinkProvider());

    // A sink outliving its track stays harmless.
    h.mixer.removeTrack(0);
    // Destroys the sink with its track already gone. The solo sink goes the same way when the test
    // ends.
    send.reset();
}

TEST(TrackSinks, theMasterTargetNeedsTheDefaultNodes)
{
    // A plain harness with no tracks, so that the default nodes are missing until they are created
    // below.
    MixerHarness h;
    EXPECT_EQ(h.mixer.getSinkProvider().createSink(mixer::makeMasterSinkTag("volume")), nullptr);
    h.mixer.createDefaultNodes();
    EXPECT_NE(h.mixer.getSinkProvider().createSink(mixer::makeMasterSinkTag("volume")), nullptr);
}

} // namespace mixeractiontest
