#include "PerformanceParameters.h"
#include "core/document/ModifiedFlag.h"
#include "core/parameters/ParameterChangeForwarder.h"
#include "core/parameters/ParameterManagerImpl.h"
#include "core/parameters/ParameterMonitor.h"
#include "core/parameters/ParameterTextProviders.h"
#include "foundation/notification/AsyncCallback.h"

#include "support/HeapCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

/** Counts how often the change flag was raised and delivered. */
class CountingBroadcaster : public AsyncCallback
{
public:
    CountingBroadcaster() : AsyncCallback(60 * 60 * 1000) {}

    /** Delivers a raised flag now; true when it was raised. */
    bool wasRaised()
    {
        const auto before = deliveries;
        timerCallback();
        return deliveries != before;
    }

private:
    void handleAsyncCallback() override { ++deliveries; }
    int deliveries = 0;
};

struct Applied
{
    int index, offset;
    float value;
};

class FakeCore : public ParameterManagerImpl::Core
{
public:
    std::vector<Applied> applied;
    std::map<int, juce::String> stepTexts;

    FakeCore() { applied.reserve(64); }

    void parameterChanged(int index, int samplePosition, float value) override
    {
        applied.push_back({index, samplePosition, value});
    }
    juce::String getParameterTextForValue(int index, float value) const override
    {
        return "value " + juce::String(index) + " " + juce::String(value, 1);
    }
    juce::String getParameterTextForInteger(int, int value) const override
    {
        auto found = stepTexts.find(value);
        return found != stepTexts.end() ? found->second : juce::String();
    }
};

struct ParameterManagerTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    CountingBroadcaster broadcaster;
    FakeCore core;
    ModifiedFlag modified{nullptr};
    ParameterManagerImpl manager{broadcaster, core, modified};

    /** The core's performance parameters: 0..1 onto the engine, shown 0 to 100 "%". */
    void setUpPerformanceParameters() { ::setUpPerformanceParameters(manager); }

    /** Sets a first value, then forgets what that did. */
    void startAt(int index, float value)
    {
        manager.setValue(0, index, value);
        core.applied.clear();
        modified.set(false);
        broadcaster.wasRaised();
    }
};

TEST_F(ParameterManagerTest, performanceParametersAreNamedParamAndThreeDigits)
{
    setUpPerformanceParameters();

    EXPECT_EQ(manager.getCount(), 256);
    EXPECT_EQ(manager.getName(0), "Param000");
    EXPECT_EQ(manager.getName(7), "Param007");
    EXPECT_EQ(manager.getName(255), "Param255");
    EXPECT_EQ(manager.getUnits(3), "%");
    EXPECT_EQ(manager.getCurveName(3), "linear");
    EXPECT_EQ(manager.getDefaultValue(3), 0.0f);
    EXPECT_EQ(manager.getRestorePass(3), 0);
    EXPECT_EQ(manager.getNumSteps(3), 2147483647);
    EXPECT_TRUE(manager.hasParameter(3));
}

TEST_F(ParameterManagerTest, aNameIsTheBaseAloneOrTheBaseFollowedByTheNumber)
{
    manager.setCount(1);
    const struct
    {
        const char* base;
        int number;
        const char* name;
    } cases[] = {
        {"Param", -1, "Param"}, {"Param", -7, "Param"}, {"Gain ", 7, "Gain 7"}, {"Send", 0, "Send0"}};

    for (auto& c : cases)
    {
        manager.setName(0, c.base, c.number);
        EXPECT_EQ(manager.getName(0), c.name) << c.base << c.number;
    }
}

TEST_F(ParameterManagerTest, setCountReplacesEverySlotByAFreshOne)
{
    setUpPerformanceParameters();
    manager.setValue(0, 4, 0.5f);

    manager.setCount(8);

    EXPECT_EQ(manager.getCount(), 8);
    EXPECT_EQ(manager.getName(4), "");
    EXPECT_EQ(manager.getValue(4), 0.0f);
    EXPECT_EQ(manager.getCurveName(4), "null");
    EXPECT_EQ(manager.getDisplayMax(4), 1.0f);
}

