/*
 * Checks that a list of known plug-ins and its blocklist can be written to the cache file and read
 * back, and what loading does to a list that already has entries. Each test creates a ScopedHome
 * before it opens the cache, because the expected paths are taken from that object. The round trip
 * is looked at from both sides: the XML on disk, and the list restored through a second cache
 * object.
 */
#include "ScanTestSupport.h"
#include "hosting/PluginCache.h"

#include <gtest/gtest.h>

namespace
{
juce::PluginDescription cachedPlugin(const juce::String& name, int uid)
{
    juce::PluginDescription description;
    description.name = name;
    description.pluginFormatName = "VST";
    description.fileOrIdentifier = "/usr/lib/vst/" + name + ".so";
    description.uniqueId = uid;
    description.isInstrument = true;
    return description;
}
} // namespace

TEST(PluginCache, TheListAndTheBlocklistSurviveARestartFromTheCacheFile)
{
    scantest::ScopedHome home;
    {
        // The cache and the first list live only in this block, so what is restored below can come
        // from nothing but the file.
        auto cache = openPluginCacheFile();
        juce::KnownPluginList list;
        list.addType(cachedPlugin("Alpha", 11));
        list.addType(cachedPlugin("Beta", 12));
        list.addToBlacklist("/usr/lib/vst/Broken.so");
        saveKnownPluginList(list, cache.get());

        // Written at once, not when the cache object goes away.
        EXPECT_TRUE(home.cacheFile().existsAsFile());
    }

    auto xml = juce::parseXML(home.cacheFile());
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("PROPERTIES"));
    auto* value = xml->getChildByAttribute("name", "Plugins");
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->hasTagName("VALUE"));
    auto* known = value->getFirstChildElement();
    ASSERT_NE(known, nullptr);
    EXPECT_TRUE(known->hasTagName("KNOWNPLUGINS"));
    EXPECT_NE(known->getChildByAttribute("name", "Alpha"), nullptr);
    EXPECT_NE(known->getChildByAttribute("name", "Beta"), nullptr);
    EXPECT_EQ(known->getChildByName("BLACKLISTED")->getStringAttribute("id"), "/usr/lib/vst/Broken.so");

    auto reopened = openPluginCacheFile();
    juce::KnownPluginList restored;
    loadKnownPluginList(reopened.get(), restored);
    ASSERT_EQ(restored.getNumTypes(), 2);
    // The ids 11 and 12 are tied to the names, so the check holds in whichever order the restored
    // list keeps its types.
    for (const auto& type : restored.getTypes())
        EXPECT_EQ(type.uniqueId, type.name == "Alpha" ? 11 : 12);
    EXPECT_EQ(restored.getBlacklistedFiles(), juce::StringArray("/usr/lib/vst/Broken.so"));
}

TEST(PluginCache, LivesInTheHomeFolderWithThePedalFileBesideIt)
{
    scantest::ScopedHome home;
    EXPECT_EQ(openPluginCacheFile()->getFile(), home.cacheFile());
    EXPECT_EQ(pluginPedalFile(),
              home.get().getChildFile("Sorvix/Tavrelion/Tavrelion.plugin-cache-i386.current-plugin"));
}

TEST(PluginCache, ACacheThatHoldsNoListLeavesTheListAloneButAnotherRootEmptiesIt)
{
    struct Case
    {
        const char* what;
        const char* content; // null: no file at all
        // Each list starts with one type, so 1 means it was left alone and 0 that loading emptied
        // it.
        int typesAfter;
    };
    // In the last case the Plugins value does hold an element, only with a foreign tag. JUCE's
    // list clears itself before it looks at the root tag, which fits the 0 expected there.
    const Case cases[] = {
        {"no file", nullptr, 1},
        {"not XML", "this is not a properties file", 1},
        {"no Plugins key", "<PROPERTIES><VALUE name=\"Other\" val=\"1\"/></PROPERTIES>", 1},
        {"another root",
         "<PROPERTIES><VALUE name=\"Plugins\"><SOMETHINGELSE><PLUGIN "
         "name=\"X\"/></SOMETHINGELSE></VALUE></PROPERTIES>",
         0},
    };

    for (const auto& c : cases)
    {
        scantest::ScopedHome home;
        if (c.content != nullptr)
        {
            home.cacheFile().getParentDirectory().createDirectory();
            home.cacheFile().replaceWithText(c.content);
        }

        juce::KnownPluginList list;
        list.addType(cachedPlugin("Kept", 1));
        loadKnownPluginList(openPluginCacheFile().get(), list);
        EXPECT_EQ(list.getNumTypes(), c.typesAfter) << c.what;
    }
}

TEST(PluginCache, WithoutACacheNothingIsReadOrWritten)
{
    scantest::ScopedHome home;
    juce::KnownPluginList list;
    list.addType(cachedPlugin("Alone", 1));
    // Both calls must accept a null cache: the save creates no file, and the load does not clear
    // the list, which still counts 1.
    saveKnownPluginList(list, nullptr);
    loadKnownPluginList(nullptr, list);
    EXPECT_EQ(list.getNumTypes(), 1);
    EXPECT_FALSE(home.cacheFile().exists());
}
