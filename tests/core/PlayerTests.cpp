/*
 * Drives Player the way an audio device does, one callback at a time, and reads the transport
 * afterwards. Setters such as setTempo and setPosition only queue a command, so a test runs a
 * block before it looks at the result. Positions are in quarter notes and advance by samples * bpm
 * / (44100 * 60) for each block played. Tempo changes made inside a block come from a processor
 * hooked into the player.
 */
#include "TestDevice.h"
#include "core/transport/Player.h"
#include "support/StubProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace
{
/** Runs a given function inside each processed block, as the core would. */
class BlockHook : public testsupport::StubProcessor
{
public:
    // May be left empty or cleared between blocks; the block is then passed over without a call.
    std::function<void(int)> onBlock;

    BlockHook() : StubProcessor(BusesProperties().withOutput("out", juce::AudioChannelSet::stereo())) {}

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        if (onBlock)
            onBlock(buffer.getNumSamples());
    }
};

class PlayerTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    TestDevice device;
    Player player;
    // Room for 4096 samples per channel, which is the largest block runBlock may ask for.
    std::vector<float> left = std::vector<float>(4096), right = std::vector<float>(4096);

    // The player has to hear about the device before the first block, as it takes its sample rate
    // from there.
    void SetUp() override { player.audioDeviceAboutToStart(&device); }
    void TearDown() override { player.audioDeviceStopped(); }

    void runBlock(int numSamples)
    {
        float* outputs[] = {left.data(), right.data()};
        player.audioDeviceIOCallbackWithContext(nullptr, 0, outputs, 2, numSamples, {});
    }

    const Player::Transport& now() const { return player.getTransport(); }
};

TEST_F(PlayerTest, StartsAt120BpmFourFourPlayingWithALoopRangeOfSixteenQuarters)
{
    EXPECT_EQ(now().bpm, 120.0);
    EXPECT_EQ(now().numerator, 4);
    EXPECT_EQ(now().denominator, 4);
    EXPECT_TRUE(now().isPlaying);
    EXPECT_FALSE(now().isLooping);
    EXPECT_EQ(now().ppqLoopEnd, 16.0);
    EXPECT_EQ(player.getSampleRate(), 44100.0);

    auto info = player.getPosition();
    ASSERT_TRUE(info.hasValue());
    EXPECT_EQ(*info->getBpm(), 120.0);
    EXPECT_EQ(*info->getPpqPosition(), 0.0);
}

TEST_F(PlayerTest, A512SampleBlockAt120BpmAdvancesByTheBlocksShareOfAQuarterNote)
{
    runBlock(512);
    // 512 * 120 / (44100 * 60) = 0.02322 quarters.
    EXPECT_NEAR(now().ppqPosition, 0.0232199546, 1e-10);
}

TEST_F(PlayerTest, SampleTimeFollowsTheTempo)
{
    struct Case
    {
        double bpm;
        double quarters;
        juce::int64 samples;
    };
    // One quarter note lasts 60 / bpm seconds.
    for (auto c :
         {Case{120.0, 2.0, 44100}, Case{60.0, 1.0, 44100}, Case{240.0, 4.0, 44100}, Case{90.0, 3.0, 88200}})
    {
        player.setTempo(c.bpm);
        player.setPosition(c.quarters);
        // Stopped, so the 64 samples of the block don't move the position. Three quarters at 90
        // BPM last 2 seconds, which gives 88200 samples.
        player.setPlaying(false);
        runBlock(64);
        EXPECT_EQ(now().timeInSamples, c.samples) << c.bpm;
        EXPECT_DOUBLE_EQ(now().timeInSeconds, (double)c.samples / 44100.0) << c.bpm;
    }
}

TEST_F(PlayerTest, LoopWrapsABlockEndingJustPastTheLoopEndButNotALargeJump)
{
    player.setLooping(true);
    player.setLoopRange(0.0, 16.0);

    // 441 samples at 120 BPM are 0.02 quarters.
    player.setPosition(15.99);
    // 15.99 + 0.02 = 16.01 lies just past the end, so the loop length of 16 is taken off and 0.01
    // remains.
    runBlock(441);
    EXPECT_NEAR(now().ppqPosition, 0.01, 1e-9);

    // 17.48 + 0.02 = 17.5 is 1.5 quarters past the end. That counts as a deliberate jump and plays
    // on unwrapped.
    player.setPosition(17.48);
    runBlock(441);
    EXPECT_NEAR(now().ppqPosition, 17.5, 1e-9);
}

TEST_F(PlayerTest, LoopWrapThatWouldGoNegativeStopsAtZero)
{
    player.setLooping(true);
    player.setLoopRange(-8.0, 2.0); // a range reaching below zero
    player.setPosition(1.99);
    // The block ends at 2.01; taking off the loop length of 10 would give -7.99, so the position
    // is held at 0.
    runBlock(441);
    EXPECT_EQ(now().ppqPosition, 0.0);
}

