/*
 * Checks the lookup of help text by module type, from the shipped JSON, from small inline texts
 * and through the shared instance. The first three tests build their own object from a string. The
 * last one points the home directories at a temporary folder before it asks for the shared
 * instance, because that call mounts the packages.
 */
#include "patch/descriptors/FixedModuleInformation.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

juce::File shippedHelpFile()
{
    return juce::File(TAV_TEST_DATA_DIR).getChildFile("../../../assets/plugin/moduleinfo.json");
}

TEST(FixedModuleInformation, ReadsTheShippedHelpFile)
{
    const auto file = shippedHelpFile();
    ASSERT_TRUE(file.existsAsFile()) << file.getFullPathName();

    FixedModuleInformation info(file.loadFileAsString());
    EXPECT_TRUE(info.hasInfo(6));
    EXPECT_EQ(info.getInfo(7), "Sends any MIDI messages received to the given device.");
    EXPECT_TRUE(info.hasInfo(303));
    EXPECT_FALSE(info.hasInfo(14));
    EXPECT_FALSE(info.hasInfo(134));
    EXPECT_FALSE(info.hasInfo(0));
    // A number above 317 is answered like a type without help: false here and an empty text below.
    EXPECT_FALSE(info.hasInfo(318));
    EXPECT_EQ(info.getInfo(318), "");
}

TEST(FixedModuleInformation, TheFirstNonEmptyTextOfATypeWins)
{
    // Type 22 has only an empty text and counts as having none, while 23 skips its empty entry and
    // takes the next. The entry without a type and the bare string must not spoil the others.
    FixedModuleInformation info(R"({"info": [
        {"type": 21, "text": "Adds `a` and `b`."},
        {"type": 21, "text": "Second text."},
        {"type": 22, "text": ""},
        {"type": 23, "text": ""},
        {"type": 23, "text": "Subtracts."},
        {"text": "no type"},
        "not an object"
    ]})");

    EXPECT_EQ(info.getInfo(21), "Adds `a` and `b`.");
    EXPECT_FALSE(info.hasInfo(22));
    EXPECT_EQ(info.getInfo(23), "Subtracts.");
}

TEST(FixedModuleInformation, ABrokenHelpFileGivesNoHelpAtAll)
{
    // The last text breaks off after type 6 was already given, so a half-read entry must not
    // survive either.
    const char* const files[] = {"",
                                 "not json",
                                 "{\"info\": 5}",
                                 "{\"other\": []}",
                                 "[1, 2]",
                                 "{\"info\": [{\"type\": 6, \"text\": \"cut"};
    for (const char* text : files)
    {
        FixedModuleInformation info(text);
        for (int type = 0; type <= 317; ++type)
            ASSERT_FALSE(info.hasInfo(type)) << text << " " << type;
    }
}

TEST(FixedModuleInformation, TheSharedInstanceReadsTheHelpFromThePluginPackage)
{
    // Mounting the packages writes to the log file: keep it out of the real home.
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getNonexistentChildFile("tav-module-info-home", {});
    ASSERT_TRUE(home.createDirectory());
    const auto homePath = home.getFullPathName();
    setenv("HOME", homePath.toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", (homePath + "/.config").toRawUTF8(), 1);
    setenv("XDG_DATA_HOME", (homePath + "/.local/share").toRawUTF8(), 1);

    auto* info = FixedModuleInformation::getInstance();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info, FixedModuleInformation::getInstance());
    EXPECT_EQ(info->getInfo(6), "Returns events for any MIDI messages that arrive to the selected device.");

    // Deleting the instance must make the next call build and fill a new one.
    delete info;
    auto* again = FixedModuleInformation::getInstance();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->hasInfo(9));

    home.deleteRecursively();
}

} // namespace
