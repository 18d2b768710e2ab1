/*
 * Checks that the interfaces a core offers give the same answers as the objects behind them. The
 * fixture configures three parameters on a real core, and its tests set the parameter extensions
 * against the parameter manager, for ordinary values as well as for values and indices out of
 * range. The remaining tests compare module lookup with the engine, before and after a removal,
 * and check the engine version and the default preset switch. The core is reached through
 * references to its interfaces, so the calls take the route an outside caller would take.
 */
#include "CoreRig.h"
#include "TestHome.h"
#include "core/WrapperType.h"
#include "core/parameters/AUExtensions.h"
#include "core/runtime/IGetModule.h"
#include "core/runtime/ProcessCoreCallback.h"
#include "ugen/engine/UgEngine.h"
#include "ugen/engine/UgEngineImpl.h"
#include "ugen/utility/UGLevelMeter.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using corerig::makeCore;

/** Three host parameters of different kinds on a real core's manager. */
class CoreExtensionsTest : public ::testing::Test
{
protected:
    static constexpr int switchIndex = 0, continuousIndex = 1, withUnitsIndex = 2;

    CoreExtensionsTest()
    {
        auto& manager = core->getParameterManager();
        // The switch gets a target range as well as a display range, while the other two get a
        // display range only.
        manager.setTargetRange(switchIndex, ParameterManager::enumCurve, 0.0f, 1.0f);
        manager.setDisplay(switchIndex, ParameterManager::enumCurve, 0.0f, 1.0f, 0, {});
        manager.setDisplay(continuousIndex, ParameterManager::linearCurve, -50.0f, 50.0f, 1, {});
        // Defaults are given on the 0..1 scale, not in display units.
        manager.setDefaultValue(continuousIndex, 0.25f);
        manager.setDisplay(withUnitsIndex, ParameterManager::squaredCurve, 20.0f, 20000.0f, 0, "Hz");
        manager.setValue(0, withUnitsIndex, 0.5f);
    }

    // Members are built in this order and destroyed in reverse. JUCE must be running before the
    // core is made and until it is gone, and the two references below need a core to bind to.
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<PluginProcess> core = makeCore(juce::AudioProcessor::wrapperType_VST);
    AUExtensions& extensions = *core;
    ParameterManager& manager = core->getParameterManager();
};

// Compares both sides first, for three different curves, then checks literal values. The literals
// catch an error that the extensions and the manager would share.
TEST_F(CoreExtensionsTest, EveryOperationAnswersWhatTheParameterManagerAnswers)
{
    for (int index : {switchIndex, continuousIndex, withUnitsIndex})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(extensions.getParameterMinimum(index), manager.getDisplayMin(index));
        EXPECT_EQ(extensions.getParameterMaximum(index), manager.getDisplayMax(index));
        EXPECT_EQ(extensions.getParameterDefaultInRange(index), manager.getDefaultDisplayValue(index));
        EXPECT_EQ(extensions.getParameterLabel(index), manager.getUnits(index));
        EXPECT_EQ(extensions.getParameterCurveName(index), manager.getCurveName(index));
        EXPECT_EQ(extensions.getParameterExtraText(index, 0), core->getParameterExtraText(index, 0));
        EXPECT_EQ(extensions.getParameterValueInRange(index), manager.getDisplayValue(index));

        // The middle is 0 for the range -50..50 and 10010 for 20..20000. For the switch it is 0.5,
        // between its two states, so the result is compared with the manager's own reading and not
        // with the value passed in.
        const float middle = (manager.getDisplayMin(index) + manager.getDisplayMax(index)) / 2.0f;
        extensions.setParameterValueInRange(index, middle);
        EXPECT_EQ(extensions.getParameterValueInRange(index), manager.getDisplayValue(index));
    }

    // What the manager was given, seen through the extensions.
    EXPECT_EQ(extensions.getParameterCurveName(switchIndex), "enum");
    EXPECT_EQ(extensions.getParameterMinimum(continuousIndex), -50.0f);
    EXPECT_EQ(extensions.getParameterMaximum(continuousIndex), 50.0f);
    // The default of 0.25 on the range -50..50 gives -50 + 0.25 * 100 = -25.
    EXPECT_EQ(extensions.getParameterDefaultInRange(continuousIndex), -25.0f);
    EXPECT_EQ(extensions.getParameterLabel(withUnitsIndex), "Hz");
    EXPECT_EQ(extensions.getParameterCurveName(withUnitsIndex), "squared");
    // The way back: (25 + 50) / 100 = 0.75.
    extensions.setParameterValueInRange(continuousIndex, 25.0f);
    EXPECT_FLOAT_EQ(manager.getValue(continuousIndex), 0.75f);
}

