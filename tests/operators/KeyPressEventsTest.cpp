#include "operators/KeyPressEvents.h"
#include "operators/KeyIdentity.h"
#include "support/HeapCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

const int keyA = keyIdentity::ofDescription("a");
const int keyB = keyIdentity::ofDescription("b");
const int shiftA = keyIdentity::ofDescription("shift + a");

} // namespace

TEST(KeyIdentity, TextsThatDescribeOneKeyShareAnIdentityAndModifiersMakeAnother)
{
    struct Case
    {
        const char* first;
        const char* second;
        bool same;
    };
    const std::vector<Case> cases{
        {"a", "A", true},
        {"ctrl + a", "CTRL+A", true},
        {"a", "shift + a", false},
        {"F9", "f9", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyIdentity::ofDescription(c.first) == keyIdentity::ofDescription(c.second), c.same)
            << c.first << " / " << c.second;

    EXPECT_EQ(keyIdentity::ofDescription(""), 0);
    EXPECT_EQ(keyIdentity::of(juce::KeyPress('a', juce::ModifierKeys::shiftModifier, 0)), shiftA);
    EXPECT_NE(keyA, 0);
}

TEST(KeyPressEvents, AWatchedPressIsSeenInTheTickAfterItAndOnlyThere)
{
    KeyPressEvents events;
    events.registerKey(keyA);

    EXPECT_TRUE(events.keyPressed(keyA));
    EXPECT_TRUE(events.keyPressed(keyA));
    EXPECT_FALSE(events.keyPressed(keyB)) << "nobody watches b";
    EXPECT_FALSE(events.keyPressed(shiftA)) << "shift + a is another key";
    EXPECT_FALSE(events.wasPressed(keyA)) << "not before the tick drains it";

    events.drain();
    EXPECT_TRUE(events.wasPressed(keyA));
    EXPECT_FALSE(events.wasPressed(keyB));
    EXPECT_FALSE(events.wasPressed(shiftA));

    events.drain();
    EXPECT_FALSE(events.wasPressed(keyA));
}

TEST(KeyPressEvents, PressesPostedWhileNoTickRunsAreAllTakenByTheNextDrain)
{
    KeyPressEvents events;
    events.registerKey(keyA);
    events.registerKey(keyB);

    for (int i = 0; i < 5; ++i)
    {
        events.keyPressed(keyA);
        events.keyPressed(keyB);
    }

    events.drain();
    EXPECT_TRUE(events.wasPressed(keyA));
    EXPECT_TRUE(events.wasPressed(keyB));
}

TEST(KeyPressEvents, EachUnregistrationRemovesOneWatcher)
{
    KeyPressEvents events;
    events.registerKey(keyA);
    events.registerKey(keyA);

    events.unregisterKey(keyA);
    EXPECT_TRUE(events.keyPressed(keyA)) << "the second operator on a still fires";

    events.unregisterKey(keyA);
    events.unregisterKey(keyA); // more than were registered: nothing
    EXPECT_FALSE(events.keyPressed(keyA));
}

TEST(KeyPressEvents, DrainsWithoutTouchingTheHeapOrLocksAndKeepsWhatDoesNotFitForTheNextTick)
{
    KeyPressEvents events;
    const int distinct = KeyPressEvents::capacityPerTick + 3;
    for (int id = 1; id <= distinct; ++id)
    {
        events.registerKey(id);
        events.keyPressed(id);
        events.keyPressed(id);
    }

    {
        HeapCounter counter;
        events.drain();
        EXPECT_TRUE(events.wasPressed(1));
        EXPECT_TRUE(events.wasPressed(KeyPressEvents::capacityPerTick));
        EXPECT_FALSE(events.wasPressed(KeyPressEvents::capacityPerTick + 1));
        if (HeapCounter::isAvailable())
        {
            EXPECT_EQ(counter.allocations(), 0);
            EXPECT_EQ(counter.locks(), 0);
        }
    }

    events.drain();
    for (int id = KeyPressEvents::capacityPerTick + 1; id <= distinct; ++id)
        EXPECT_TRUE(events.wasPressed(id)) << id;
    EXPECT_FALSE(events.wasPressed(1));

    events.drain();
    EXPECT_FALSE(events.wasPressed(distinct));
}
