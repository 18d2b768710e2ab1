#include "PerformanceParameters.h"
#include "core/parameters/MidiControlMap.h"
#include "core/parameters/MidiModMatrixButler.h"
#include "core/document/ModifiedFlag.h"
#include "core/parameters/ParameterManagerImpl.h"
#include "core/parameters/ParameterMidiControl.h"
#include "foundation/notification/AsyncBroadcaster.h"
#include "foundation/parameters/ParameterChanger.h"

#include "support/HeapCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

class NullCore : public ParameterManagerImpl::Core
{
public:
    void parameterChanged(int, int, float) override {}
    juce::String getParameterTextForValue(int, float) const override { return {}; }
    juce::String getParameterTextForInteger(int, int) const override { return {}; }
};

/** Writes down every notification as a short text. */
class TraceListener : public MidiControlConfig::Listener
{
public:
    TraceListener(std::string nameToUse, std::vector<std::string>& traceToUse)
        : name(std::move(nameToUse)), trace(traceToUse)
    {
    }

    void learningStarted() override { note("started"); }
    void learningStopped() override { note("stopped"); }
    void selectionChanged(int index) override { note("selected " + std::to_string(index)); }
    void assignmentChanged(MidiControlId id, int index) override
    {
        note("assigned " + std::to_string(id.number) + " to " + std::to_string(index));
    }
    void assignmentRemoved(int index) override { note("removed " + std::to_string(index)); }

    std::function<void()> onCall;

private:
    void note(const std::string& what)
    {
        trace.push_back(name + ": " + what);
        if (onCall)
            onCall();
    }

    std::string name;
    std::vector<std::string>& trace;
};

/** The core's wiring of the MIDI control: manager, map with its apply call, butler. */
struct MidiControlTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    AsyncBroadcaster broadcaster{30};
    NullCore core;
    ModifiedFlag modified{nullptr};
    ParameterManagerImpl manager{broadcaster, core, modified};
    MidiControlMap map;
    MidiModMatrixButler butler{map};
    std::vector<std::string> trace;

    MidiControlTest()
    {
        setUpPerformanceParameters(manager);
        map.setApply([this](int index, int samplePosition, float value)
                     { manager.setValue(samplePosition, index, value); });
    }

    juce::StringArray names() const
    {
        juce::StringArray all;
        for (int i = 0; i < manager.getCount(); ++i)
            all.add(manager.getName(i));
        return all;
    }

    /** What block processing does with an incoming controller message. */
    void controller(int number, int value, int samplePosition = 0)
    {
        const auto id = MidiControlId::controller(number);
        butler.onController(id);
        map.dispatch(samplePosition, id, (float)value / 127.0f);
    }

    /** The butler's timer tick. */
    void tick() { butler.timerCallback(); }
};

TEST_F(MidiControlTest, aControllerSetsEveryParameterAssignedToIt)
{
    map.assign(MidiControlId::controller(7), 3);
    map.assign(MidiControlId::controller(7), 40);
    map.assign(MidiControlId::controller(8), 41);

    controller(7, 127);
    EXPECT_EQ(manager.getValue(3), 1.0f);
    EXPECT_EQ(manager.getValue(40), 1.0f);
    EXPECT_EQ(manager.getValue(41), 0.0f);

    controller(7, 0);
    EXPECT_EQ(manager.getValue(3), 0.0f);
    EXPECT_EQ(manager.getValue(40), 0.0f);

    controller(8, 64);
    EXPECT_FLOAT_EQ(manager.getValue(41), 64.0f / 127.0f);
}

TEST_F(MidiControlTest, dispatchCallsApplyInAscendingParameterOrderAtTheSamplePosition)
{
    std::vector<std::pair<int, int>> calls;
    map.setApply([&calls](int index, int samplePosition, float)
                 { calls.emplace_back(index, samplePosition); });
    for (int index : {9, 2, 5})
        map.assign(MidiControlId::controller(1), index);

    map.dispatch(77, MidiControlId::controller(1), 0.5f);

    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{2, 77}, {5, 77}, {9, 77}}));
}

