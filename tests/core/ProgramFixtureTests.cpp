#include "CoreRig.h"
#include "TestHome.h"
#include "core/document/DocumentState.h"
#include "core/presets/PresetWriter.h"
#include "root/PluginProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <mutex>

namespace
{
const juce::File fixture = juce::File(TAV_TEST_DATA_DIR).getChildFile("program.xml");

/** A headless core, so every section in the document is the real one the core registers. */
class ProgramFixture : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<PluginProcess> core{makeCore()};
    DocumentState& document = core->getDocumentState();
    testsupport::TempFolder folder{"tav-program-fixture"};

    static std::unique_ptr<PluginProcess> makeCore()
    {
        return corerig::makeCore(juce::AudioProcessor::wrapperType_Standalone);
    }

    // Loads and resets hold the document lock, as the preset service does.
    void load(const juce::String& text)
    {
        const auto root = juce::parseXML(text);
        ASSERT_NE(root, nullptr);
        const std::lock_guard<std::recursive_mutex> lock(core->getDocumentMutex());
        document.loadXml(*root, "[User]/Fixture.xml");
    }

    void reset()
    {
        const std::lock_guard<std::recursive_mutex> lock(core->getDocumentMutex());
        document.resetToDefault();
    }

    /** The document as the preset writer puts it in a file. */
    juce::String write() const
    {
        const auto file = folder / "Fixture.xml";
        PresetWriter().write(*document.toXml(), file);
        return file.loadFileAsString();
    }
};
} // namespace

TEST_F(ProgramFixture, AProgramCoveringEverySectionLoadsAndWritesBackTheSameText)
{
    ASSERT_TRUE(fixture.existsAsFile());
    const auto text = fixture.loadFileAsString();

    load(text);

    EXPECT_EQ(document.getPresetAttributes().getName(), "Fixture");
    EXPECT_EQ(write(), text);
}

TEST_F(ProgramFixture, AResetInBetweenAndASecondLoadBringBackTheSameText)
{
    const auto text = fixture.loadFileAsString();
    load(text);

    reset();
    const auto defaults = write();
    EXPECT_NE(defaults, text);
    // The default document has none of the fixture's track, operators, row or curve.
    for (auto* content : {"<Track ", "<Module ", "<Row ", "<Curve ", "<Lane "})
        EXPECT_FALSE(defaults.contains(content)) << content;

    load(text);
    EXPECT_EQ(write(), text);

    load(text);
    EXPECT_EQ(write(), text);
}
