/*
 * Checks how the engine orders, renders, resets and releases modules, and how voices are allocated
 * and addressed by events. The tests wire counting modules that add 1 to their input, run short
 * blocks, and compare the shared log with the output samples, so both the order of calls and the
 * flow of values are visible. One fixture holds a single engine with one output channel; a second
 * builds on it with a voice manager and four linked voice chains. Some events go through
 * processing, others straight to the engine's dispatcher.
 */
#include "TestModules.h"

#include "ugen/arithmetic/BinaryArithmeticUnit.h"
#include "ugen/engine/VoiceManager.h"
#include "ugen/utility/UGChainState.h"

#include <gtest/gtest.h>

namespace
{

/** Hands out the lowest free voices, tagging each with the key. */
class LowestFreeVoices : public VoiceManager
{
public:
    using VoiceManager::VoiceManager;

    // Takes free voices in index order and may return fewer than asked when too few are free. The
    // key goes into word 0, where findVoices() looks for it, and also into the returned entry as
    // the voice's tag.
    int allocate(int, int key, int voiceCount, Allocation* out) override
    {
        lastRequest = voiceCount;
        int count = 0;

        for (int v = 0; v < getNumVoices() && count < voiceCount; ++v)
        {
            if (!isVoiceInUse(v))
            {
                slot(v).words[0] = key;
                slot(v).words[5] = stateSounding;
                out[count++] = {v, key};
            }
        }

        return count;
    }

    // Stops at maxVoicesPerKey matches, so out needs room for that many entries.
    int findVoices(int key, int* out) override
    {
        int count = 0;

        for (int v = 0; v < getNumVoices() && count < maxVoicesPerKey; ++v)
            if (isVoiceInUse(v) && getSlot(v).words[0] == key)
                out[count++] = v;

        return count;
    }

    // The number of voices the engine asked for, not the number granted, so tests can check the
    // engine's own limits even when fewer voices are free.
    int lastRequest = 0;
};

struct Graph : ::testing::Test
{
    Graph()
    {
        registerTestModules(engine);
        engine.setNumOutputs(1);
        engine.setOutputEnabled(0, true);
    }

    // The log pointer is set after creation, so a module made with createModule() alone counts its
    // calls but logs nothing.
    TestCounter* counter(int chain, int id, const std::string& name)
    {
        engine.createModule(TestCounter::type, chain, id);
        auto* m = moduleAs<TestCounter>(engine, chain, id);
        m->name = name;
        m->log = &log;
        return m;
    }

    // The channel holds 512 samples, so n must not exceed that.
    void run(int n, std::vector<UgEvent> events = {}) { engine.process(nullptr, outputs, n, events, false); }

