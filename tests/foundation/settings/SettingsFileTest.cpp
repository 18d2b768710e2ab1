/*
 * Checks how SettingsFile opens, saves and refuses property files on disk. Each test prepares a
 * file in its own temporary folder, opens it, and compares the values and the file path it
 * reports. A file that can't be accepted gives an object with no values that still points at that
 * file, so callers get a usable object either way.
 */
#include "TempFolder.h"
#include "support/DeepDocuments.h"

#include "foundation/settings/PropertiesXml.h"
#include "foundation/settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
juce::StringPairArray onePair(const juce::String& key, const juce::String& value)
{
    // False makes the keys case-sensitive, so the pair keeps its exact spelling.
    juce::StringPairArray pairs(false);
    pairs.set(key, value);
    return pairs;
}

TEST(SettingsFile, aValueDenseWithReferencesOpensWholeAndSurvivesASave)
{
    // A deep element stored as a string: too deep to be kept as XML, so it is
    // written escaped into "val", 4 MB of references.
    TempFolder folder;
    const auto file = folder / "settings.xml";
    const auto layout = juce::String(testsupport::nestedElements(220000));
    ASSERT_TRUE(settings::writePropertiesFile(file, onePair("Layout", layout)));
    // Guards the setup: a smaller file would not exercise the large escaped value.
    ASSERT_GT(file.getSize(), 4000000);

    {
        settings::SettingsFile opened(file, {});
        EXPECT_EQ(opened.getFile(), file);
        EXPECT_EQ(opened.getValue("Layout"), layout);

        opened.setValue("Author", "Ann");
        ASSERT_TRUE(opened.saveMerged());
    }

    // The first object is gone by now, so both values must come from the disk.
    settings::SettingsFile reopened(file, {});
    EXPECT_EQ(reopened.getValue("Layout"), layout);
    EXPECT_EQ(reopened.getValue("Author"), "Ann");
}

TEST(SettingsFile, keysFollowTheCaseRuleOfTheOptions)
{
    TempFolder folder;
    const auto file = folder / "settings.xml";
    ASSERT_TRUE(settings::writePropertiesFile(file, onePair("Author", "Ann")));

    // The same file is opened under both rules; "AUTHOR" finds "Author" only when case is ignored.
    for (const bool ignoreCase : {false, true})
    {
        juce::PropertiesFile::Options options;
        options.ignoreCaseOfKeyNames = ignoreCase;

        settings::SettingsFile opened(file, options);
        EXPECT_EQ(opened.getValue("Author"), "Ann");
        EXPECT_EQ(opened.containsKey("AUTHOR"), ignoreCase);
    }
}

TEST(SettingsFile, aFileThatIsMissingOrRefusedGivesEmptySettingsAndIsStillItsFile)
{
    TempFolder folder;
    const auto file = folder / "settings.xml";

    // JUCE's own loader reads a file in its binary form: this one must not.
    const auto writeBinary = [&file]
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsBinary;
        juce::PropertiesFile binary(file, options);
        binary.setValue("Author", "Binary");
        return binary.save();
    };

    struct Case
    {
        const char* what;
        std::function<bool()> write;
    };

    // The cases run in turn on one path, each replacing what the last one left. The second passes
    // its length because it is raw data: 12 bytes of <PROPERTIES> and one 0xff, a byte that can't
    // occur in UTF-8, make 13.
    const Case cases[] = {
        {"missing", [&file] { return file.deleteFile(); }},
        {"not UTF-8", [&file] { return file.replaceWithData("<PROPERTIES>\xff", 13); }},
        {"a DOCTYPE",
         [&file]
         {
             return file.replaceWithText("<!DOCTYPE P [<!ENTITY e \"x\">]><PROPERTIES><VALUE name=\"Author\" "
                                         "val=\"&e;\"/></PROPERTIES>");
         }},
        {"another root",
         [&file] { return file.replaceWithText("<OTHER><VALUE name=\"Author\" val=\"x\"/></OTHER>"); }},
        {"JUCE's binary form", writeBinary},
    };

    for (const auto& c : cases)
    {
        // Without this check a failed write would leave the previous case's file to be tested
        // again.
        ASSERT_TRUE(c.write()) << c.what;

        settings::SettingsFile opened(file, {});
        EXPECT_TRUE(opened.getAllProperties().getAllKeys().isEmpty()) << c.what;
        EXPECT_EQ(opened.getFile(), file) << c.what;
    }
}

} // namespace