TEST_F(MidiControlTest, aParameterHasAtMostOneControllerAndNegativeIndicesAreIgnored)
{
    map.assign(MidiControlId::controller(7), 3);
    map.assign(MidiControlId::controller(9), 3);
    map.assign(MidiControlId::controller(9), -1);

    EXPECT_EQ(map.get(3), MidiControlId::controller(9));
    EXPECT_EQ(map.getAssignments().size(), 1u);
    EXPECT_EQ(map.get(4), MidiControlId::none());
    EXPECT_FALSE(map.has(4));

    controller(7, 127);
    EXPECT_EQ(manager.getValue(3), 0.0f);
}

TEST_F(MidiControlTest, learningAssignsTheLastControllerMovedToTheSelectedParameter)
{
    TraceListener listener("L", trace);
    butler.addListener(&listener);

    butler.setLearning(true);
    butler.select(12);
    controller(20, 10);
    controller(21, 10);
    tick();

    EXPECT_EQ(map.get(12), MidiControlId::controller(21));
    EXPECT_EQ(butler.getAssignment(12), MidiControlId::controller(21));
    EXPECT_TRUE(butler.isLearning()) << "learning stays on";
    EXPECT_EQ(trace, (std::vector<std::string>{"L: started", "L: selected 12", "L: assigned 21 to 12"}));

    trace.clear();
    tick();
    EXPECT_TRUE(trace.empty()) << "nothing new arrived";

    butler.setLearning(true);
    butler.setLearning(false);
    EXPECT_EQ(trace, (std::vector<std::string>{"L: stopped"}));
    butler.removeListener(&listener);
}

TEST_F(MidiControlTest, controllersWhileLearningIsOffChangeOnlyParameters)
{
    map.assign(MidiControlId::controller(5), 1);
    butler.select(2);

    controller(5, 127);
    controller(6, 127);
    tick();

    EXPECT_EQ(manager.getValue(1), 1.0f);
    EXPECT_FALSE(map.has(2));
    EXPECT_EQ(map.get(1), MidiControlId::controller(5));
}

TEST_F(MidiControlTest, selectingWhileLearningClearsTheParametersControllerEveryTime)
{
    TraceListener listener("L", trace);
    map.assign(MidiControlId::controller(7), 4);
    butler.addListener(&listener);
    butler.setLearning(true);

    butler.select(4);
    EXPECT_FALSE(map.has(4));

    map.assign(MidiControlId::controller(8), 4);
    butler.select(4);
    EXPECT_FALSE(map.has(4)) << "the same selection again clears again";

    EXPECT_EQ(trace,
              (std::vector<std::string>{"L: started", "L: selected 4", "L: removed 4", "L: removed 4"}));
    butler.removeListener(&listener);
}

TEST_F(MidiControlTest, removingAListenerDuringANotificationSkipsAndRepeatsNoOther)
{
    TraceListener a("A", trace), b("B", trace), c("C", trace), d("D", trace);
    for (auto* l : {&a, &b, &c, &d})
        butler.addListener(l);

    b.onCall = [&]
    {
        butler.removeListener(&b);
        butler.removeListener(&c);
        butler.addListener(&c);
    };
    butler.setLearning(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"A: started", "B: started", "D: started"}));

    trace.clear();
    butler.setLearning(false);
    EXPECT_EQ(trace, (std::vector<std::string>{"A: stopped", "D: stopped", "C: stopped"}));

    for (auto* l : {&a, &c, &d})
        butler.removeListener(l);
}

TEST_F(MidiControlTest, assignmentsAreReadFromTheSettingsUnderTheParameterNameAndCC)
{
    juce::PropertySet settings;
    settings.setValue("Param003_CC", "12");
    settings.setValue("Param004_CC", "1a");
    settings.setValue("Param005_CC", "");
    settings.setValue("Param006_CC", "+33");
    settings.setValue("Param999_CC", "14");
    settings.setValue("Param007", "15");

    // What the core does when it finishes its set-up.
    map.replaceAll(MidiControlMap::loadAssignments(&settings, names()));

    EXPECT_EQ(map.getAssignments().size(), 2u);
    EXPECT_EQ(map.get(3), MidiControlId::controller(12));
    EXPECT_FALSE(map.has(4)) << "a letter makes the value unusable";
    EXPECT_FALSE(map.has(5));
    EXPECT_EQ(map.get(6), MidiControlId::controller(33));

    controller(12, 127);
    EXPECT_EQ(manager.getValue(3), 1.0f);
    EXPECT_TRUE(MidiControlMap::loadAssignments(nullptr, names()).empty());
}

