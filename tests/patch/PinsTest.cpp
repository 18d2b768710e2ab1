/*
 * Checks how a pin list orders, finds, removes and announces its pins. The tests fill a Pins
 * object through addPin, some install a VectorPinSorter by address as its sort predicate, and the
 * resulting order is read back by index, mostly through keysOf. Without a predicate the keys
 * ascend; with one, the keys it names come first in its own order.
 */
#include "patch/pins/Pins.h"
#include "patch/pins/VectorPinSorter.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{

std::vector<int> keysOf(const Pins& pins)
{
    std::vector<int> keys;
    for (int i = 0; i < pins.size(); ++i)
        keys.push_back(pins.getKey(i));
    return keys;
}

} // namespace

TEST(PinsTest, WithoutAPredicatePinsSortByKeyAndEqualKeysKeepInsertionOrder)
{
    Pins pins;
    pins.addPin(2, "c", Pins::data, false);
    pins.addPin(0, "a", Pins::data, true);
    pins.addPin(1, "b", Pins::midi, false);
    pins.addPin(1, "b2", Pins::memory, false);

    EXPECT_EQ(keysOf(pins), (std::vector<int>{0, 1, 1, 2}));
    EXPECT_EQ(pins.getName(1), "b");
    EXPECT_EQ(pins.getName(2), "b2");
    EXPECT_EQ(pins.getType(2), Pins::memory);
    EXPECT_TRUE(pins.isTrigger(0));
}

TEST(PinsTest, AVectorSorterPutsItsKeysFirstInItsOrder)
{
    Pins pins;
    for (int key : {1, 3, 5, 7})
        pins.addPin(key, {}, Pins::data, false);

    VectorPinSorter sorter;
    sorter.setOrder({5, 3});
    pins.setSortPredicate(&sorter);

    const auto keys = keysOf(pins);
    EXPECT_EQ(keys[0], 5);
    EXPECT_EQ(keys[1], 3);
    // The order among keys the sorter does not name is left open, so 1 and 7 are compared as a set
    // and either may come first.
    EXPECT_EQ(std::set<int>(keys.begin() + 2, keys.end()), (std::set<int>{1, 7}));
    EXPECT_EQ(sorter.getOrder(), (std::vector<int>{5, 3}));
}

TEST(PinsTest, AfterInstallingAPredicateAKeyItPlacesFirstIsInsertedAtTheFront)
{
    Pins pins;
    for (int key : {1, 2, 3})
        pins.addPin(key, {}, Pins::data, false);

    VectorPinSorter sorter;
    sorter.setOrder({9, 2});
    pins.setSortPredicate(&sorter);
    // Key 9 is in the sorter's order before any pin has it. Once added, it goes ahead of 2, while
    // key 4, which the order does not name, ends up last.
    pins.addPin(9, "first", Pins::data, false);

    EXPECT_EQ(pins.getKey(0), 9);
    EXPECT_EQ(pins.getKey(1), 2);
    pins.addPin(4, "unordered", Pins::data, false);
    EXPECT_EQ(pins.getKey(pins.size() - 1), 4);
}

TEST(PinsTest, MissingKeysGiveInletMinusOneAndNoChange)
{
    Pins pins;
    pins.addPin(0, "call", Pins::data, true);
    EXPECT_EQ(pins.getPinName(5), "inlet");
    EXPECT_EQ(pins.getPinName(0), "call");
    EXPECT_EQ(pins.indexOf(5), -1);
    EXPECT_FALSE(pins.contains(5));

    pins.removePin(5);
    EXPECT_EQ(pins.size(), 1);
    pins.removePin(0);
    EXPECT_EQ(pins.size(), 0);
}

TEST(PinsTest, RemovingKeepsTheOrderOfTheOthersAndClearingKeepsThePredicate)
{
    Pins pins;
    for (int key : {1, 2, 3, 4})
        pins.addPin(key, {}, Pins::data, false);
    pins.removePin(2);
    EXPECT_EQ(keysOf(pins), (std::vector<int>{1, 3, 4}));

    VectorPinSorter sorter;
    sorter.setOrder({4});
    pins.setSortPredicate(&sorter);
    // Empties the list but leaves the predicate installed, so key 4 still comes out ahead of 1
    // although it is added after it.
    pins.clear();
    pins.addPin(1, {}, Pins::data, false);
    pins.addPin(4, {}, Pins::data, false);
    EXPECT_EQ(keysOf(pins), (std::vector<int>{4, 1}));
}

TEST(PinsTest, AnnouncingAChangeBroadcastsAndAddingDoesNot)
{
    Pins pins;
    struct Counter : Broadcaster::Listener
    {
        int calls = 0;
        void broadcasterChanged(Broadcaster&) override { ++calls; }
    } counter;
    pins.addListener(&counter);
    pins.addPin(0, {}, Pins::data, false);
    EXPECT_EQ(counter.calls, 0);
    pins.announceChange();
    EXPECT_EQ(counter.calls, 1);
    // The counter is declared after the pins and so destroyed before them; it has to leave the
    // listener list first.
    pins.removeListener(&counter);
}