TEST_F(ParameterManagerTest, valuesAreLimitedToZeroToOne)
{
    setUpPerformanceParameters();
    const struct
    {
        float given, stored;
    } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {0.0f, 0.0f}};

    for (auto& c : cases)
    {
        manager.setValue(0, 2, c.given);
        EXPECT_EQ(manager.getValue(2), c.stored) << c.given;
    }
}

TEST_F(ParameterManagerTest, anAppliedChangeReachesTheCoreMarksModifiedAndRaisesTheBroadcaster)
{
    setUpPerformanceParameters();

    manager.setValue(17, 3, 0.75f);

    ASSERT_EQ(core.applied.size(), 1u);
    EXPECT_EQ(core.applied[0].index, 3);
    EXPECT_EQ(core.applied[0].offset, 17);
    EXPECT_FLOAT_EQ(core.applied[0].value, 0.75f);
    EXPECT_TRUE(modified.isSet());
    EXPECT_TRUE(broadcaster.wasRaised());
}

TEST_F(ParameterManagerTest, theFirstValueIsAppliedEvenWhenItEqualsTheInitialZero)
{
    setUpPerformanceParameters();

    manager.setValue(0, 9, 0.0f);

    ASSERT_EQ(core.applied.size(), 1u);
    EXPECT_EQ(core.applied[0].value, 0.0f);
    EXPECT_TRUE(modified.isSet());
}

TEST_F(ParameterManagerTest, aChangeWithinOneMillionthIsIgnored)
{
    setUpPerformanceParameters();
    startAt(5, 0.5f);

    manager.setValue(0, 5, 0.5f + 5.0e-7f);

    EXPECT_TRUE(core.applied.empty());
    EXPECT_FALSE(modified.isSet());
    EXPECT_FALSE(broadcaster.wasRaised());
    EXPECT_EQ(manager.getValue(5), 0.5f);

    manager.setValue(0, 5, 0.5f + 2.0e-6f);
    EXPECT_EQ(core.applied.size(), 1u);
}

TEST_F(ParameterManagerTest, aValueThatIsNotANumberChangesNothing)
{
    setUpPerformanceParameters();
    startAt(5, 0.5f);

    manager.setValue(0, 5, std::nanf(""));

    EXPECT_EQ(manager.getValue(5), 0.5f);
    EXPECT_TRUE(core.applied.empty());
}

TEST_F(ParameterManagerTest, theTargetCurveMapsTheValueForTheEngine)
{
    manager.setCount(1);
    const struct
    {
        int curve;
        float min, max, value, expected;
    } cases[] = {
        {ParameterManager::linearCurve, 10.0f, 20.0f, 0.25f, 12.5f},
        {ParameterManager::squaredCurve, 0.0f, 100.0f, 0.5f, 25.0f},
        {ParameterManager::squareRootCurve, 0.0f, 100.0f, 0.25f, 50.0f},
        {ParameterManager::cubedCurve, 0.0f, 8.0f, 0.5f, 1.0f},
        {ParameterManager::cubeRootCurve, 0.0f, 2.0f, 0.125f, 1.0f},
        {ParameterManager::enumCurve, 0.0f, 3.0f, 0.55f, 2.0f},
        {ParameterManager::enumCurve, 0.0f, 3.0f, 1.0f, 3.0f},
    };

    for (auto& c : cases)
    {
        manager.setTargetRange(0, c.curve, c.min, c.max);
        manager.setValue(0, 0, 0.0f);
        core.applied.clear();

        manager.setValue(0, 0, c.value);
        ASSERT_EQ(core.applied.size(), 1u) << c.curve;
        EXPECT_NEAR(core.applied[0].value, c.expected, 1.0e-4f) << c.curve;
    }
}

TEST_F(ParameterManagerTest, withoutATargetCurveNothingGoesToTheEngineButTheDocumentIsModified)
{
    manager.setCount(1);

    manager.setValue(0, 0, 0.5f);

    EXPECT_TRUE(core.applied.empty());
    EXPECT_TRUE(modified.isSet());
    EXPECT_TRUE(broadcaster.wasRaised());
}

