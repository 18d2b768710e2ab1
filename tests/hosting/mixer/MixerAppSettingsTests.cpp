/*
 * Checks three stored switches: multicore rendering for the application, the same for the plug-in,
 * and delay compensation. They are read from a property set on construction, written back on
 * destruction and, if a mixer is given, applied to its processing graph at once. Which multicore
 * switch isMulticore and setMulticore refer to depends on the program's wrapper type, so tests set
 * that type first and restore it afterwards.
 */
#include "core/WrapperType.h"
#include "hosting/mixer/AudioEnabled.h"
#include "hosting/mixer/MixerAppSettings.h"
#include "mixer/MixerTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

using mixer::MixerAppSettings;

constexpr int standaloneWrapper = 7;
constexpr int pluginWrapper = 1;

// Restores the program's wrapper type, which isMulticore reads.
struct WrapperTypeScope
{
    // The old type is saved in the initialiser, before the body replaces it.
    explicit WrapperTypeScope(int type) : previous(getProgramWrapperType()) { setProgramWrapperType(type); }
    ~WrapperTypeScope() { setProgramWrapperType(previous); }
    int previous;
};

// An absent value leaves its child element out, which lets a test tell a missing element from one
// with empty text.
void storeMixer(juce::PropertySet& settings, std::optional<const char*> app,
                std::optional<const char*> plugin, std::optional<const char*> pdc)
{
    juce::XmlElement element("Mixer");
    if (app)
        element.createNewChildElement("MulticoreApp")->addTextElement(*app);
    if (plugin)
        element.createNewChildElement("MulticorePlugin")->addTextElement(*plugin);
    if (pdc)
        element.createNewChildElement("Pdc")->addTextElement(*pdc);
    settings.setValue("Mixer", &element);
}

TEST(MixerAppSettings, withoutAMixerKeyTheDefaultsAreMulticoreAppOnlyAndDelayCompensationOn)
{
    juce::PropertySet settings;
    // With no mixer there is no graph to apply the switches to. The property set is declared first
    // because the options write to it when they are destroyed.
    MixerAppSettings options(nullptr, &settings);

    EXPECT_TRUE(options.isMulticoreApp());
    EXPECT_FALSE(options.isMulticorePlugin());
    EXPECT_TRUE(options.isDelayCompensation());
}

TEST(MixerAppSettings, readsTrueFalseOneAndZeroAndKeepsDefaultsForOtherOrMissingText)
{
    struct Case
    {
        std::optional<const char*> app, plugin, pdc;
        bool wantApp, wantPlugin, wantPdc;
    };
    // Text is matched exactly: " false " with spaces, "TRUE" in capitals and "2" are not
    // recognised, so the last case ends with the defaults true, false and true.
    const Case cases[] = {
        {"false", "true", "false", false, true, false}, {"0", "1", "0", false, true, false},
        {"yes", "on", "", true, false, true},           {std::nullopt, "1", std::nullopt, true, true, true},
        {" false ", "TRUE", "2", false, false, true},
    };

    for (auto& c : cases)
    {
        juce::PropertySet settings;
        storeMixer(settings, c.app, c.plugin, c.pdc);
        MixerAppSettings options(nullptr, &settings);
        EXPECT_EQ(options.isMulticoreApp(), c.wantApp);
        EXPECT_EQ(options.isMulticorePlugin(), c.wantPlugin);
        EXPECT_EQ(options.isDelayCompensation(), c.wantPdc);
    }
}

TEST(MixerAppSettings, destructionWritesTheThreeSwitchesAsTrueOrFalse)
{
    juce::PropertySet settings;
    {
        // Under the plug-in type setMulticore changes the plug-in's switch. The application's
        // switch is written as true below because that is its default.
        WrapperTypeScope wrapper(pluginWrapper);
        MixerAppSettings options(nullptr, &settings);
        options.setMulticore(true);
        options.setDelayCompensation(false);
    }

    // The inner block has ended, so the destructor has written the element by now.
    auto element = settings.getXmlValue("Mixer");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getTagName(), "Mixer");
    EXPECT_EQ(element->getChildElementAllSubText("MulticoreApp", {}), "true");
    EXPECT_EQ(element->getChildElementAllSubText("MulticorePlugin", {}), "true");
    EXPECT_EQ(element->getChildElementAllSubText("Pdc", {}), "false");

    MixerAppSettings reread(nullptr, &settings);
    EXPECT_TRUE(reread.isMulticorePlugin());
    EXPECT_FALSE(reread.isDelayCompensation());
}

TEST(MixerAppSettings, theMulticoreSwitchIsTheRunningFormsOwn)
{
    {
        WrapperTypeScope wrapper(standaloneWrapper);
        // Without a property set the switches start from their defaults.
        MixerAppSettings options(nullptr, nullptr);
        EXPECT_TRUE(options.isMulticore());
        options.setMulticore(false);
        EXPECT_FALSE(options.isMulticoreApp());
        EXPECT_FALSE(options.isMulticorePlugin());
    }
    {
        WrapperTypeScope wrapper(pluginWrapper);
        MixerAppSettings options(nullptr, nullptr);
        // The plug-in's switch is off by default, so switching it on here shows that the setter
        // reached it.
        EXPECT_FALSE(options.isMulticore());
        options.setMulticore(true);
        EXPECT_TRUE(options.isMulticorePlugin());
        EXPECT_TRUE(options.isMulticoreApp());
    }
}

TEST(MixerAppSettings, audioIsAlwaysEnabled)
{
    EXPECT_TRUE(mixer::isAudioEnabled());
}


TEST(MixerAppSettings, appliesItsSwitchesToTheMixersGraphAtOnce)
{
    for (int wrapper : {standaloneWrapper, pluginWrapper})
    {
        // Both stored multicore switches are on, so the same results are expected under either
        // wrapper type.
        mixertest::WrappedMixerHarness harness(wrapper);
        auto& graph = harness.graph.getProcessingGraph();
        // The processor count is fixed before the options are made, because their constructor
        // already applies the switches. With 8 processors multicore rendering uses 6 threads
        // whatever machine runs the test, and 1 when it is switched off.
        graph.setProcessorCount(8);
        juce::PropertySet settings;
        storeMixer(settings, "true", "true", "false");

        MixerAppSettings options(&harness.mixer, &settings);
        EXPECT_FALSE(graph.isDelayCompensated()) << wrapper;
        EXPECT_TRUE(graph.isMulticore()) << wrapper;
        EXPECT_EQ(graph.getNumRenderThreads(), 6) << wrapper;

        options.setMulticore(false);
        EXPECT_EQ(graph.getNumRenderThreads(), 1) << wrapper;
        options.setDelayCompensation(true);
        EXPECT_TRUE(graph.isDelayCompensated()) << wrapper;
    }
}

} // namespace