    UgEngine engine;
    std::vector<std::string> log;
    std::vector<float> channel = std::vector<float>(512);
    // Declared after channel because members are initialised in order of declaration and this
    // takes the address of its data.
    float* outputs[1] = {channel.data()};
};

TEST_F(Graph, modulesRenderAfterTheModulesTheyReadFrom)
{
    // Created in the reverse of the expected order, so that creation order cannot explain the
    // result. A reads nothing and gives 1, B then gives 2 and C gives 3.
    counter(-1, 3, "C");
    counter(-1, 2, "B");
    counter(-1, 1, "A");
    engine.connect(-1, 1, 0, -1, 2, 0);
    engine.connect(-1, 2, 0, -1, 3, 0);
    engine.setOutputMapping(0, 3, 0);
    engine.enable();
    run(16);

    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(channel[0], 3.0f);
}

TEST_F(Graph, aModuleWithoutUpstreamModulesGoesToTheFront)
{
    counter(-1, 1, "X");
    counter(-1, 2, "Y");
    engine.setNumOutputs(2);
    engine.setOutputMapping(0, 1, 0);
    engine.setOutputMapping(1, 2, 0);
    engine.enable();
    run(16);

    // X is reached first through output 0 and Y second through output 1. Neither reads from
    // another module, so Y is placed in front of X.
    EXPECT_EQ(log, (std::vector<std::string>{"Y", "X"}));
}

TEST_F(Graph, aModuleReadingItsOwnOutputRendersSampleBySampleAndKeepsItsLastValue)
{
    auto* self = counter(-1, 1, "S");
    engine.connect(-1, 1, 0, -1, 1, 0);
    engine.setOutputMapping(0, 1, 0);
    engine.enable();
    run(4);

    EXPECT_TRUE(self->isInFeedbackLoop());
    EXPECT_EQ(self->renderOnes, 4);
    EXPECT_EQ(self->renders, 0);
    EXPECT_EQ(std::vector<float>(channel.begin(), channel.begin() + 4), (std::vector<float>{1, 2, 3, 4}));

    // The loop carries on from the held value 4 across the two calls, so the next sample is 5.
    run(3);
    EXPECT_EQ(std::vector<float>(channel.begin(), channel.begin() + 3), (std::vector<float>{5, 6, 7}));
}

TEST_F(Graph, twoModulesReadingEachOtherRenderAsOneRunWithAOneSampleDelay)
{
    counter(-1, 1, "P");
    counter(-1, 2, "Q");
    engine.connect(-1, 2, 0, -1, 1, 0);
    engine.connect(-1, 1, 0, -1, 2, 0);
    engine.setNumOutputs(2);
    engine.setOutputMapping(0, 1, 0);
    engine.setOutputMapping(1, 2, 0);
    engine.setOutputEnabled(0, true);
    engine.setOutputEnabled(1, true);
    std::vector<float> second(512);
    // The fixture's own array has a single pointer, so this test passes its own pair and calls
    // process() directly.
    float* outputs2[2];
    outputs2[0] = channel.data();
    outputs2[1] = second.data();
    engine.enable();

    engine.process(nullptr, outputs2, 4, {}, false);
    // P reads Q's previous sample and Q reads P's current one: P gives 0 + 1 = 1, Q gives 2, then
    // P gives 3 and Q gives 4. The second call starts from Q's held 8, which makes 9 and 10.
    EXPECT_EQ(std::vector<float>(channel.begin(), channel.begin() + 4), (std::vector<float>{1, 3, 5, 7}));
    EXPECT_EQ(std::vector<float>(second.begin(), second.begin() + 4), (std::vector<float>{2, 4, 6, 8}));

    engine.process(nullptr, outputs2, 2, {}, false);
    EXPECT_EQ(channel[0], 9.0f);
    EXPECT_EQ(second[0], 10.0f);
}

TEST_F(Graph, aModuleThatStopsBeingReachedIsResetThenReleasedOnce)
{
    counter(-1, 1, "A");
    counter(-1, 2, "B");
    engine.connect(-1, 1, 0, -1, 2, 0);
    engine.setOutputMapping(0, 2, 0);
    engine.enable();
    run(16);

    log.clear();
    // This source chain leaves B's input without a source, so A is no longer reached. A is reset
    // and released before B renders again, and the second run adds nothing more for A.
    engine.connect(-999, 0, 0, -1, 2, 0);
    run(16);
    run(16);
    EXPECT_EQ(log, (std::vector<std::string>{"A.reset", "A.release", "B", "B"}));
}

TEST_F(Graph, connectingAnUnreachedModuleMakesItRenderFromTheNextChunk)
{
    auto* a = counter(-1, 1, "A");
    counter(-1, 2, "B");
    engine.setOutputMapping(0, 2, 0);
    engine.enable();
    run(16);
    EXPECT_EQ(a->renders, 0);

    // Wiring takes effect while the engine is running, without another enable(). A gives 1 and B
    // adds 1, hence the 2 below.
    engine.connect(-1, 1, 0, -1, 2, 0);
    run(16);
    EXPECT_EQ(a->renders, 1);
    EXPECT_EQ(channel[0], 2.0f);
}

TEST_F(Graph, aModuleWithIdZeroIsNeverReachedThroughAConnection)
{
    // Id 0 is accepted when a module is created, and the wiring call is made as usual, but B's
    // connection does not cause the module to render.
    auto* zero = counter(-1, 0, "Z");
    counter(-1, 2, "B");
    engine.connect(-1, 0, 0, -1, 2, 0);
    engine.setOutputMapping(0, 2, 0);
    engine.enable();
    run(16);
    EXPECT_EQ(zero->renders, 0);
}

TEST_F(Graph, aChainRefusesA257thModuleAndAutomaticIdsStayInsideTheIdTable)
{
    // Fills ids 0 to 199 explicitly, which leaves exactly 56 of the 256 places. The automatic ids
    // requested with -1 must therefore all fall between 200 and 255.
    for (int id = 0; id < 200; ++id)
        ASSERT_EQ(engine.createModule(UG2Add::typeId, -1, id), id);

    std::vector<int> automatic;

    for (int i = 0; i < 56; ++i)
        automatic.push_back(engine.createModule(UG2Add::typeId, -1, -1));

    for (int id : automatic)
    {
        EXPECT_GE(id, 200);
        EXPECT_LT(id, 256);
        EXPECT_NE(engine.findModule(-1, id), nullptr);
    }

    EXPECT_EQ(engine.createModule(UG2Add::typeId, -1, -1), -1);
    EXPECT_EQ(engine.createModule(UG2Add::typeId, -1, 5), -1);
    EXPECT_EQ(engine.getImpl()->getChain(-1)->getNumModules(), 256);
}

TEST_F(Graph, anIdOutsideTheTableOrAlreadyTakenCreatesNothing)
{
    // Valid ids run from 0 to 255, so 256 is the first one refused.
    EXPECT_EQ(engine.createModule(UG2Add::typeId, -1, 256), -1);
    EXPECT_EQ(engine.createModule(UG2Add::typeId, -1, 20001), -1);
    EXPECT_EQ(engine.createModule(UG2Add::typeId, -1, 4), 4);
    // A taken id is refused for a module of another type too, and the count below shows that the
    // first module is still the only one.
    EXPECT_EQ(engine.createModule(TestProbe::type, -1, 4), -1);
    EXPECT_EQ(engine.getImpl()->getChain(-1)->getNumModules(), 1);
}

//==============================================================================
struct Voices : Graph
{
    // Voice chains 0 to 3 match the manager's four voices. Linking 1, 2 and 3 to chain 0 makes a
    // module created in chain 0 appear in all four.
    Voices()
    {
        engine.setVoiceManager(&voices);
        engine.linkChains(0, 1);
        engine.linkChains(0, 2);
        engine.linkChains(0, 3);
    }