TEST_F(ParameterManagerTest, anEnumTargetAppliesOnlyWhenTheStepChanges)
{
    manager.setCount(1);
    manager.setTargetRange(0, ParameterManager::enumCurve, 0.0f, 3.0f);
    startAt(0, 0.30f);

    manager.setValue(0, 0, 0.40f);
    EXPECT_FLOAT_EQ(manager.getValue(0), 0.40f);
    EXPECT_TRUE(core.applied.empty());
    EXPECT_FALSE(modified.isSet());

    manager.setValue(0, 0, 0.55f);
    ASSERT_EQ(core.applied.size(), 1u);
    EXPECT_EQ(core.applied[0].value, 2.0f);
}

TEST_F(ParameterManagerTest, retargetingAppliesTheCurrentValueAgainAtOffsetZero)
{
    setUpPerformanceParameters();
    startAt(1, 0.5f);

    manager.setTargetRangeAndApply(1, ParameterManager::linearCurve, 0.0f, 10.0f);

    ASSERT_EQ(core.applied.size(), 1u);
    EXPECT_EQ(core.applied[0].offset, 0);
    EXPECT_FLOAT_EQ(core.applied[0].value, 5.0f);
}

TEST_F(ParameterManagerTest, theDisplayTextIsTheDisplayValueWithItsDecimalsAndUnits)
{
    setUpPerformanceParameters();
    const struct
    {
        float value;
        const char* text;
    } cases[] = {
        {0.5f, "50.00%"}, {0.0f, "0.00%"}, {1.0f, "100.00%"}, {0.12345f, "12.35%"}, {0.00004f, "0.00%"}};

    for (auto& c : cases)
    {
        manager.setValue(0, 0, c.value);
        EXPECT_EQ(manager.getText(0), c.text) << c.value;
        EXPECT_EQ(manager.getTextForValue(1, c.value), c.text) << c.value;
    }
}

TEST_F(ParameterManagerTest, displayTextsRoundHalvesAwayFromZeroAndNeverShowMinusZero)
{
    manager.setCount(1);
    const struct
    {
        float min, max;
        int decimals;
        float value;
        const char* text;
    } cases[] = {
        {-1.0f, 1.0f, 2, 0.5f, "0.00"},   // exactly zero
        {-1.0f, 1.0f, 1, 0.49f, "0.0"},   // -0.02 rounds to zero
        {-1.0f, 1.0f, 0, 0.0f, "-1"},     // plain negative
        {0.0f, 1.0f, 0, 0.5f, "1"},       // a half goes up
        {-1.0f, 0.0f, 0, 0.5f, "-1"},     // and down below zero
        {0.0f, 1000.0f, 0, 0.25f, "250"}, // no decimals, no point
        {0.0f, 8.0f, 3, 0.25f, "2.000"},  // exactly that many decimals
    };

    for (auto& c : cases)
    {
        manager.setDisplay(0, ParameterManager::linearCurve, c.min, c.max, c.decimals, "");
        EXPECT_EQ(manager.getTextForValue(0, c.value), c.text) << c.min << " " << c.value;
    }
}

TEST_F(ParameterManagerTest, textKindsAndEnumDisplaysAskTheCoreForTexts)
{
    manager.setCount(1);
    core.stepTexts = {{0, "Off"}, {1, "On"}, {2, "Auto"}, {12, "Twelve"}};
    manager.setValue(0, 0, 0.5f);

    manager.setDisplay(0, ParameterManager::enumCurve, 0.0f, 2.0f, 2, "dB");
    EXPECT_EQ(manager.getText(0), "On");

    manager.setDisplay(0, ParameterManager::linearCurve, 0.0f, 25.0f, 2, "dB");
    manager.setTextKind(0, ParameterManager::integerText);
    EXPECT_EQ(manager.getText(0), "Twelve");
    manager.setTextKind(0, ParameterManager::providedText);
    EXPECT_EQ(manager.getText(0), "value 0 12.5");
    manager.setTextKind(0, 7);
    EXPECT_EQ(manager.getText(0), "");
}