TEST_F(MidiControlTest, savingWritesEveryControllerAndRemovesTheKeysOfClearedOnes)
{
    juce::PropertySet settings;
    settings.setValue("Param001_CC", "5");
    settings.setValue("Param002_CC", "6");
    map.replaceAll(MidiControlMap::loadAssignments(&settings, names()));
    map.assign(MidiControlId::controller(9), 200);
    map.assign(MidiControlId::none(), 3);

    butler.setLearning(true);
    butler.select(2);
    map.saveAssignments(names(), &settings);

    EXPECT_EQ(settings.getValue("Param001_CC"), "5");
    EXPECT_FALSE(settings.containsKey("Param002_CC")) << "cleared by learning";
    EXPECT_FALSE(settings.containsKey("Param003_CC"));
    EXPECT_EQ(settings.getValue("Param200_CC"), "9");

    juce::PropertySet untouched;
    map.saveAssignments({}, &untouched);
    EXPECT_TRUE(untouched.getAllProperties().getAllKeys().isEmpty());
}

TEST_F(MidiControlTest, editsMadeWhileTheAudioThreadDispatchesReachIt)
{
    std::atomic<bool> done{false};
    std::atomic<int> calls{0};
    map.setApply([&calls](int, int, float) { calls.fetch_add(1, std::memory_order_relaxed); });

    std::thread audio(
        [&]
        {
            while (!done.load())
                map.dispatch(0, MidiControlId::controller(1), 1.0f);
        });

    for (int n = 0; n < 2000; ++n)
        map.assign(MidiControlId::controller(n % 2), n % 16);

    done.store(true);
    audio.join();

    map.dispatch(0, MidiControlId::controller(1), 1.0f);
    EXPECT_GT(calls.load(), 0);
    EXPECT_EQ(map.getAssignments().size(), 16u);
}

TEST_F(MidiControlTest, handlingControllersOnTheAudioThreadNeitherAllocatesNorLocks)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    for (int i = 0; i < 64; ++i)
        map.assign(MidiControlId::controller(i % 8), i);
    butler.setLearning(true);
    butler.select(100);

    HeapCounter counter;
    for (int n = 0; n < 256; ++n)
        controller(n % 10, n % 128, n);

    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(counter.locks(), 0);
}

/** The core's changer: a change at a sample position is the manager's setValue there. */
class ManagerChanger : public ParameterChanger
{
public:
    explicit ManagerChanger(ParameterManager& m) : manager(m) {}
    void setParameterNotifyingHost(int index, float value) override { manager.setValue(0, index, value); }
    void beginParameterChangeGesture(int) override {}
    void endParameterChangeGesture(int) override {}
    void changeParameter(int index, int samplePosition, float value) override
    {
        manager.setValue(samplePosition, index, value);
    }

private:
    ParameterManager& manager;
};

TEST_F(MidiControlTest, theCoresMidiControlLoadsLearnsDrivesAndSavesThroughItsChanger)
{
    ManagerChanger changer(manager);
    ParameterMidiControl control(changer);
    juce::PropertySet settings;
    settings.setValue("Param010_CC", "7");

    control.load(&settings, manager);
    control.handleController(5, 7, 127);
    EXPECT_EQ(manager.getValue(10), 1.0f);

    control.getConfig().setLearning(true);
    control.getConfig().select(11);
    control.handleController(9, 74, 0);
    control.getButler().timerCallback();
    EXPECT_EQ(control.getConfig().getAssignment(11), MidiControlId::controller(74));

    control.save(&settings, manager);
    EXPECT_EQ(settings.getValue("Param010_CC"), "7");
    EXPECT_EQ(settings.getValue("Param011_CC"), "74");
    EXPECT_EQ(ParameterMidiControl::namesOf(manager)[255], "Param255");

    if (HeapCounter::isAvailable())
    {
        HeapCounter counter;
        for (int n = 0; n < 128; ++n)
            control.handleController(n, n % 80, n);
        EXPECT_EQ(counter.allocations(), 0);
        EXPECT_EQ(counter.locks(), 0);
    }
}

} // namespace
