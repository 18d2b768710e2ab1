/*
 * Checks ListenerList when listeners are added, removed, cleared or notified again, or throw, in
 * the middle of a pass. Each hard case sets up a Rig with A, B and C, lets one actor run a step
 * during the first pass, and compares the calls of that pass and of an undisturbed second one. The
 * table repeats similar steps under the three ListenerAdditions policies, which differ in what an
 * addition means for the running pass. Two further tests cover duplicate registrations and tags.
 */
#include "foundation/notification/ListenerList.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

struct Probe
{
    char name;
};

// Each call appends the listener's letter.
using CallOrder = std::string;

// Listeners A, B and C registered in this order; the actor runs the scenario's step
// the first time it is called.
struct Rig
{
    explicit Rig(ListenerAdditions additions) : list(additions)
    {
        for (auto* probe : {&a, &b, &c})
            list.add(probe);
    }

    void notify()
    {
        list.call(
            [this](Probe& probe)
            {
                trace += probe.name;

                // step is emptied before it runs, so nested and later passes do not repeat it, and
                // the running step may store a new one for another actor.
                if (probe.name == actor && step)
                    std::exchange(step, nullptr)(*this);
            });
    }

    ListenerList<Probe> list;
    Probe a{'A'}, b{'B'}, c{'C'}, d{'D'};
    char actor = 0;
    std::function<void(Rig&)> step;
    CallOrder trace;
};

struct HardCase
{
    const char* name;
    ListenerAdditions additions;
    char actor;
    std::function<void(Rig&)> step;
    bool throws;
    // firstPass includes the calls of nested passes and, in a throwing case, those made before the
    // exception. nextPass shows the list that was left behind.
    CallOrder firstPass, nextPass;
};

// The policies decide about listeners added during a pass: they wait for the next one, are called
// at the end of this one, or wait unless they were removed in this pass and keep their old turn.
constexpr auto waits = ListenerAdditions::waitForNextPass;
constexpr auto joins = ListenerAdditions::joinRunningPass;
constexpr auto returns = ListenerAdditions::returnToOldTurn;

[[noreturn]] void fail()
{
    throw std::runtime_error("listener failed");
}

const HardCase hardCases[] = {
    {"RemovingItself", waits, 'A', [](Rig& r) { r.list.remove(&r.a); }, false, "ABC", "BC"},
    {"RemovingALaterOne", waits, 'A', [](Rig& r) { r.list.remove(&r.c); }, false, "AB", "AB"},
    {"RemovingAnEarlierOne", waits, 'B', [](Rig& r) { r.list.remove(&r.a); }, false, "ABC", "BC"},
    {"RemovingEveryOneByOne", waits, 'B',
     [](Rig& r)
     {
         for (auto* probe : {&r.a, &r.b, &r.c})
             r.list.remove(probe);
     },
     false, "AB", ""},
    {"Clearing", waits, 'B', [](Rig& r) { r.list.clear(); }, false, "AB", ""},
    {"AddingWaitsForTheNextPass", waits, 'A', [](Rig& r) { r.list.add(&r.d); }, false, "ABC", "ABCD"},
    {"AddingJoinsTheRunningPass", joins, 'A', [](Rig& r) { r.list.add(&r.d); }, false, "ABCD", "ABCD"},
    {"RemovingAndAddingAgainMovesToTheEndUncalled", waits, 'A',
     [](Rig& r)
     {
         r.list.remove(&r.b);
         r.list.add(&r.b);
     },
     false, "AC", "ACB"},
    {"RemovingAndAddingAgainJoinsAtTheEnd", joins, 'A',
     [](Rig& r)
     {
         r.list.remove(&r.b);
         r.list.add(&r.b);
     },
     false, "ACB", "ACB"},
    {"RemovingAndAddingAgainKeepsTheOldTurn", returns, 'A',
     [](Rig& r)
     {
         // B keeps its turn in this pass but its new registration stands last, so ABC is followed
         // by ACB.
         r.list.remove(&r.b);
         r.list.add(&r.b);
     },
     false, "ABC", "ACB"},
    {"RemovingAddingAndRemovingAgainLeavesNoTurn", returns, 'A',
     [](Rig& r)
     {
         r.list.remove(&r.b);
         r.list.add(&r.b);
         // The second removal also takes away the turn that coming back had restored.
         r.list.remove(&r.b);
     },
     false, "AC", "AC"},
    {"ReturningStillLeavesANewListenerToTheNextPass", returns, 'A', [](Rig& r) { r.list.add(&r.d); }, false,
     "ABC", "ABCD"},
    {"ReturningBeforeANestedPassIsCalledOnceByEachPass", returns, 'A',
     [](Rig& r)
     {
         r.list.remove(&r.c);
         r.list.add(&r.c);
         // The outer A is followed by the whole nested pass A, B, C and then by the outer B, C. C
         // came back before the nested pass began, and each pass must still call it just once.
         r.notify();
     },
     false, "AABCBC", "ABC"},
    {"NotifyingAgainRunsANestedPassFirst", waits, 'A', [](Rig& r) { r.notify(); }, false, "AABCBC", "ABC"},
    {"RemovingInANestedPassHoldsForTheOuterOne", waits, 'A',
     [](Rig& r)
     {
         // Hands the step to B, which runs it in the nested pass. C is gone before either pass
         // reaches it, so the trace is A, A, B and the outer B.
         r.actor = 'B';
         r.step = [](Rig& inner) { inner.list.remove(&inner.c); };
         r.notify();
     },
     false, "AABB", "AB"},
    {"ThrowingAfterRemovingItself", waits, 'A',
     [](Rig& r)
     {
         r.list.remove(&r.a);
         fail();
     },
     true, "A", "BC"},
    {"ThrowingInANestedPassUnwindsBothPasses", waits, 'A',
     [](Rig& r)
     {
         // The exception leaves the nested pass and then the outer one, so the outer B is not
         // called. Both must end properly for the next pass to run as AB.
         r.actor = 'B';
         r.step = [](Rig& inner)
         {
             inner.list.remove(&inner.c);
             fail();
         };
         r.notify();
     },
     true, "AAB", "AB"},
};