TEST_F(ParameterManagerTest, typedTextsGiveTheValueTheyStandFor)
{
    setUpPerformanceParameters();
    manager.setValue(0, 0, 0.3f);
    const struct
    {
        const char* text;
        float value;
    } cases[] = {
        {"50", 0.5f},  {"50.00%", 0.5f}, {"  25 %", 0.25f}, {"+75", 0.75f}, {".5", 0.005f},
        {"150", 1.0f}, {"-3", 0.0f},     {"abc", 0.3f},     {"", 0.3f},     {"%50", 0.3f},
    };

    for (auto& c : cases)
        EXPECT_FLOAT_EQ(manager.textToValue(0, c.text), c.value) << c.text;

    EXPECT_FLOAT_EQ(manager.getValue(0), 0.3f) << "the value is returned, not set";
}

TEST_F(ParameterManagerTest, typedTextsFollowTheDisplayCurveBack)
{
    manager.setCount(1);
    const struct
    {
        int curve;
        const char* text;
        float value;
    } cases[] = {
        {ParameterManager::squaredCurve, "25", 0.5f}, {ParameterManager::squareRootCurve, "50", 0.25f},
        {ParameterManager::cubedCurve, "12.5", 0.5f}, {ParameterManager::cubeRootCurve, "50", 0.125f},
        {ParameterManager::nullCurve, "50", 0.0f},    {9, "50", 0.0f},
    };

    for (auto& c : cases)
    {
        manager.setDisplay(0, c.curve, 0.0f, 100.0f, 2, "");
        EXPECT_NEAR(manager.textToValue(0, c.text), c.value, 1.0e-5f) << c.curve;
    }
}

TEST_F(ParameterManagerTest, typedEnumTextsMatchStepTextsWholeThenByTheirStart)
{
    manager.setCount(1);
    core.stepTexts = {{0, "Off"}, {1, "On +"}, {2, "Auto-Sync"}, {3, "Autumn"}};
    manager.setDisplay(0, ParameterManager::enumCurve, 0.0f, 3.0f, 0, "");
    manager.setTrimCharacters(0, "-");
    manager.setValue(0, 0, 0.0f);
    const struct
    {
        const char* text;
        float value;
    } cases[] = {
        {"off", 0.0f},
        {"  ON", 1.0f / 3.0f},
        {"on+", 1.0f / 3.0f},
        {"auto sync", 2.0f / 3.0f},
        {"autosync", 2.0f / 3.0f},
        {"autu", 1.0f},
        {"aut", 2.0f / 3.0f},
        {"xyz", 0.0f},
    };

    for (auto& c : cases)
        EXPECT_FLOAT_EQ(manager.textToValue(0, c.text), c.value) << c.text;
}

TEST_F(ParameterManagerTest, anEnumDisplayOfOneStepKeepsTheCurrentValue)
{
    manager.setCount(1);
    core.stepTexts = {{0, "Only"}};
    manager.setDisplay(0, ParameterManager::enumCurve, 0.0f, 0.0f, 0, "");
    manager.setValue(0, 0, 0.7f);

    EXPECT_EQ(manager.getNumSteps(0), 1);
    EXPECT_FLOAT_EQ(manager.textToValue(0, "only"), 0.7f);
}

TEST_F(ParameterManagerTest, displayValuesFollowTheDisplayCurve)
{
    manager.setCount(1);
    const struct
    {
        int curve;
        float min, max, value, display;
        const char* name;
    } cases[] = {
        {ParameterManager::nullCurve, 0.0f, 100.0f, 0.5f, 0.0f, "null"},
        {ParameterManager::linearCurve, 0.0f, 100.0f, 0.5f, 50.0f, "linear"},
        {ParameterManager::squaredCurve, 0.0f, 100.0f, 0.5f, 25.0f, "squared"},
        {ParameterManager::squareRootCurve, 0.0f, 100.0f, 0.25f, 50.0f, "squareroot"},
        {ParameterManager::cubedCurve, 0.0f, 8.0f, 0.5f, 1.0f, "cubed"},
        {ParameterManager::cubeRootCurve, 0.0f, 2.0f, 0.125f, 1.0f, "cuberoot"},
        {ParameterManager::enumCurve, 0.0f, 4.0f, 0.5f, 2.0f, "enum"},
        {12, 0.0f, 100.0f, 0.5f, 0.0f, ""},
    };

    for (auto& c : cases)
    {
        manager.setDisplay(0, c.curve, c.min, c.max, 2, "");
        manager.setValue(0, 0, c.value);
        manager.setDefaultValue(0, c.value);
        EXPECT_NEAR(manager.getDisplayValue(0), c.display, 1.0e-4f) << c.curve;
        EXPECT_NEAR(manager.getDefaultDisplayValue(0), c.display, 1.0e-4f) << c.curve;
        EXPECT_EQ(manager.getCurveName(0), c.name) << c.curve;
        EXPECT_EQ(manager.getDisplayMin(0), c.min);
        EXPECT_EQ(manager.getDisplayMax(0), c.max);
    }
}

