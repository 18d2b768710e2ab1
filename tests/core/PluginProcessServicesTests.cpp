/*
 * Checks what PluginProcess looks after besides audio: the cache of known plug-ins, the folder of
 * the audio pool, the texts of parameters and the clock sources of the standalone program. Each
 * test builds complete cores that share one test home, so files and settings written by one core
 * or test are read by the next. Tests that write there therefore clean up after themselves.
 */
#include "CoreRig.h"
#include "TestHome.h"
#include "core/transport/Player.h"
#include "root/PluginProcess.h"
#include "root/TavGraphPlayHead.h"
#include "foundation/settings/Settings.h"
#include "timing/pools/AudioPool.h"
#include "timing/midi/SyncListener.h"
#include "timing/midi/SyncSources.h"

#include <gtest/gtest.h>

namespace
{
class PluginProcessServicesTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;

    static std::unique_ptr<PluginProcess> makeCore()
    {
        return corerig::makeCore(juce::AudioProcessor::wrapperType_VST);
    }

    // Has to name the same file that the core writes, as the tests read and delete it directly.
    static juce::File pluginCacheFile()
    {
        return getTestHome().getChildFile("Sorvix/Tavrelion/Tavrelion.plugin-cache-i386");
    }
};

juce::PluginDescription makeDescription(const juce::String& name)
{
    juce::PluginDescription description;
    description.name = name;
    description.pluginFormatName = "VST";
    description.fileOrIdentifier = "/usr/lib/vst/" + name + ".so";
    description.uniqueId = 1234;
    return description;
}
} // namespace

TEST_F(PluginProcessServicesTest, APlugInAddedToTheKnownListIsWrittenToTheCacheAndReadByTheNextCore)
{
    // A cache left by an earlier run would make the first core start with plug-ins already in its
    // list.
    pluginCacheFile().deleteFile();
    {
        auto core = makeCore();
        EXPECT_EQ(core->getHosting().getKnownPluginList().getNumTypes(), 0);
        core->getHosting().getKnownPluginList().addType(makeDescription("Scanned Synth"));
        core->getHosting().getKnownPluginList().addToBlacklist("/usr/lib/vst/Crasher.so");
        // JUCE announces changes of the list through the message loop, so it must run before the
        // file is looked at. The core is still alive here, which shows that the cache is written
        // on a change and not just at teardown.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);

        auto cache = juce::parseXML(pluginCacheFile());
        ASSERT_NE(cache, nullptr);
        EXPECT_TRUE(pluginCacheFile().loadFileAsString().contains("Scanned Synth"));
        // The cache is a properties file: the entry named "Plugins" wraps the KNOWNPLUGINS element
        // that JUCE makes from its list.
        auto* plugins = cache->getChildByAttribute("name", "Plugins");
        ASSERT_NE(plugins, nullptr);
        auto* known = plugins->getChildByName("KNOWNPLUGINS");
        ASSERT_NE(known, nullptr);
        EXPECT_NE(known->getChildByName("PLUGIN"), nullptr);
        ASSERT_NE(known->getChildByName("BLACKLISTED"), nullptr);
        EXPECT_EQ(known->getChildByName("BLACKLISTED")->getStringAttribute("id"), "/usr/lib/vst/Crasher.so");
    }

    // Built after the first core is gone, so what it knows can only come from the file.
    auto next = makeCore();
    ASSERT_EQ(next->getHosting().getKnownPluginList().getNumTypes(), 1);
    EXPECT_EQ(next->getHosting().getKnownPluginList().getTypes()[0].name, "Scanned Synth");
    EXPECT_EQ(next->getHosting().getKnownPluginList().getBlacklistedFiles(),
              juce::StringArray("/usr/lib/vst/Crasher.so"));
    pluginCacheFile().deleteFile();
}

TEST_F(PluginProcessServicesTest, SavingAPresetMovesTheAudioPoolBesideItOnlyWhenRecordingsFollowThePreset)
{
    const auto song = getTestHome().getChildFile("presets/Song.xml");
    // A new core for each setting, so the folder moved in the first round can't affect the second.
    // With following on, presets/Song.xml puts the pool in presets/Song; with it off, the folder
    // stays as it was, and the save succeeds either way.
    for (bool follow : {true, false})
    {
        auto core = makeCore();
        auto& pool = core->getDocumentParts().getAudioPool();
        pool.setAutoPath(follow);
        const auto before = pool.getFolder();

        EXPECT_TRUE(core->presetSaved(song));
        EXPECT_EQ(pool.getFolder(), follow ? song.getSiblingFile("Song").getFullPathName() : before)
            << follow;
    }
}

TEST_F(PluginProcessServicesTest, ParameterTextsComeFromARegisteredProviderAndAreOtherwiseEmpty)
{
    auto core = makeCore();
    EXPECT_EQ(core->getParameterTextForValue(3, 0.5f), "");
    EXPECT_EQ(core->getParameterExtraText(3, 1), "");

    // Providers are looked up by parameter index, so parameter 4 still answers with an empty text.
    core->getParameterTextProviders().valueTexts[3] = [](int index, float value)
    { return juce::String(index) + ":" + juce::String(value); };
    EXPECT_EQ(core->getParameterTextForValue(3, 0.5f), "3:0.5");
    EXPECT_EQ(core->getParameterTextForValue(4, 0.5f), "");
}

TEST_F(PluginProcessServicesTest, OnlyTheStandaloneProgramFollowsTheSavedClockSourcesAndItsOwnSignature)
{
    {
        // The sources have to be on disk before the core is built. The block also releases this
        // settings object before the core opens its own.
        auto settings = settings::openSettingsFile();
        midi::SyncSources saved;
        saved.add("Clock In", midi::SyncSources::midiClock);
        saved.save(*settings);
        settings::saveSettings(*settings);
    }

    Player player;
    Player::setStandalonePlayer(&player);
    // JUCE's AudioProcessor constructor picks up this type, so it must be set right before the
    // core is made.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    auto standalone = std::make_unique<PluginProcess>();
    Player::setStandalonePlayer(nullptr);
    auto plugIn = makeCore();

    ASSERT_NE(standalone->getRuntime().getSyncSources(), nullptr);
    ASSERT_NE(standalone->getRuntime().getSyncListener(), nullptr);
    ASSERT_EQ(standalone->getRuntime().getSyncSources()->count(), 1);
    EXPECT_EQ(standalone->getRuntime().getSyncSources()->getSource(0).device, "Clock In");
    // A saved source alone doesn't switch the listener on.
    EXPECT_FALSE(standalone->getRuntime().getSyncListener()->isEnabled());
    EXPECT_FALSE(standalone->getRuntime().getGraphPlayHead().isUsingHostSignature());

    EXPECT_EQ(plugIn->getRuntime().getSyncSources(), nullptr);
    EXPECT_EQ(plugIn->getRuntime().getSyncListener(), nullptr);
    EXPECT_TRUE(plugIn->getRuntime().getGraphPlayHead().isUsingHostSignature());

    // The standalone core goes before the saved sources are removed, so nothing it writes on its
    // way out can follow the removal.
    standalone.reset();
    auto settings = settings::openSettingsFile();
    settings->removeValue("Synchronisation");
    settings::saveSettings(*settings);
}
