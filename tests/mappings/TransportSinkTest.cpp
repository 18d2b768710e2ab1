/*
 * Drives a real player through the transport sink and checks its playing flag and position.
 * Actions queue commands that the player applies in its next device block, so perform runs an
 * empty block after the action before a test looks at the result. The fixture also sets the
 * program-wide wrapper type and standalone player that the sink depends on, and resets them
 * afterwards.
 */
#include "core/transport/Player.h"
#include "core/WrapperType.h"
#include "mappings/base/ActionResponse.h"
#include "mappings/sinks/TransportSinkProvider.h"
#include "patch/dataflow/CallState.h"

#include "MappingsTestSupport.h"

#include <gtest/gtest.h>

namespace
{

class TransportSinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The wrapper type is shared by the whole program, so the old value is kept for TearDown;
        // otherwise later tests would run under 7.
        previousWrapper = getProgramWrapperType();
        setProgramWrapperType(7);
        Player::setStandalonePlayer(&player);
    }

    void TearDown() override
    {
        // Runs before the player member is destroyed, so that the shared pointer is not left
        // referring to a dead player.
        Player::setStandalonePlayer(nullptr);
        setProgramWrapperType(previousWrapper);
    }

    /** Lets the player apply its queued commands, as its next device block does. */
    void runDeviceBlock()
    {
        float left[1] = {}, right[1] = {};
        float* outputs[] = {left, right};
        // The block has 0 samples: queued commands are applied but no time passes, so a playing
        // transport stays at exactly 8.0.
        player.audioDeviceIOCallbackWithContext(nullptr, 0, outputs, 2, 0, {});
    }

    controller::ActionResponse& actionsOf(controller::Sink& sink)
    {
        // A sink without action support makes this reference cast throw std::bad_cast, which fails
        // the test.
        return dynamic_cast<controller::ActionResponse&>(sink);
    }

    void perform(int action)
    {
        actionsOf(*sink).performAction(action, state);
        runDeviceBlock();
    }

    // Declared first so that JUCE is running before the player is built and until after it is
    // destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    Player player;
    int previousWrapper = 0;
    controller::TransportSinkProvider provider;
    std::unique_ptr<controller::Sink> sink = provider.createSink(controller::makeTransportTag());
    dataflow::CallState state{dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                              false, 0, 0};
};

TEST_F(TransportSinkTest, ProviderAndTagNameTheTransport)
{
    EXPECT_EQ(provider.getName(), "Transport");
    EXPECT_EQ(provider.getOwnerId(), "transport");

    auto tag = controller::makeTransportTag();
    EXPECT_EQ(tag.size(), 2);
    EXPECT_EQ(tag.getString("OwnerId"), "transport");
    EXPECT_EQ(tag.getString("Type"), "transport");
}

TEST_F(TransportSinkTest, ProviderMakesASinkWhateverTheTag)
{
    controller::Tag ownerOnly;
    ownerOnly.setString("OwnerId", "transport");
    EXPECT_NE(provider.createSink(ownerOnly), nullptr);
    EXPECT_NE(provider.createSink({}), nullptr);
}

TEST_F(TransportSinkTest, SinkIsAnActionTargetNamedValueWithTheSevenTransportActions)
{
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink->getName(), "value");

    EXPECT_EQ(mappingstest::supportedResponses(*sink), "action");

    const auto& actions = actionsOf(*sink).getActions();
    const juce::StringArray expected{"Nothing",      "Play",   "Play From Beginning", "Stop",
                                     "Play or Stop", "Rewind", "Stop and Rewind"};
    ASSERT_EQ(actions.getNumActions(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actions.getName(i), expected[i]);

    // A new mapping plays or stops on press and does nothing on release.
    EXPECT_EQ(actions.getDefault(0), 4);
    EXPECT_EQ(actions.getDefault(1), 0);
    EXPECT_EQ(actions.getDefault(2), 1);
}

TEST_F(TransportSinkTest, EachActionDrivesTheStandalonePlayer)
{
    struct Case
    {
        int action;
        bool playingBefore;
        bool playingAfter;
        bool rewound;
    };
    // Action 4 depends on the state before it, so it appears once for each state. Rewind (5) moves
    // to 0 and keeps playing, while 6 also stops. 7 and -1 lie just outside the list of seven and
    // must change nothing.
    const Case cases[] = {
        {0, false, false, false}, {0, true, true, false},  {1, false, true, false}, {2, false, true, true},
        {3, true, false, false},  {4, false, true, false}, {4, true, false, false}, {5, true, true, true},
        {6, true, false, true},   {7, true, true, false},  {-1, true, true, false},
    };

    for (const auto& c : cases)
    {
        player.setPlaying(c.playingBefore);
        player.setPosition(8.0);
        // Applies the starting state first, so that the action meets it and not commands still
        // waiting.
        runDeviceBlock();

        perform(c.action);

        EXPECT_EQ(player.isPlaying(), c.playingAfter) << "action " << c.action;
        EXPECT_EQ(player.getTransport().ppqPosition, c.rewound ? 0.0 : 8.0) << "action " << c.action;
    }
}

TEST_F(TransportSinkTest, PlayOrStopReadsThePlayersFlagAtTheMomentOfTheAction)
{
    player.setPlaying(false);
    runDeviceBlock();

    // Two presses before the player's next block both see it stopped: both ask for play.
    actionsOf(*sink).performAction(4, state);
    actionsOf(*sink).performAction(4, state);
    runDeviceBlock();
    EXPECT_TRUE(player.isPlaying());

    // The block has now set the flag to playing, so the same action asks for stop.
    perform(4);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(TransportSinkTest, InsideAPluginHostEveryActionDoesNothing)
{
    setProgramWrapperType(1);
    player.setPlaying(false);
    player.setPosition(8.0);
    runDeviceBlock();

    for (int action = 0; action <= 6; ++action)
        perform(action);

    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.getTransport().ppqPosition, 8.0);
}

TEST_F(TransportSinkTest, WithoutAStandalonePlayerActionsAreIgnored)
{
    Player::setStandalonePlayer(nullptr);
    for (int action = 0; action <= 6; ++action)
        actionsOf(*sink).performAction(action, state);
    // There is no state to compare: the test passes if none of the calls crashes or throws.
    SUCCEED();
}

} // namespace