TEST_F(ParameterManagerTest, settingADisplayValueSetsTheNormalisedValueBackThroughTheCurve)
{
    manager.setCount(1);
    const struct
    {
        int curve;
        float min, max, plain, value;
    } cases[] = {
        {ParameterManager::linearCurve, 0.0f, 100.0f, 50.0f, 0.5f},
        {ParameterManager::linearCurve, 0.0f, 100.0f, 150.0f, 1.0f},
        {ParameterManager::linearCurve, 0.0f, 100.0f, -10.0f, 0.0f},
        {ParameterManager::squaredCurve, 0.0f, 100.0f, 25.0f, 0.5f},
        {ParameterManager::squareRootCurve, 0.0f, 100.0f, 50.0f, 0.25f},
        {ParameterManager::cubedCurve, 0.0f, 8.0f, 1.0f, 0.5f},
        {ParameterManager::cubeRootCurve, 0.0f, 2.0f, 1.0f, 0.125f},
        {ParameterManager::linearCurve, 5.0f, 5.0f, 5.0f, 0.0f},
    };

    for (auto& c : cases)
    {
        manager.setDisplay(0, c.curve, c.min, c.max, 2, "");
        manager.setDisplayValue(0, 0, c.plain);
        EXPECT_NEAR(manager.getValue(0), c.value, 1.0e-5f) << c.curve << " " << c.plain;
    }
}

TEST_F(ParameterManagerTest, anEnumDisplayCountsItsSteps)
{
    manager.setCount(1);
    manager.setDisplay(0, ParameterManager::enumCurve, 0.0f, 3.0f, 0, "");
    EXPECT_EQ(manager.getNumSteps(0), 4);
    manager.setDisplay(0, ParameterManager::enumCurve, 1.0f, 3.5f, 0, "");
    EXPECT_EQ(manager.getNumSteps(0), 3);
}

TEST_F(ParameterManagerTest, defaultsCanBeGivenAsValuesOrAsSteps)
{
    manager.setCount(2);
    manager.setTargetRange(0, ParameterManager::enumCurve, 0.0f, 4.0f);

    manager.setDefaultStep(0, 1);
    EXPECT_FLOAT_EQ(manager.getDefaultValue(0), 0.25f);

    manager.setValue(0, 0, 0.25f + 5.0e-7f);
    EXPECT_TRUE(manager.isAtDefault(0));
    manager.setValue(0, 0, 0.5f);
    EXPECT_FALSE(manager.isAtDefault(0));

    manager.setTargetRange(1, ParameterManager::enumCurve, 0.0f, 0.0f);
    manager.setDefaultStep(1, 1);
    EXPECT_EQ(manager.getDefaultValue(1), 0.0f) << "a target max of 0 gives no infinite default";
}

TEST_F(ParameterManagerTest, aKeyKeepsTheFirstIndexStoredUnderIt)
{
    manager.setCount(4);
    manager.setKey(1, {5, 2});
    manager.setKey(2, {5, 2});
    manager.setKey(1, {3, 9});

    EXPECT_EQ(manager.findByKey({5, 2}), 1);
    EXPECT_EQ(manager.findByKey({5, 3}), -1);
    EXPECT_EQ(manager.getKey(1), (ParameterKey{3, 9})) << "the first key in key order";
    EXPECT_EQ(manager.getKey(2), (ParameterKey{0, 0}));
    EXPECT_TRUE(manager.listNames());
}

