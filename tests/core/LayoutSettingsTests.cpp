/*
 * Checks how the editor layout survives from one processor core to the next through the settings
 * file. One test changes the UI state of a core, lets the core go, inspects the stored XML and
 * reads it back with a second core. The other stores texts beyond the accepted limits and expects
 * a new core to start with the defaults. The tests share the one "Layout" entry, so it is removed
 * after each of them.
 */
#include "CoreRig.h"
#include "core/document/UiState.h"
#include "foundation/settings/Settings.h"
#include "root/EditorState.h"
#include "root/PluginProcess.h"

#include <gtest/gtest.h>

namespace
{
using corerig::makeCore;

/** The layout kept in the settings file under "Layout", as the processor core reads and writes it. */
class LayoutSettingsTest : public ::testing::Test
{
protected:
    // Runs after the cores local to the test body are destroyed, so a layout they write on their
    // way out is removed as well and cannot reach the next test.
    void TearDown() override { storeLayoutText({}); }

    // Empty text removes the entry instead of storing an empty one, so the next core finds no
    // layout at all.
    static void storeLayoutText(const juce::String& text)
    {
        auto settings = settings::openSettingsFile();
        if (text.isEmpty())
            settings->removeValue("Layout");
        else
            settings->setValue("Layout", text);
        settings::saveSettings(*settings);
    }

    static juce::String storedLayoutText() { return settings::openSettingsFile()->getValue("Layout"); }

    static std::unique_ptr<PluginProcess> makePlugIn() { return makeCore(juce::AudioProcessor::wrapperType_VST); }

    static void expectDefaults(ui::UiState& state)
    {
        EXPECT_EQ(state.getPage(0), 1);
        EXPECT_EQ(state.getSplitMode(), 0);
        EXPECT_FALSE(state.isConsoleVisible());
        EXPECT_FALSE(state.isParametersVisible());
        EXPECT_TRUE(state.isPropertiesVisible());
        EXPECT_FALSE(state.isShowSearch());
        EXPECT_EQ(state.getUtilityItem(), 0);
    }

    // As a fixture member this outlives the cores, which are locals of the test bodies.
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F(LayoutSettingsTest, TheCoreWritesTheLayoutGroupsInKeyOrderAndTheNextCoreReadsThemBack)
{
    {
        // The core must be destroyed at the end of this scope before the file is read, so that its
        // layout has been written by then.
        auto core = makePlugIn();
        auto& state = core->getEditorState().getUiState();
        state.setConsoleVisible(true);
        state.setSplitMode(1);
        state.setUtilityItem(3);
        state.setShowSearch(true);
    }

    auto stored = juce::parseXML(storedLayoutText());
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->hasTagName("LAYOUT"));

    juce::StringArray groups;
    for (auto* group : stored->getChildIterator())
    {
        EXPECT_TRUE(group->hasTagName("GROUP"));
        groups.add(group->getStringAttribute("name"));
        for (auto* item : group->getChildIterator())
        {
            EXPECT_TRUE(item->hasTagName("TEXT-ITEM"));
            EXPECT_TRUE(item->hasAttribute("name"));
        }
    }
    // The stored order is compared with a case-sensitively sorted copy, so groups written in any
    // other order fail.
    auto sorted = groups;
    sorted.sort(false);
    EXPECT_EQ(groups, sorted);
    for (auto name : {"console", "pages", "parameters", "properties", "sidebar"})
        EXPECT_TRUE(groups.contains(name)) << name;

    auto* console = stored->getChildByAttribute("name", "console");
    ASSERT_NE(console, nullptr);
    auto* visible = console->getChildByAttribute("name", "visible");
    ASSERT_NE(visible, nullptr);
    EXPECT_TRUE(visible->hasTagName("TEXT-ITEM"));
    EXPECT_EQ(visible->getAllSubText(), "true");

    auto next = makePlugIn();
    auto& state = next->getEditorState().getUiState();
    EXPECT_TRUE(state.isConsoleVisible());
    EXPECT_EQ(state.getSplitMode(), 1);
    // The pages were not set on the first core, so 1 and 2 are the values it had by itself.
    EXPECT_EQ(state.getPage(0), 1);
    EXPECT_EQ(state.getPage(1), 2);
    EXPECT_EQ(state.getUtilityItem(), 3);
    EXPECT_TRUE(state.isShowSearch());
}

TEST_F(LayoutSettingsTest, AnOversizedOrTooDeeplyNestedLayoutGivesTheDefaults)
{
    // Each level adds 30 characters, so the nested text comes to about 3 MB.
    const int depth = 100000;
    juce::String deep;
    {
        juce::MemoryOutputStream text;
        text << "<LAYOUT>";
        for (int i = 0; i < depth; ++i)
            text << "<GROUP name=\"console\">";
        for (int i = 0; i < depth; ++i)
            text << "</GROUP>";
        text << "</LAYOUT>";
        deep = text.toString();
    }

    juce::String large;
    {
        juce::MemoryOutputStream text;
        // The text starts with a valid item that would show the console. If the layout were read
        // in spite of its size, expectDefaults would fail on it.
        text << "<LAYOUT><GROUP name=\"console\"><TEXT-ITEM name=\"visible\">true</TEXT-ITEM></GROUP>";
        // The loop ends just past 1 MiB. Each name contains the size reached so far, which makes
        // it unique.
        while (text.getDataSize() < 1024 * 1024 + 16)
            text << "<TEXT-ITEM name=\"x" << (int)text.getDataSize() << "\">padding padding padding</TEXT-ITEM>";
        text << "</LAYOUT>";
        large = text.toString();
    }

    for (const auto& text : {deep, large})
    {
        // The text has to be stored before the core is created, because the core takes its layout
        // from the file at the start. It also replaces whatever the previous round's core left
        // there.
        storeLayoutText(text);
        auto core = makePlugIn();
        expectDefaults(core->getEditorState().getUiState());
    }
}

} // namespace