TEST_F(PlayerTest, ATempoChangeInsideABlockAdvancesEachPartAtItsOwnTempo)
{
    BlockHook hook;
    // Called from inside the block, with the change at sample 256: the first half runs at 120 BPM,
    // the second at 60.
    hook.onBlock = [this](int) { player.setTempoAt(60.0, 256); };
    player.setProcessor(&hook);

    runBlock(512);
    const double expected = 256 * 120.0 / (44100.0 * 60.0) + 256 * 60.0 / (44100.0 * 60.0);
    EXPECT_NEAR(now().ppqPosition, expected, 1e-12);
    EXPECT_EQ(now().bpm, 60.0);

    hook.onBlock = nullptr;
    runBlock(512);
    // The new tempo lasts beyond the block that set it, so all 512 samples now count at 60 BPM.
    EXPECT_NEAR(now().ppqPosition, expected + 512 * 60.0 / (44100.0 * 60.0), 1e-12);
    // The hook is a local of the test while the player belongs to the fixture, so it must be
    // detached before it goes out of scope.
    player.setProcessor(nullptr);
}

TEST_F(PlayerTest, TwoTempoChangesInOneBlockAdvanceEachStretchAtItsTempo)
{
    BlockHook hook;
    hook.onBlock = [this](int)
    {
        player.setTempoAt(60.0, 128);
        player.setTempoAt(240.0, 384);
    };
    player.setProcessor(&hook);
    runBlock(512);
    const double perSample = 1.0 / (44100.0 * 60.0);
    EXPECT_NEAR(now().ppqPosition, perSample * (128 * 120.0 + 256 * 60.0 + 128 * 240.0), 1e-12);
    player.setProcessor(nullptr);
}

TEST_F(PlayerTest, StopThenPositionZeroStartsTheNextBlockAtZeroNotPlaying)
{
    // Moves the position off zero first, so that the return to zero below can be seen.
    runBlock(512);
    player.setPlaying(false);
    player.setPosition(0.0);
    runBlock(512);
    EXPECT_EQ(now().ppqPosition, 0.0);
    EXPECT_FALSE(now().isPlaying);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(PlayerTest, CommandsBeyondTheQueueSizeAreDroppedAndTheQueuedOnesApplyInOrder)
{
    for (int i = 0; i < Player::commandQueueSize + 8; ++i)
        player.setTempo(100.0 + i);
    // Posted to a full queue and therefore dropped like the last eight tempos. That is why the
    // player is still playing after the block, at the tempo of the last command that fitted.
    player.setPlaying(false);
    runBlock(16);
    EXPECT_EQ(now().bpm, 100.0 + Player::commandQueueSize - 1);
    EXPECT_TRUE(now().isPlaying);

    // The block has emptied the queue, so the same command gets through this time.
    player.setPlaying(false);
    runBlock(16);
    EXPECT_FALSE(now().isPlaying);
}

TEST_F(PlayerTest, CommandsPostedFromSeveralThreadsAtOnceArriveWhole)
{
    // Each thread posts loop ranges (its own number, then 0..5); the ranges of
    // one thread keep their order, so the last one applied is some thread's
    // last, with both halves from the same post.
    constexpr int threads = 4, perThread = 6;
    // Four threads with six posts each make 24 commands. They have to fit the queue, since a
    // dropped final post could leave a loop end other than 5.
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back(
            [this, t]
            {
                for (int i = 0; i < perThread; ++i)
                    player.setLoopRange(t, i);
            });
    for (auto& w : writers)
        w.join();

    BlockHook hook;
    player.setProcessor(&hook);
    runBlock(16);
    // Only the last applied range survives; it came from one thread's last post.
    EXPECT_EQ(now().ppqLoopEnd, perThread - 1.0);
    EXPECT_GE(now().ppqLoopStart, 0.0);
    EXPECT_LT(now().ppqLoopStart, (double)threads);
    EXPECT_EQ(now().ppqLoopStart, std::floor(now().ppqLoopStart));
    player.setProcessor(nullptr);
}

TEST_F(PlayerTest, TheDevicesTransportIsTakenBeforeQueuedCommands)
{
    struct Jack : DeviceTransport
    {
        bool isTransportAvailable() const override { return true; }
        double getTempo() const override { return 90.0; }
        double getPosition() const override { return 8.0; }
        bool isPlaying() const override { return false; }
    } jack;
    player.setDeviceTransport(&jack);

    // In the first block the device's 90 BPM, position 8 and stopped state are taken, then the
    // queued position replaces the 8 by 2. The second block has no command waiting, so the
    // device's position shows again.
    player.setPosition(2.0);
    runBlock(512);
    EXPECT_EQ(now().bpm, 90.0);
    EXPECT_EQ(now().ppqPosition, 2.0);
    EXPECT_FALSE(now().isPlaying);

    runBlock(512);
    EXPECT_EQ(now().ppqPosition, 8.0);
    player.setDeviceTransport(nullptr);
}

TEST(StandalonePlayer, StartAndStopReachOnlyAnExistingPlayer)
{
    Player::setStandalonePlayer(nullptr);
    startStandalonePlayer();
    stopStandalonePlayer();

    Player player;
    Player::setStandalonePlayer(&player);
    // Takes effect at once, unlike the start that follows, so isPlaying() can tell a queued start
    // from an applied one.
    player.setPlayingNow(false);
    startStandalonePlayer();
    EXPECT_FALSE(player.isPlaying()); // queued until the next device block
    // The pointer is shared by the whole program and would otherwise outlive this local player.
    Player::setStandalonePlayer(nullptr);
}

} // namespace