TEST_F(ParameterManagerTest, theSecondNameAndRestorePassAreKept)
{
    manager.setCount(2);
    manager.setSecondName(1, "Old1");
    manager.setRestorePass(1, 1);

    EXPECT_EQ(manager.getSecondName(1), "Old1");
    EXPECT_EQ(manager.getRestorePass(1), 1);
    EXPECT_EQ(manager.getRestorePass(0), 0);
}

TEST_F(ParameterManagerTest, aLinkedGroupFollowsItsMembers)
{
    setUpPerformanceParameters();
    for (int i : {10, 11, 12})
        startAt(i, 0.2f * (float)(i - 9));
    manager.addGroup(true, {10, 11, 12});

    manager.linkGroup(0);
    EXPECT_FLOAT_EQ(manager.getValue(11), 0.2f) << "a synced group takes its first member's value";
    EXPECT_FLOAT_EQ(manager.getValue(12), 0.2f);
    ASSERT_EQ(core.applied.size(), 2u);
    core.applied.clear();

    manager.setValue(33, 12, 0.9f);
    EXPECT_FLOAT_EQ(manager.getValue(10), 0.9f);
    EXPECT_FLOAT_EQ(manager.getValue(11), 0.9f);
    ASSERT_EQ(core.applied.size(), 3u) << "each member applied once, no echo";
    EXPECT_EQ(core.applied[1].offset, 33);

    manager.unlinkGroup(0);
    manager.setValue(0, 12, 0.1f);
    EXPECT_FLOAT_EQ(manager.getValue(10), 0.9f);
}

TEST_F(ParameterManagerTest, linkingAnUnsyncedGroupLeavesTheValues)
{
    setUpPerformanceParameters();
    startAt(1, 0.1f);
    startAt(2, 0.2f);
    manager.addGroup(false, {1, 2});

    manager.linkGroup(0);

    EXPECT_FLOAT_EQ(manager.getValue(2), 0.2f);
    EXPECT_TRUE(core.applied.empty());
}

TEST_F(ParameterManagerTest, indicesOutsideTheSlotsReadAsFreshSlotsAndWriteNothing)
{
    setUpPerformanceParameters();

    manager.setValue(0, 256, 0.5f);
    manager.setValue(0, -1, 0.5f);
    manager.setName(300, "X", -1);

    EXPECT_TRUE(core.applied.empty());
    EXPECT_EQ(manager.getValue(256), 0.0f);
    EXPECT_EQ(manager.getName(300), "");
}

TEST_F(ParameterManagerTest, theDocumentReadsTheParametersThroughItsOwnInterface)
{
    setUpPerformanceParameters();
    manager.setSecondName(4, "Old4");
    manager.setValue(0, 4, 0.25f);
    DocumentState::Parameters& parameters = manager;

    EXPECT_EQ(parameters.getNumParameters(), 256);
    EXPECT_EQ(parameters.getParameterName(4), "Param004");
    EXPECT_EQ(parameters.getSecondName(4), "Old4");
    EXPECT_EQ(parameters.getValue(4), 0.25f);
}

TEST_F(ParameterManagerTest, settingAValueNeitherAllocatesNorLocks)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    setUpPerformanceParameters();
    manager.setTargetRange(20, ParameterManager::enumCurve, 0.0f, 3.0f);
    manager.addGroup(false, {30, 31, 32});
    manager.linkGroup(0);
    startAt(0, 0.0f);
    core.applied.reserve(4096);

    HeapCounter counter;
    for (int n = 0; n < 40; ++n)
    {
        const auto value = (float)(n % 11) / 10.0f;
        manager.setValue(n, n % 4, value);
        manager.setValue(n, 20, value);
        manager.setValue(n, 30, value);
    }

    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(counter.locks(), 0);
}

/** A reader over a plain table of values. */
class TableReader : public ParameterReader
{
public:
    std::vector<float> values = std::vector<float>(8, 0.0f);

