/*
 * Loads the built plug-in through JUCE's VST 2 host and checks what a host can observe: its
 * identity, output pins, silence, saved state, editor size and returned MIDI. Each test loads its
 * own instance through the shared fixture. State is handed over as a chunk and applied later on
 * the plug-in's message thread, so tests that change it poll until the new state shows before
 * going on. The settings check relies on the test home having replaced the user's folders before
 * the plug-in reads them.
 */
#include "TestHome.h"
#include "VstHostRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

namespace
{
TEST_F(VstHost, OurPlugInLoadsWithItsNameVendorVersionCategoryAndParameters)
{
    juce::PluginDescription description;
    // The description is copied from the file scan, before the instance is created, so the checks
    // on it cover what a host learns while scanning.
    auto plugin = load(TAV_VST_PLUGIN, &description);
    ASSERT_NE(plugin, nullptr);

    EXPECT_EQ(description.manufacturerName, "Sorvix");
    EXPECT_TRUE(description.isInstrument);
    EXPECT_EQ(plugin->getName(), "Tavrelion");

    // The plug-in's own answers, as a host asks them through the VST 2 dispatcher.
    constexpr int getEffectName = 45, getPlugCategory = 35, getVendorString = 47, getProductString = 48,
                  getVendorVersion = 49;
    constexpr int synthCategory = 2;
    char text[256] = {};
    juce::VSTPluginFormat::dispatcher(plugin.get(), getEffectName, 0, 0, text, 0.0f);
    EXPECT_STREQ(text, "Tavrelion");
    // Cleared between queries so that one which writes nothing leaves an empty string, not the
    // previous answer.
    std::fill(std::begin(text), std::end(text), 0);
    juce::VSTPluginFormat::dispatcher(plugin.get(), getVendorString, 0, 0, text, 0.0f);
    EXPECT_STREQ(text, "Sorvix");
    std::fill(std::begin(text), std::end(text), 0);
    juce::VSTPluginFormat::dispatcher(plugin.get(), getProductString, 0, 0, text, 0.0f);
    EXPECT_STREQ(text, "Tavrelion");
    // The version and the category come back as the dispatcher's return value, so no text buffer
    // is passed.
    EXPECT_EQ(juce::VSTPluginFormat::dispatcher(plugin.get(), getVendorVersion, 0, 0, nullptr, 0.0f), 1050);
    EXPECT_EQ(juce::VSTPluginFormat::dispatcher(plugin.get(), getPlugCategory, 0, 0, nullptr, 0.0f),
              synthCategory);

    auto& parameters = plugin->getParameters();
    ASSERT_EQ(parameters.size(), 256);
    // Names carry the zero-based index padded to three digits, so the 256 parameters run from 000
    // to 255.
    EXPECT_EQ(parameters[0]->getName(64), "Param000");
    EXPECT_EQ(parameters[255]->getName(64), "Param255");
}

TEST_F(VstHost, OurPlugInFillsOutputPinPropertiesWithinTheLayoutHostsAllocate)
{
    auto plugin = load(TAV_VST_PLUGIN);
    ASSERT_NE(plugin, nullptr);

    // Pin properties as hosts lay them out: label[64], flags, arrangement type,
    // shortLabel[8], then 48 reserved bytes; 128 in all. The block behind them
    // must stay untouched.
    constexpr int getOutputProperties = 34;
    constexpr size_t pinSize = 128, flagsAt = 64, arrangementAt = 68, shortLabelAt = 72;
    constexpr std::int32_t isActive = 1 << 0, isStereo = 1 << 1, stereoArrangement = 1;
    constexpr unsigned char untouched = 0xA5;
    for (int channel : {0, 1})
    {
        SCOPED_TRACE(channel);
        // Twice the size of one answer: the first 128 bytes receive the properties and the other
        // 128 are a guard whose fill value reveals an overrun.
        unsigned char block[pinSize * 2];
        std::fill(std::begin(block), std::end(block), untouched);
        ASSERT_EQ(
            juce::VSTPluginFormat::dispatcher(plugin.get(), getOutputProperties, channel, 0, block, 0.0f), 1);

        std::int32_t flags = 0, arrangement = 0;
        // Copied out because a byte array need not be aligned for a 32-bit read.
        std::memcpy(&flags, block + flagsAt, sizeof flags);
        std::memcpy(&arrangement, block + arrangementAt, sizeof arrangement);
        EXPECT_NE(flags & isActive, 0);
        EXPECT_EQ((flags & isStereo) != 0, channel == 0) << "the left channel opens a stereo pair";
        EXPECT_EQ(arrangement, stereoArrangement);
        const auto* label = reinterpret_cast<const char*>(block);
        EXPECT_GT(std::strlen(label), 0u);
        if (channel == 0)
        {
            // The first pin carries the name of the whole bus; for the second it is enough that
            // the label is not empty.
            EXPECT_EQ(juce::String(label), plugin->getBus(false, 0)->getName());
        }
        // The field covers bytes 72 to 79, so a length of at most 8 means a terminating zero was
        // found no later than byte 80.
        EXPECT_LE(std::strlen(reinterpret_cast<const char*>(block + shortLabelAt)), 8u);
        EXPECT_TRUE(std::all_of(block + pinSize, std::end(block), [](auto b) { return b == untouched; }));
    }
    // So a host pairs them up as the plug-in declares its outputs: stereo buses.
    ASSERT_EQ(plugin->getBusCount(false), 16);
    for (int bus = 0; bus < plugin->getBusCount(false); ++bus)
        EXPECT_EQ(plugin->getBus(false, bus)->getCurrentLayout(), juce::AudioChannelSet::stereo()) << bus;
}

TEST_F(VstHost, OurPlugInProcessesHundredsOfBlocksAndRoundTripsItsState)
{
    auto plugin = load(TAV_VST_PLUGIN);
    ASSERT_NE(plugin, nullptr);

    // A note is held from the first block, so exact zero shows that the initial patch makes no
    // sound of its own. The run is 300 times 512, or 153,600 samples, about three and a half
    // seconds.
    EXPECT_EQ(play(*plugin, 300), 0.0f);

    juce::MemoryBlock first, second;
    plugin->getStateInformation(first);
    ASSERT_GT(first.getSize(), 0u);
    plugin->setStateInformation(first.getData(), (int)first.getSize());
    plugin->getStateInformation(second);
    EXPECT_EQ(first, second);

    plugin = nullptr; // closing must be clean
}

TEST_F(VstHost, OurPlugInsEditorOpensAtTheDefaultSizeAndKeepsThePlugInsOwnSizeKeys)
{
    // An unset variable gives a null pointer, which becomes an empty string, so unset and empty
    // both skip the test.
    if (juce::String(std::getenv("DISPLAY")).isEmpty())
        GTEST_SKIP() << "the editor needs an X display";

    auto plugin = load(TAV_VST_PLUGIN);
    ASSERT_NE(plugin, nullptr);

    for (int opening = 0; opening < 2; ++opening)
    {
        // A host closes the plug-in's window and opens it again: the same size each time.
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->getWidth(), 1085);
        EXPECT_EQ(editor->getHeight(), 675);
        // Must come before the editor is destroyed at the end of the turn: it makes the processor
        // forget its active editor, so the second opening creates a new one instead of returning
        // the old pointer.
        plugin->editorBeingDeleted(editor.get());
    }
    // The instance is closed before the settings are read, so anything it writes while closing is
    // in the file.
    plugin = nullptr;

