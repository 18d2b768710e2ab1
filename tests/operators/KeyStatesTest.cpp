/*
 * Checks the record of watched keys that are held down. The fixture's press and release first
 * change a pretend keyboard and then tell the states, which ask that keyboard through a test
 * function and publish the held set that isDown reads. Keys are registered once per watcher, and a
 * press counts as used only while its key is watched.
 */
#include "operators/KeyStates.h"
#include "operators/KeyIdentity.h"
#include "support/HeapCounter.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

/** Stands in for the window system: the keys physically down. */
struct Keyboard
{
    std::multiset<int> down;

    KeyStates::KeyDownTest test()
    {
        // The returned function keeps a pointer to this object, so the keyboard has to stay in
        // place and outlive the states; the fixture declares it first.
        return [this](const juce::KeyPress& key) { return down.count(keyIdentity::of(key)) > 0; };
    }
};

const juce::KeyPress a('a', 0, 0);
const juce::KeyPress shiftedA('a', juce::ModifierKeys::shiftModifier, 0);
const juce::KeyPress b('b', 0, 0);

} // namespace

class KeyStatesTest : public ::testing::Test
{
protected:
    void press(const juce::KeyPress& key, bool expectedUsed = true)
    {
        keyboard.down.insert(keyIdentity::of(key));
        EXPECT_EQ(states.keyPressed(key), expectedUsed);
    }

    void release(const juce::KeyPress& key)
    {
        // Drops every copy that repeated presses have added, so one release is enough.
        keyboard.down.erase(keyIdentity::of(key));
        states.keyStateChanged();
    }

    Keyboard keyboard;
    KeyStates states{keyboard.test()};
};

TEST_F(KeyStatesTest, AWatchedKeyIsDownFromItsPressToItsRelease)
{
    states.registerKey(keyIdentity::of(a));
    EXPECT_FALSE(states.isDown(keyIdentity::of(a))) << "nothing published yet";

    press(a);
    EXPECT_TRUE(states.isDown(keyIdentity::of(a)));

    release(a);
    EXPECT_FALSE(states.isDown(keyIdentity::of(a)));
}

TEST_F(KeyStatesTest, OnlyWatchedKeysAreHeldAndModifiersMakeAnotherKey)
{
    states.registerKey(keyIdentity::of(a));

    press(b, false);
    press(shiftedA, false);
    EXPECT_FALSE(states.isDown(keyIdentity::of(b)));
    EXPECT_FALSE(states.isDown(keyIdentity::of(a)));
    EXPECT_FALSE(states.isDown(keyIdentity::of(shiftedA)));
}

TEST_F(KeyStatesTest, ARepeatingKeyStaysDownUntilOneReleaseDropsEveryCopy)
{
    states.registerKey(keyIdentity::of(a));
    states.registerKey(keyIdentity::of(b));

    press(a);
    press(b);
    press(a);
    press(a);
    states.keyStateChanged(); // another key's state changed; a is still down
    EXPECT_TRUE(states.isDown(keyIdentity::of(a)));

    release(a);
    EXPECT_FALSE(states.isDown(keyIdentity::of(a)));
    EXPECT_TRUE(states.isDown(keyIdentity::of(b)));
}

TEST_F(KeyStatesTest, AKeyHeldBeforeItIsWatchedCountsOnlyFromItsNextPress)
{
    // Registering does not look for keys already down: a stays up for the states until it is
    // pressed again.
    press(a, false);
    states.registerKey(keyIdentity::of(a));
    EXPECT_FALSE(states.isDown(keyIdentity::of(a)));

    press(a);
    EXPECT_TRUE(states.isDown(keyIdentity::of(a)));
}

TEST_F(KeyStatesTest, OneOfTwoWatchersOfAKeyLeavingKeepsTheOtherWatching)
{
    states.registerKey(keyIdentity::of(a));
    states.registerKey(keyIdentity::of(a));
    // Two registrations less one leave one watcher, so the press below is still used.
    states.unregisterKey(keyIdentity::of(a));

    press(a);
    EXPECT_TRUE(states.isDown(keyIdentity::of(a)));
    release(a);

    // With the last watcher gone, the same press is neither used nor held.
    states.unregisterKey(keyIdentity::of(a));
    press(a, false);
    EXPECT_FALSE(states.isDown(keyIdentity::of(a)));
}

TEST_F(KeyStatesTest, TheAudioSideReadsTheNewestHeldSetWithoutTouchingTheHeapOrLocks)
{
    states.registerKey(keyIdentity::of(a));
    states.registerKey(keyIdentity::of(b));
    press(a);
    press(b);
    release(a); // three sets published since the audio side last looked

    const auto idA = keyIdentity::of(a), idB = keyIdentity::of(b); // describing a key looks up translations

    HeapCounter counter;
    // Both answers are kept in locals, so that only the two reads come before the counts are
    // taken.
    const bool aDown = states.isDown(idA);
    const bool bDown = states.isDown(idB);
    if (HeapCounter::isAvailable())
    {
        EXPECT_EQ(counter.allocations(), 0);
        EXPECT_EQ(counter.locks(), 0);
    }
    EXPECT_FALSE(aDown);
    EXPECT_TRUE(bDown);
}