    UgEvent allocate(int key) { return UgEvent::makeAllocate(0, key); }

    LowestFreeVoices voices{4};
};

TEST_F(Voices, creatingInAVoiceChainCreatesInItsLinkedChains)
{
    engine.createModule(TestCounter::type, 0, 7);

    for (int v = 0; v < 4; ++v)
        EXPECT_NE(engine.findModule(v, 7), nullptr) << v;
}

TEST_F(Voices, deactivatingAVoiceResetsItsModulesAndItsReadersReadSilence)
{
    auto* voice = counter(1, 5, "V");
    engine.createModule(TestProbe::type, -1, 9);
    engine.connect(1, 5, 0, -1, 9, 0);
    engine.createModule(TestSource::type, 1, 4);
    engine.connect(1, 4, 0, 1, 5, 0);
    moduleAs<TestSource>(engine, 1, 4)->value = 10.0f;
    engine.enable();

    auto activate = UgEvent::makeBool(UgEvent::activateChain, true).setChainRange(1, 2);
    activate.setTargetChain(0);
    run(4, {activate});
    auto* probe = moduleAs<TestProbe>(engine, -1, 9);
    // The source ramps 10, 11, 12, 13 and the counter adds 1 to each.
    EXPECT_EQ(probe->samples, (std::vector<float>{11, 12, 13, 14}));

    log.clear();
    auto deactivate = UgEvent::makeBool(UgEvent::activateChain, false).setChainRange(1, 2);
    deactivate.setTargetChain(0);
    probe->samples.clear();
    run(4, {deactivate});

    EXPECT_EQ(log, (std::vector<std::string>{"V.reset", "V.release"}));
    EXPECT_TRUE(probe->silent);
    EXPECT_EQ(probe->samples, (std::vector<float>{0, 0, 0, 0}));
    // The count is still 1 after the second run, so the voice was not rendered while inactive, yet
    // its module still exists and can be read.
    EXPECT_EQ(voice->renders, 1);

    probe->samples.clear();
    run(4, {activate});
    // The same numbers return after reactivation because the source starts its ramp anew in every
    // chunk.
    EXPECT_EQ(probe->samples, (std::vector<float>{11, 12, 13, 14}));
}

TEST_F(Graph, rewiringAModuleThatIsNotRenderedChangesNoOrder)
{
    counter(-1, 1, "A");
    counter(-1, 2, "B");
    counter(-1, 3, "Idle");
    engine.setOutputMapping(0, 2, 0);
    engine.connect(-1, 1, 0, -1, 2, 0);
    engine.enable();
    run(16);

    auto* chain = engine.getImpl()->getChain(-1);
    ASSERT_TRUE(chain->isOrderValid());
    // Nothing leads from module 3 to the output, so its new input cannot affect what is rendered.
    // The order was checked as valid just before, which makes the second check meaningful.
    engine.connect(-1, 1, 0, -1, 3, 0);
    EXPECT_TRUE(chain->isOrderValid());
}

TEST_F(Voices, anInactiveVoiceKeepsItsDirtyOrderUntilItIsActive)
{
    engine.createModule(TestCounter::type, 2, 5);
    engine.createModule(TestProbe::type, 2, 6);
    engine.connect(2, 5, 0, 2, 6, 0);
    engine.enable();
    run(4);

    auto* chain = engine.getImpl()->getChain(2);
    chain->markOrderDirty();
    // A run leaves the inactive chain's order unsorted; the work is done in the first run after
    // the chain becomes active.
    run(4);
    EXPECT_FALSE(chain->isOrderValid());

    auto activate = UgEvent::makeBool(UgEvent::activateChain, true).setChainRange(2, 3);
    activate.setTargetChain(0);
    run(4, {activate});
    EXPECT_TRUE(chain->isOrderValid());
}

TEST_F(Voices, allocationActivatesChainsTaggedAndAsksAtMostTheVoiceLimit)
{
    engine.createModule(UGChainState::typeId, 0, 8);
    engine.enable();
    // The settings stand before the allocation in the same call and already apply to it: 3 voices
    // per note capped by a limit of 2 gives a request for 2, which the manager fills with voices 0
    // and 1.
    run(4, {UgEvent::makeInt(UgEvent::voicesPerNote, 3), UgEvent::makeInt(UgEvent::voiceLimit, 2),
            allocate(60)});

    EXPECT_EQ(voices.lastRequest, 2);
    EXPECT_EQ(engine.getNumActiveVoices(), 2);
    EXPECT_TRUE(engine.getImpl()->getChain(0)->isActive());
    EXPECT_TRUE(engine.getImpl()->getChain(1)->isActive());
    EXPECT_FALSE(engine.getImpl()->getChain(2)->isActive());
    EXPECT_EQ(engine.getImpl()->getChain(1)->getVoiceTag(), 60);

    // The release is just requested here and is expected to have happened after the next run.
    engine.requestReleaseAllVoices();
    run(4);
    EXPECT_EQ(engine.getNumActiveVoices(), 0);
    EXPECT_FALSE(engine.getImpl()->getChain(0)->isActive());
}

TEST_F(Voices, voicesPerNoteIsClampedToOneToFive)
{
    engine.enable();

    for (auto [asked, expected] : {std::pair{0, 1}, std::pair{9, 5}})
    {
        // The limit lies above the largest allowed count of 5, so it cannot hide the clamping. The
        // request for 9 is checked as 5 even though there are four voices to grant.
        voices.setVoiceLimit(8);
        run(4, {UgEvent::makeInt(UgEvent::voicesPerNote, asked), allocate(asked + 30)});
        EXPECT_EQ(voices.lastRequest, expected);
        engine.requestReleaseAllVoices();
        run(4);
    }
}

TEST_F(Voices, aRangeEventReachesEveryVoiceOnceInIndexOrderAndCanIncludeTheMainChains)
{
    for (int chain : {-2, -1})
        counter(chain, 5, std::to_string(chain));

    counter(0, 5, "v");

    for (int v = 0; v < 4; ++v)
        moduleAs<TestCounter>(engine, v, 5)->name = "v" + std::to_string(v);

    // counter() set the log on the module in chain 0 alone; the copies in the linked chains need
    // it separately.
    for (int v = 1; v < 4; ++v)
        moduleAs<TestCounter>(engine, v, 5)->log = &log;

    engine.enable();
    auto* impl = engine.getImpl();

    UgEvent all(UgEvent::setConstant);
    all.targetAllVoicesModule(5);
    impl->dispatchEvent(all);

    // The range starts at the main chains and reaches far beyond the last voice. Chains that do
    // not exist are passed over, and each voice still receives the event once.
    auto withMain = UgEvent(UgEvent::setConstant).targetVoiceRangeModule(-2, 9999, 5);
    impl->dispatchEvent(withMain);

    // The counters record the event's type number, 12 for setConstant. Voices hold two entries,
    // one from each event, while the main chains hold one, because the event for all voices does
    // not reach them.
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(moduleAs<TestCounter>(engine, v, 5)->events, (std::vector<int>{12, 12})) << v;

    EXPECT_EQ(moduleAs<TestCounter>(engine, -2, 5)->events, std::vector<int>{12});
    EXPECT_EQ(moduleAs<TestCounter>(engine, -1, 5)->events, std::vector<int>{12});

    // Neither of these finds a receiver: chain 7 lies outside the four voices, and no voice was
    // allocated for key 60. The count for voice 3 therefore stays at 2.
    auto nobody = UgEvent(UgEvent::setConstant);
    nobody.setTargetChain(7).module = 5;
    impl->dispatchEvent(nobody);
    impl->dispatchEvent(UgEvent(UgEvent::setConstant).targetKeyVoicesModule(60, 5));
    EXPECT_EQ(moduleAs<TestCounter>(engine, 3, 5)->events.size(), 2u);
}

TEST_F(Voices, chainStateFollowsItsVoiceTagWhileTheVoiceSounds)
{
    // The unit keeps its preparation from chunk to chunk: a voice taken over with a new tag (as a stolen
    // voice is) must still show the new tag.
    engine.createModule(UGChainState::typeId, 0, 8);
    engine.createModule(TestProbe::type, 0, 9);
    // Output 1 of the chain state unit carries the voice's tag, so the probe reads the key as a
    // signal.
    engine.connect(0, 8, 1, 0, 9, 0);
    engine.enable();
    run(4, {allocate(60)});
    auto* probe = moduleAs<TestProbe>(engine, 0, 9);
    ASSERT_FALSE(probe->samples.empty());
    EXPECT_EQ(probe->samples.back(), 60.0f);

    // Changes the tag directly, without freeing or allocating the voice, so the unit has to notice
    // it while the voice goes on sounding.
    engine.getImpl()->getChain(0)->setVoiceTag(67);
    run(4);
    EXPECT_TRUE(probe->constant);
    EXPECT_EQ(probe->samples.back(), 67.0f);
}

TEST_F(Voices, anEventForTheVoicesOfAKeyReachesTheVoicesThatSoundIt)
{
    counter(0, 5, "v");
    engine.enable();
    run(4, {allocate(64)});
    engine.getImpl()->dispatchEvent(UgEvent(UgEvent::setConstant).targetKeyVoicesModule(64, 5));

    EXPECT_EQ(moduleAs<TestCounter>(engine, 0, 5)->events, std::vector<int>{12});
    // Voice 1 has the same module through the link but does not sound key 64, so it must receive
    // nothing.
    EXPECT_TRUE(moduleAs<TestCounter>(engine, 1, 5)->events.empty());
}

TEST_F(Voices, aClearOutputsEventZeroesEveryBufferAndHeldValue)
{
    counter(-1, 1, "S");
    engine.connect(-1, 1, 0, -1, 1, 0);
    engine.setOutputMapping(0, 1, 0);
    engine.enable();
    run(256);

    engine.getImpl()->dispatchEvent(UgEvent(UgEvent::clearOutputs).targetOutputChainModule(1));
    auto* m = engine.findModule(-1, 1);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(m->getOutputBuffer(0)[i], 0.0f);

    // The buffer alone is not enough: the module reads its own output, so a held value of 256 left
    // in place would be its next input.
    EXPECT_EQ(m->getOutputPort(0).lastValue, 0.0f);
}

TEST_F(Voices, aRewireOverARangeWiresEachVoiceToItself)
{
    engine.createModule(TestSource::type, 0, 4);
    engine.createModule(TestProbe::type, 0, 6);

    // The source is given as chain 0, module 4, and the event goes to module 6 across the voices.
    // Each voice must end up reading from its own module 4 and not from the one in chain 0.
    auto wire = UgEvent::makeRewire(0, 4, 0, 0).targetVoiceRangeModule(0, 4, 6);
    engine.getImpl()->dispatchEvent(wire);

    for (int v = 0; v < 4; ++v)
    {
        int chain = 0, id = 0, port = 0;
        engine.findModule(v, 6)->getInputSource(0, chain, id, port);
        EXPECT_EQ(chain, v);
        EXPECT_EQ(id, 4);
    }
}

TEST(VoiceManagerBookkeeping, releasesAreNumberedAndFreedSlotsAreCleared)
{
    LowestFreeVoices voices(8);
    EXPECT_EQ(voices.countActiveVoices(), 0);

    // Marking a voice as releasing makes it count as in use even though it was never allocated,
    // and gives it the next release number.
    voices.markReleasing(3);
    EXPECT_TRUE(voices.isVoiceInUse(3));
    EXPECT_EQ(voices.getSlot(3).getReleaseOrder(), 1);

    voices.markReleasing(5);
    EXPECT_EQ(voices.getSlot(5).getReleaseOrder(), 2);

    voices.freeVoice(3);
    EXPECT_FALSE(voices.isVoiceInUse(3));

    // Checks words 0 to 4; word 5 is where allocate() stores the state, so it is left out.
    for (int w = 0; w < 5; ++w)
        EXPECT_EQ(voices.getSlot(3).words[w], -1);
}

/** Finishes when told to; the voice waits for it. */
class TestFinisher : public TestCounter
{
public:
    // Marks the module as one that finishes by itself, which makes its voice wait for it.
    TestFinisher() { canFinishFlag = true; }
    // Needed because the inherited create() would make a plain TestCounter. The inherited type
    // number is also the counter's, so the test registers this class under a number of its own.
    static std::unique_ptr<Module> create() { return std::make_unique<TestFinisher>(); }

