/*
 * Checks how key texts become identities and how presses travel from the editor to a patch tick.
 * keyPressed posts a press and tells whether the key is watched; drain takes the posted presses
 * for one tick; wasPressed then answers for that tick until the next drain. Keys are registered
 * once per watcher, and one drain takes a limited number of distinct keys, leaving the rest for
 * the following one.
 */
#include "operators/KeyPressEvents.h"
#include "operators/KeyIdentity.h"
#include "support/HeapCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Looked up when a test runs: JUCE's key codes are not yet initialised during static start-up.
int idOfA()
{
    return keyIdentity::ofDescription("a");
}

int idOfB()
{
    return keyIdentity::ofDescription("b");
}

int idOfShiftA()
{
    return keyIdentity::ofDescription("shift + a");
}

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
    EXPECT_EQ(keyIdentity::of(juce::KeyPress('a', juce::ModifierKeys::shiftModifier, 0)), idOfShiftA());
    // A real key must differ from 0, the identity of an empty text.
    EXPECT_NE(idOfA(), 0);
}

TEST(KeyPressEvents, AWatchedPressIsSeenInTheTickAfterItAndOnlyThere)
{
    KeyPressEvents events;
    events.registerKey(idOfA());

    EXPECT_TRUE(events.keyPressed(idOfA()));
    EXPECT_TRUE(events.keyPressed(idOfA()));
    EXPECT_FALSE(events.keyPressed(idOfB())) << "nobody watches b";
    EXPECT_FALSE(events.keyPressed(idOfShiftA())) << "shift + a is another key";
    EXPECT_FALSE(events.wasPressed(idOfA())) << "not before the tick drains it";

    events.drain();
    EXPECT_TRUE(events.wasPressed(idOfA()));
    EXPECT_FALSE(events.wasPressed(idOfB()));
    EXPECT_FALSE(events.wasPressed(idOfShiftA()));

    // A drain with nothing posted still replaces the previous tick's presses, so a no longer
    // counts as pressed.
    events.drain();
    EXPECT_FALSE(events.wasPressed(idOfA()));
}

TEST(KeyPressEvents, PressesPostedWhileNoTickRunsAreAllTakenByTheNextDrain)
{
    KeyPressEvents events;
    events.registerKey(idOfA());
    events.registerKey(idOfB());

    // Ten posts for two keys, with no drain in between.
    for (int i = 0; i < 5; ++i)
    {
        events.keyPressed(idOfA());
        events.keyPressed(idOfB());
    }

    events.drain();
    EXPECT_TRUE(events.wasPressed(idOfA()));
    EXPECT_TRUE(events.wasPressed(idOfB()));
}

TEST(KeyPressEvents, EachUnregistrationRemovesOneWatcher)
{
    KeyPressEvents events;
    events.registerKey(idOfA());
    events.registerKey(idOfA());

    events.unregisterKey(idOfA());
    EXPECT_TRUE(events.keyPressed(idOfA())) << "the second operator on a still fires";

    events.unregisterKey(idOfA());
    events.unregisterKey(idOfA()); // more than were registered: nothing
    EXPECT_FALSE(events.keyPressed(idOfA()));
}

TEST(KeyPressEvents, DrainsWithoutTouchingTheHeapOrLocksAndKeepsWhatDoesNotFitForTheNextTick)
{
    KeyPressEvents events;
    // Three more keys than one drain can take. The identities are plain numbers from 1 up, as 0
    // stands for no key.
    const int distinct = KeyPressEvents::capacityPerTick + 3;
    for (int id = 1; id <= distinct; ++id)
    {
        events.registerKey(id);
        events.keyPressed(id);
        // The repeated post must not use up room: keys 1 to capacityPerTick all have to fit into
        // the first drain.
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

    // The second drain brings the three keys left over, while key 1 from the first one is gone.
    events.drain();
    for (int id = KeyPressEvents::capacityPerTick + 1; id <= distinct; ++id)
        EXPECT_TRUE(events.wasPressed(id)) << id;
    EXPECT_FALSE(events.wasPressed(1));

    // A key that had to wait is delivered once only.
    events.drain();
    EXPECT_FALSE(events.wasPressed(distinct));
}