    int getNumParameters() const override { return (int)values.size(); }
    juce::String getParameterName(int index) const override { return "P" + juce::String(index); }
    float getParameterValueForText(int, const juce::String&) const override { return 0.0f; }
    int findParameterForKey(const ParameterKey&) const override { return -1; }
    ParameterKey getParameterKey(int) const override { return {}; }
    float getParameterValue(int index) const override { return values[(size_t)index]; }
    float getParameterDefaultValue(int) const override { return 0.0f; }
    juce::String getParameterText(int) const override { return {}; }
    int getParameterNumSteps(int) const override { return 0x7FFFFFFF; }
    juce::String getParameterExtraText(int, int) const override { return {}; }
    juce::String getParameterTextForValue(int, float) const override { return {}; }
    juce::String getParameterFullText(int, int) const override { return {}; }
};

class MonitorTrace : public ParameterMonitor::Listener, public ParameterChangeForwarder::Client
{
public:
    MonitorTrace(std::string nameToUse, std::vector<std::string>& traceToUse)
        : name(std::move(nameToUse)), trace(traceToUse)
    {
    }

    void parameterChanged(int index, float) override { note(index); }
    void hostParameterChanged(int index, float) override { note(index); }

    std::function<void()> onCall;

private:
    void note(int index)
    {
        trace.push_back(name + std::to_string(index));
        if (onCall)
            onCall();
    }

    std::string name;
    std::vector<std::string>& trace;
};

using Trace = std::vector<std::string>;

TEST(ParameterMonitor, listenersHearOfTheirParametersOnlyWhenPolled)
{
    TableReader reader;
    reader.values[2] = 0.5f;
    ParameterMonitor monitor(reader);
    Trace trace;
    MonitorTrace one("one", trace), all("all", trace);
    monitor.addListener(5, &one);
    monitor.addListener(&all);

    EXPECT_FALSE(monitor.poll()) << "the values at construction count as seen";

    reader.values[3] = 0.25f;
    reader.values[5] = 1.0f;
    reader.values[6] = 5.0e-7f;
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(monitor.poll());
    EXPECT_EQ(trace, (Trace{"all3", "one5", "all5"}));

    trace.clear();
    EXPECT_FALSE(monitor.poll());
    EXPECT_TRUE(trace.empty());

    monitor.removeListener(&all);
    reader.values[3] = 0.0f;
    EXPECT_TRUE(monitor.poll());
    EXPECT_TRUE(trace.empty());
}

TEST(ParameterMonitor, aListenerRemovedDuringAPollIsNotCalledAgain)
{
    TableReader reader;
    ParameterMonitor monitor(reader);
    Trace trace;
    MonitorTrace a("a", trace), b("b", trace);
    monitor.addListener(&a);
    monitor.addListener(&b);
    a.onCall = [&] { monitor.removeListener(&b); };

    reader.values[1] = 0.5f;
    reader.values[2] = 0.5f;
    monitor.poll();

    EXPECT_EQ(trace, (Trace{"a1", "a2"}));
}

TEST(ParameterChangeForwarder, changesReachTheClientsOfTheirIndexThatAreStillThere)
{
    ParameterChangeForwarder forwarder;
    Trace trace;
    MonitorTrace a("a", trace), b("b", trace), c("c", trace);
    forwarder.add(1, &a);
    forwarder.add(1, &b);
    forwarder.add(2, &c);
    forwarder.add(1, &c);
    a.onCall = [&] { forwarder.remove(&b); };

    forwarder.notify(1, 0.5f);
    EXPECT_EQ(trace, (Trace{"a1", "c1"}));

    trace.clear();
    forwarder.remove(&c);
    forwarder.notify(2, 0.5f);
    EXPECT_TRUE(trace.empty());
}

TEST(ParameterTextProviders, valueTextsComeFromTheTableAndIntegerTextsAreEmpty)
{
    ParameterTextProviders providers;
    providers.valueTexts[3] = [](int, float v) { return juce::String(v, 1) + " Hz"; };
    providers.integerTexts[3] = [](int, int) { return juce::String("never"); };

    EXPECT_EQ(providers.getTextForValue(3, 2.5f), "2.5 Hz");
    EXPECT_EQ(providers.getTextForValue(4, 2.5f), "");
    EXPECT_EQ(providers.getTextForInteger(3, 1), "");
}

} // namespace
