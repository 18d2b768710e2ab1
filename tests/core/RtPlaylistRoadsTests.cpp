#include "CoreRig.h"
#include "root/PluginProcess.h"
#include "foundation/undo/NotifyAction.h"
#include "foundation/undo/UndoHistory.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/Patch.h"
#include "patch/PatchActions.h"
#include "patterns/Playlist.h"
#include "patterns/RtPlaylist.h"
#include "support/SequencerDefaults.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <set>

namespace
{

using corerig::makeCore;

// The fixture registers the creator under this id and the add actions name it, so both uses have
// to agree.
constexpr operators::TypeId recordingSequencerType = 1;

/**
    What the recording sequencers saw: every pattern request by operator id
    (fixed storage, the audio thread adds to it), which sequencers are alive,
    and whether one was destroyed while the real-time playlist still named it.
*/
struct RoadLog
{
    // Only the first numRequests entries count. Requests past the 256th are dropped, not wrapped.
    std::array<int, 256> requests{};
    std::atomic<int> numRequests{0};
    std::set<int> alive;
    int destroyed = 0;
    int destroyedWhileNamed = 0;
    // Destructors skip the snapshot check while this is null, so it may point at the playlist only
    // as long as the core exists.
    pattern::RtPlaylist* watched = nullptr;

    // Resets the count alone; old ids stay in the array but are not read, since readers stop at
    // numRequests.
    void clearRequests() { numRequests = 0; }

    // Has to run before a core is built, because the operator constructors add to the alive set.
    void reset()
    {
        clearRequests();
        alive.clear();
        destroyed = destroyedWhileNamed = 0;
        watched = nullptr;
    }
};

RoadLog roadLog;

class RecordingSequencer : public Operator, public testsupport::SequencerDefaults
{
public:
    RecordingSequencer(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
        : Operator(id, serial, type, parent, common)
    {
        roadLog.alive.insert(id);
    }

    ~RecordingSequencer() override
    {
        // Compares addresses with the snapshot current at this moment. A match means the playlist
        // would go on naming an operator whose memory is about to go.
        if (roadLog.watched != nullptr)
            if (const auto* current = roadLog.watched->getCurrentSnapshot())
                for (int i = 0; i < current->getNumSequencers(); ++i)
                    if (current->getSequencer(i) == this)
                        ++roadLog.destroyedWhileNamed;

        roadLog.alive.erase(getId());
        ++roadLog.destroyed;
    }

    void queuePatternChange(int) override { record(); }
    void queuePatternStart(int) override { record(); }
    int currentPatternIndex() const override { return -1; }

private:
    void record()
    {
        const auto n = roadLog.numRequests.load();
        if (n < (int)roadLog.requests.size())
        {
            // The slot is filled before the count is raised, so a reader that sees the new count
            // finds the id in place. Load and store are separate steps, which suits a single
            // writer.
            roadLog.requests[(size_t)n] = getId();
            roadLog.numRequests = n + 1;
        }
    }
};

std::unique_ptr<Operator> createRecordingSequencer(int id, int serial, operators::TypeId type, Operator* parent,
                                                   const CommonOpObjs& common, const OperatorServices&)
{
    return std::make_unique<RecordingSequencer>(id, serial, type, parent, common);
}

class RtPlaylistRoads : public ::testing::Test
{
public:
    void SetUp() override
    {
        roadLog.reset();
        core = makeCore(juce::AudioProcessor::wrapperType_VST);
        auto& document = core->getDocumentParts();
        // The creator must be known before the first add action asks for this type.
        ASSERT_TRUE(document.getOperatorFactory().setCreator(recordingSequencerType, createRecordingSequencer));
        roadLog.watched = &core->getRuntime().getRtPlaylist();

        core->setPlayConfigDetails(0, 2, 44100.0, 512);
        core->prepareToPlay(44100.0, 512);

        playlistEdit(playlist().makeInsertRowAction(1, "Scene", {}, -1));
        // Both columns get pattern 0 in row 1, so launching scene 1 concerns operators 11 and 12
        // alike.
        for (const auto id : {11, 12})
        {
            patchEdit(makeAddModuleAction(patch(), id, recordingSequencerType, 0, -1, 0, 0, nullptr));
            playlistEdit(playlist().makeAddColumnAction(id));
            playlistEdit(playlist().makeSetCellAction(1, id, PlaylistCell{PlaylistCell::pattern, 0}));
        }
        runBlocks(2);
    }