    void finish()
    {
        // Must be set before the call below, which looks at whether the voice's modules have
        // finished.
        finished = true;
        engine->releaseVoiceIfFinished(chainIndex);
    }
};

TEST_F(Voices, aVoiceWithTwoFinishingModulesIsFreedOnlyAfterBoth)
{
    engine.registerModuleType(950, &TestFinisher::create);
    engine.createModule(950, 0, 1);
    engine.createModule(950, 0, 2);
    // A probe is rendered unconditionally, so wiring each finisher to one makes sure that both are
    // reached.
    engine.createModule(TestProbe::type, 0, 3);
    engine.connect(0, 1, 0, 0, 3, 0);
    engine.createModule(TestProbe::type, 0, 4);
    engine.connect(0, 2, 0, 0, 4, 0);
    engine.enable();
    run(4, {allocate(60)});

    ASSERT_TRUE(engine.getImpl()->getChain(0)->isActive());
    moduleAs<TestFinisher>(engine, 0, 1)->finish();
    // The second module has not finished yet, so the voice must stay. Once it has, the voice is
    // freed within that call, without another run.
    EXPECT_TRUE(engine.getImpl()->getChain(0)->isActive());
    moduleAs<TestFinisher>(engine, 0, 2)->finish();
    EXPECT_FALSE(engine.getImpl()->getChain(0)->isActive());
    EXPECT_EQ(engine.getNumActiveVoices(), 0);
}

} // namespace
