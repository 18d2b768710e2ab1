#include "VstHostRig.h"
#include "operators/MacroOperator.h"
#include "support/DeepDocuments.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
/** The inputs that once hung or crashed the host-state decoder, as a host hands them over. */
std::vector<juce::MemoryBlock> fuzzFindings()
{
    std::vector<juce::MemoryBlock> found;
    const juce::File folder(TAV_FUZZ_REGRESSIONS_DIR "/host-state");
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false))
    {
        found.emplace_back();
        file.loadFileAsData(found.back());
    }
    return found;
}

juce::MemoryBlock hostStateOf(const std::string& text)
{
    juce::MemoryBlock state("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian((juce::uint32)text.size());
    state.append(&length, sizeof(length));
    state.append(text.data(), text.size() + 1);
    return state;
}

/** Hands the plug-in a state the way a host restores one, then one named
    `name`, and answers whether the plug-in took the second: it applies states
    on its own message thread, so this shows that thread got past the first.
*/
bool takesAStateAfter(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& hostile,
                      const juce::String& name)
{
    juce::MemoryBlock current;
    juce::VSTPluginFormat::getChunkData(&plugin, current, true);
    auto program = juce::AudioProcessor::getXmlFromBinary(current.getData(), (int)current.getSize());
    program->setAttribute("Name", name);
    juce::MemoryBlock named;
    juce::AudioProcessor::copyXmlToBinary(*program, named);

    juce::VSTPluginFormat::setChunkData(&plugin, hostile.getData(), (int)hostile.getSize(), true);
    juce::VSTPluginFormat::setChunkData(&plugin, named.getData(), (int)named.getSize(), true);
    return programNameOf(waitForChunk(plugin, [&](auto& chunk) { return programNameOf(chunk) == name; })) ==
           name;
}

TEST_F(VstHost, OurPlugInRefusesTheStatesThatHungOrCrashedItsDecoderAndCarriesOn)
{
    const auto findings = fuzzFindings();
    ASSERT_GE(findings.size(), 3u);

    for (const auto& finding : findings)
    {
        auto plugin = load(TAV_VST_PLUGIN);
        ASSERT_NE(plugin, nullptr);
        juce::MemoryBlock before;
        juce::VSTPluginFormat::getChunkData(plugin.get(), before, true);

        juce::VSTPluginFormat::setChunkData(plugin.get(), finding.getData(), (int)finding.getSize(), true);
        juce::Thread::sleep(200);
        juce::MemoryBlock after;
        juce::VSTPluginFormat::getChunkData(plugin.get(), after, true);
        EXPECT_EQ(after, before);

        EXPECT_TRUE(takesAStateAfter(*plugin, finding, "Still here"));
        plugin = nullptr; // closing must not hang either
    }
}

TEST_F(VstHost, OurPlugInSurvivesAStateSixtyThousandElementsDeepAndPlaysAfterwards)
{
    const auto echo = makeEchoState();
    ASSERT_GT(echo.getSize(), 0u);

    auto plugin = load(TAV_VST_PLUGIN);
    ASSERT_NE(plugin, nullptr);

    for (const auto& deep :
         {testsupport::deepProgram(60000), testsupport::deepMacroProgram(60000, MacroOperator::typeId)})
    {
        ASSERT_TRUE(takesAStateAfter(*plugin, hostStateOf(deep), "Survived"));
    }

    ASSERT_TRUE(juce::VSTPluginFormat::setChunkData(plugin.get(), echo.getData(), (int)echo.getSize(), true));
    ASSERT_EQ(
        programNameOf(waitForChunk(*plugin, [](auto& chunk) { return programNameOf(chunk) == "Echo"; })),
        "Echo");
    juce::Thread::sleep(300); // the operators bind their devices on the plug-in's message thread

    EXPECT_FALSE(echoedNotePositions(*plugin).empty());
    plugin = nullptr;
}

} // namespace