    void TearDown() override
    {
        core->releaseResources();
        // The sequencers still in the patch die with the core. Clearing the pointer first keeps
        // their destructors from reading a playlist that is itself being torn down.
        roadLog.watched = nullptr;
        core.reset();
    }

    Patch& patch() { return core->getDocumentParts().getPatch(); }
    pattern::Playlist& playlist() { return core->getDocumentParts().getPlaylist(); }

    void patchEdit(std::shared_ptr<AbstractAction> action)
    {
        // A failed assertion leaves this helper only; the calling test runs on.
        ASSERT_TRUE(core->performAction(makeNotifyAction(patch(), std::move(action)), false));
    }

    void playlistEdit(std::shared_ptr<AbstractAction> action)
    {
        ASSERT_TRUE(core->performAction(makeNotifyAction(playlist(), std::move(action)), false));
    }

    void runBlocks(int count)
    {
        juce::AudioBuffer<float> audio(2, 512);
        juce::MidiBuffer midi;
        for (int i = 0; i < count; ++i)
        {
            audio.clear();
            core->processBlock(audio, midi);
        }
    }

    /** Lets the audio thread empty the removed operators, then has the message thread destroy them. */
    void settleRemovedOperators()
    {
        // A command is freed, with what it holds, once the audio thread has run a later one: two more
        // removals carry the one under test out.
        for (int round = 0; round < 3; ++round)
        {
            runBlocks(3);
            // A fresh id keeps the throwaway operator apart from 11 and 12, which the tests look
            // up by number.
            const auto id = patch().nextFreeId();
            patchEdit(makeAddModuleAction(patch(), id, recordingSequencerType, 0, -1, 0, 0, nullptr));
            patchEdit(makeDeleteModuleAction(patch(), id));
        }
        runBlocks(3);
    }

    /** Launches scene 1 and returns the ids of the sequencers that were asked. */
    std::set<int> launchScene()
    {
        roadLog.clearRequests();
        InnerEvent launch;
        launch.kind = pattern::RtPlaylist::innerEventKind;
        // The target is the id of the row that SetUp inserted.
        launch.target = 1;
        launch.subCommand = pattern::RtPlaylist::launchScene;
        core->getRuntime().getInnerEventQueue().post(launch);
        runBlocks(2);

        // A set, so a sequencer asked more than once counts once.
        std::set<int> asked;
        for (int i = 0; i < roadLog.numRequests; ++i)
            asked.insert(roadLog.requests[(size_t)i]);
        return asked;
    }

    // Declared before the core so that it is destroyed after it, as members go in reverse order.
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<PluginProcess> core;
};

} // namespace

TEST_F(RtPlaylistRoads, BothSequencersHearALaunchWhileTheyLive)
{
    EXPECT_EQ(launchScene(), (std::set<int>{11, 12}));
}

TEST_F(RtPlaylistRoads, ASceneLaunchAfterEachRoadThatFreesASequencerReachesOnlyLiveOnes)
{
    using Road = std::function<void(RtPlaylistRoads&)>;
    // The order matters: the deleted module leaves 12 absent, the loop adds it again, and that add
    // is then the latest edit for the undo to take back.
    const std::pair<const char*, Road> roads[] = {
        {"deleted module", [](RtPlaylistRoads& t) { t.patchEdit(makeDeleteModuleAction(t.patch(), 12)); }},
        {"undone add", [](RtPlaylistRoads& t) { ASSERT_TRUE(t.core->getUndoHistory().undo()); }},
        {"cleared patch", [](RtPlaylistRoads& t) { t.patch().clear(); t.patch().broadcast(); }},
    };

    for (const auto& [name, road] : roads)
    {
        SCOPED_TRACE(name);
        if (!patch().hasOperator(12))
        {
            patchEdit(makeAddModuleAction(patch(), 12, recordingSequencerType, 0, -1, 0, 0, nullptr));
            runBlocks(2);
        }
        if (!patch().hasOperator(11))
            patchEdit(makeAddModuleAction(patch(), 11, recordingSequencerType, 0, -1, 0, 0, nullptr));

        const auto destroyedBefore = roadLog.destroyed;
        road(*this);
        settleRemovedOperators();

        EXPECT_GT(roadLog.destroyed, destroyedBefore);
        // The count runs on from SetUp through the roads, so a hit in one road also shows in those
        // after it.
        EXPECT_EQ(roadLog.destroyedWhileNamed, 0);
        // Tests who was asked, not how many: once the patch is cleared, neither 11 nor 12 is left
        // to answer.
        for (const auto id : launchScene())
            EXPECT_EQ(roadLog.alive.count(id), 1u) << id;
    }
}