    // The plug-in writes its own size keys and leaves the standalone program's alone.
    const auto settings = juce::parseXML(getTestHome().getChildFile(".config/Sorvix/Tavrelion.xml"));
    ASSERT_NE(settings, nullptr);
    auto* width = settings->getChildByAttribute("name", "UiWidth");
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->getStringAttribute("val"), "1085");
    EXPECT_EQ(settings->getChildByAttribute("name", "AppUiWidth"), nullptr);
}

TEST_F(VstHost, ASecondInstanceRestoresTheStateTheHostSavedFromTheFirst)
{
    auto first = load(TAV_VST_PLUGIN);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->acceptsMidi());
    EXPECT_TRUE(first->producesMidi());

    // Change a section's content the way a host would see it: through the state.
    // The chunk is our own state; the host keeps it wrapped in its program format.
    juce::MemoryBlock initial;
    ASSERT_TRUE(juce::VSTPluginFormat::getChunkData(first.get(), initial, true));
    auto program = juce::AudioProcessor::getXmlFromBinary(initial.getData(), (int)initial.getSize());
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->hasTagName("Program"));
    auto* volume = program->getChildByName("MetronomeSettings")->getChildByName("Volume");
    ASSERT_NE(volume, nullptr);
    // Text is stored as child elements and adding appends, so without this the old value would
    // stay in front of the new one.
    volume->deleteAllTextElements();
    volume->addTextElement("0.3");
    // The name doubles as a marker: it travels in the same state as the volume, so polling for it
    // tells when the edit has been applied.
    program->setAttribute("Name", "Saved by the host");
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary(*program, edited);
    ASSERT_TRUE(
        juce::VSTPluginFormat::setChunkData(first.get(), edited.getData(), (int)edited.getSize(), true));

    const auto saved =
        waitForChunk(*first, [](auto& chunk) { return programNameOf(chunk) == "Saved by the host"; });
    auto savedProgram = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int)saved.getSize());
    ASSERT_NE(savedProgram, nullptr);
    EXPECT_EQ(savedProgram->getStringAttribute("Name"), "Saved by the host");
    EXPECT_EQ(savedProgram->getChildByName("MetronomeSettings")->getChildElementAllSubText("Volume", {}),
              "0.3");

    juce::MemoryBlock hostSaved;
    // This is the wrapped form a host stores, unlike the bare chunk in the variable above, so the
    // second instance is restored from exactly what a host would keep.
    first->getStateInformation(hostSaved);
    // Destroyed before the second is loaded, so the state can reach that one only through the
    // saved block.
    first = nullptr;

    auto second = load(TAV_VST_PLUGIN);
    ASSERT_NE(second, nullptr);
    second->setStateInformation(hostSaved.getData(), (int)hostSaved.getSize());
    // Waits for the whole chunk to match, not just the name. If it never does, the last chunk read
    // is returned and the comparison below fails.
    const auto restored = waitForChunk(*second, [&](auto& chunk) { return chunk == saved; });
    EXPECT_EQ(saved, restored);
}

