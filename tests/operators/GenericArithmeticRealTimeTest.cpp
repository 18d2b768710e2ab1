/*
 * Feeds pairs of numbers and arrays to five arithmetic operators and checks that working out the
 * results allocates nothing from the heap and takes no lock. The operands are built and pinned
 * once, then every operator gets each pair at inlets 0 and 1 and is triggered through inlet 2.
 * Only those triggers fall between the counter's start and its readings.
 */
#include "FlowRig.h"

#include "support/HeapCounter.h"
#include "values/heap/ObjectFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr int addType = 21, subtractType = 23, multiplyType = 24, minimumType = 26, maximumType = 27;

/** An array literal of `count` integers from `first` on. */
std::string integers(int count, int first)
{
    // integers(3, 1) gives "[1, 2, 3]"; a count of 0 gives "[]".
    std::string text = "[";
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? ", " : "") + std::to_string(first + i);
    return text + "]";
}

} // namespace

TEST(GenericArithmeticRealTime, ArithmeticOnNumbersAndArraysAllocatesNothingFromTheHeapAndTakesNoLock)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    optest::FlowRig rig;
    // Integers, floats, a mix, arrays of one length, an array with a scalar, arrays of two lengths.
    const std::vector<std::pair<std::string, std::string>> operandPairs = {
        {"1000", "2000"},
        {"2.5", "0.5"},
        {"3", "0.5"},
        {integers(200, 100), integers(200, -50)},
        {integers(200, 100), "7"},
        {integers(200, 100), integers(3, 1)},
        {"[1.5, 2.5]", integers(5, 1)},
    };
    const auto* signal = rig.value("!");

    // Pinned: the collections between rounds keep them.
    std::vector<std::vector<const vm::Object*>> operands;
    for (const auto& [a, b] : operandPairs)
    {
        operands.push_back({rig.value(a), rig.value(b)});
        for (const auto* value : operands.back())
            rig.engine.factory.pin(value);
    }

    for (const int type : {addType, subtractType, multiplyType, minimumType, maximumType})
    {
        SCOPED_TRACE(type);
        auto& op = rig.makeBare(type);
        for (const auto& pair : operands)
        {
            op.receive(0, pair[0], rig.state);
            op.receive(1, pair[1], rig.state);

            // Made after both operands are in place, so storing them is not counted; twenty rounds
            // also show a cost that appears only on a later trigger.
            HeapCounter heap;
            for (int round = 0; round < 20; ++round)
                EXPECT_TRUE(op.receive(2, signal, rig.state));
            EXPECT_EQ(heap.allocations(), 0);
            EXPECT_EQ(heap.locks(), 0);
            // Collected after both counts are read, so the collector's own work stays out of them.
            rig.engine.heap.collect();
        }
    }

    for (const auto& pair : operands)
        for (const auto* value : pair)
            rig.engine.factory.unpin(value);
}