struct ListenerListHardCases : ::testing::TestWithParam<HardCase>
{
};

} // namespace

TEST_P(ListenerListHardCases, CallsEachListenerStillRegisteredAtItsTurnAndTheNextPassSeesTheChange)
{
    const auto& hard = GetParam();
    Rig rig(hard.additions);
    rig.actor = hard.actor;
    rig.step = hard.step;

    if (hard.throws)
        EXPECT_THROW(rig.notify(), std::runtime_error);
    else
        rig.notify();

    EXPECT_EQ(rig.trace, hard.firstPass);

    // The step has been used up, so this pass changes nothing and shows the list as it stands.
    rig.trace.clear();
    rig.notify();
    EXPECT_EQ(rig.trace, hard.nextPass);
}

INSTANTIATE_TEST_SUITE_P(ListenerList, ListenerListHardCases, ::testing::ValuesIn(hardCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ListenerList, AListenerAddedTwiceIsCalledTwiceAndRemoveFirstDropsOnlyItsEarliestRegistration)
{
    Probe a{'A'}, b{'B'};
    ListenerList<Probe> list;
    list.add(&a);
    list.add(&b);
    list.add(&a);
    CallOrder trace;
    bool removeDuringThePass = true;

    auto notify = [&]
    {
        trace.clear();
        list.call(
            [&](Probe& probe)
            {
                trace += probe.name;

                // True only for the very first call, which is A's. Its earliest registration has
                // had its turn by then, so the pass still gives ABA and the next one BA.
                if (std::exchange(removeDuringThePass, false))
                    list.removeFirst(&a);
            });
        return trace;
    };

    EXPECT_EQ(notify(), "ABA");
    EXPECT_EQ(notify(), "BA");

    list.add(&a);
    // remove drops every registration, unlike removeFirst: the list is B, A, A here and only B
    // remains.
    list.remove(&a);
    EXPECT_EQ(notify(), "B");
}

TEST(ListenerList, EachRegistrationHandsItsOwnTagToTheCall)
{
    Probe a{'A'}, b{'B'};
    ListenerList<Probe, int> list;
    list.add(&a, 1);
    list.add(&b, 2);
    // The same listener under another tag is a separate registration, so A is called with 1 and
    // again with 3.
    list.add(&a, 3);
    std::vector<std::pair<char, int>> calls;

    list.call([&](Probe& probe, int tag) { calls.emplace_back(probe.name, tag); });

    EXPECT_EQ(calls, (std::vector<std::pair<char, int>>{{'A', 1}, {'B', 2}, {'A', 3}}));
}