TEST_F(VstHost, OurPlugInPlaysANoteThroughItsPatchBackToTheHost)
{
    const auto echo = makeEchoState();
    ASSERT_GT(echo.getSize(), 0u);

    auto plugin = load(TAV_VST_PLUGIN);
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(juce::VSTPluginFormat::setChunkData(plugin.get(), echo.getData(), (int)echo.getSize(), true));
    const auto loaded = waitForChunk(*plugin, [](auto& chunk) { return programNameOf(chunk) == "Echo"; });
    ASSERT_EQ(programNameOf(loaded), "Echo");
    juce::Thread::sleep(300); // the operators bind their devices on the plug-in's message thread

    // Asked for only after the wait above, because the helper gives up after four blocks, far too
    // short a time for devices still being bound.
    const auto echoed = echoedNotePositions(*plugin);
    ASSERT_FALSE(echoed.empty());
    // The note goes in at sample 100 of its block, so it may come back anywhere from 100 to 123.
    // The position counts within the block that returned it and does not say which block that was.
    EXPECT_GE(echoed[0], 100);
    EXPECT_LT(echoed[0], 100 + 24);
}

TEST_F(VstHost, AThirdPartySynthGivesSoundOnANote)
{
    const juce::File kars("/usr/lib/vst/Kars-vst.so");
    // The synth is an optional system package, so a machine without it skips the test instead of
    // failing.
    if (!kars.existsAsFile())
        GTEST_SKIP() << "dpf-plugins-vst is not installed";

    auto plugin = load(kars.getFullPathName());
    ASSERT_NE(plugin, nullptr);
    // Forty blocks are 20,480 samples, nearly half a second with the note held. The loudest sample
    // has to pass 0.01, so faint noise near zero does not count as sound.
    EXPECT_GT(play(*plugin, 40), 0.01f);
}

} // namespace