// Infinities behave like very large finite values and end at 0 or 1. NaN has no nearest end, so
// the old value must stay.
TEST_F(CoreExtensionsTest, AValueOutsideTheRangeIsClampedAndNaNIsIgnored)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float given;
        float stored; // 0..1; -1 for "unchanged"
    };
    for (auto c : {Case{1000.0f, 1.0f}, Case{-1000.0f, 0.0f}, Case{inf, 1.0f}, Case{-inf, 0.0f},
                   Case{std::numeric_limits<float>::quiet_NaN(), -1.0f}})
    {
        // Starting again from 0.5 tells an ignored value apart from one clamped to either end.
        manager.setValue(0, continuousIndex, 0.5f);
        extensions.setParameterValueInRange(continuousIndex, c.given);
        EXPECT_EQ(manager.getValue(continuousIndex), c.stored < 0.0f ? 0.5f : c.stored) << c.given;
    }

    // An index that names no parameter changes nothing and reads as nothing unusual.
    extensions.setParameterValueInRange(100000, 1.0f);
    extensions.setParameterValueInRange(-1, 1.0f);
    // Fixes only that both sides agree on an unknown index, not which value they give.
    EXPECT_EQ(extensions.getParameterValueInRange(100000), manager.getDisplayValue(100000));
}

// Creates and removes the module through the engine and looks it up through the core, so the core
// must follow the engine's state at each stage.
TEST(CoreModules, FindModuleAndItsValueForAnExistingARemovedAndANeverUsedId)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto core = makeCore(juce::AudioProcessor::wrapperType_VST);
    IGetModule& modules = *core;
    auto& engine = core->getEngine();
    // The engine creates modules by type id, so the type is registered before createModule is
    // called.
    engine.registerModuleType(UGLevelMeter::typeId, &UGLevelMeter::create);

    constexpr int chain = -1;
    const int id = engine.createModule(UGLevelMeter::typeId, chain, -1);
    ASSERT_GE(id, 0);
    ASSERT_NE(modules.findModule(chain, id), nullptr);
    EXPECT_EQ(modules.findModule(chain, id), engine.findModule(chain, id));
    EXPECT_NE(modules.getModuleValue(chain, id), nullptr);
    EXPECT_EQ(modules.getModuleValue(chain, id), engine.getModuleValue(chain, id));

    // After the removal both lookups must give null, not a pointer to the module that was there.
    ASSERT_TRUE(engine.getImpl()->removeModule(chain, id));
    EXPECT_EQ(modules.findModule(chain, id), nullptr);
    EXPECT_EQ(modules.getModuleValue(chain, id), nullptr);

    // Covers an unused id, a negative one, a very large one, and a chain that this test gave no
    // module.
    for (auto [c, m] :
         {std::pair{chain, 250}, std::pair{chain, -5}, std::pair{chain, 100000}, std::pair{77, 1}})
    {
        EXPECT_EQ(modules.findModule(c, m), nullptr) << c << " " << m;
        EXPECT_EQ(modules.getModuleValue(c, m), nullptr) << c << " " << m;
    }
}

TEST(CoreCallback, TellsTheEngineVersionAndLoadsNoDefaultPresetForAnyWrapper)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto core = makeCore(juce::AudioProcessor::wrapperType_Standalone);
    const ProcessCoreCallback& callback = *core;
    EXPECT_EQ(callback.getEngineVersion(), juce::String(UgEngine::getVersionString()));

    // The wrapper is passed as a plain number, hence the integer loop. Streaming it names the
    // value that failed.
    for (int wrapper = 0; wrapper <= 8; ++wrapper)
        EXPECT_FALSE(isDefaultPresetEnabled(wrapper)) << wrapper;
}
} // namespace
