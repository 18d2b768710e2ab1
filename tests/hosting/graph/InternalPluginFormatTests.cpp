/*
 * Tests the format that describes and creates the graph's four I/O processors, the windows that
 * show plug-in editors, and the initial state of the plug-in scanner. The format tests follow a
 * type number to a description, on to an identifier string and back to a live processor. The
 * window tests install a stub with an editor in a FilterGraphRig, open its window through the
 * graph and close it there too; they are skipped without a display.
 */
#include "graph/GraphTestSupport.h"

#include "hosting/graph/PluginWindow.h"
#include "hosting/mixer/PluginScanner.h"

#include <gtest/gtest.h>

namespace
{
using IO = MivoAudioProcessorGraph::AudioGraphIOProcessor;

TEST(GraphIoFormat, DescribesTheFourDoorsInTypeOrderAndNothingElse)
{
    InternalPluginFormat format;
    const char* names[] = {"Audio Input", "Audio Output", "Midi Input", "Midi Output"};
    for (int type = 0; type < 4; ++type)
    {
        auto description = format.getDescription(type);
        ASSERT_NE(description, nullptr) << type;
        EXPECT_EQ(description->name, names[type]);
        EXPECT_EQ(description->pluginFormatName, "graph-io");
    }
    // The numbers just outside the range 0 to 3 must give null rather than a neighbouring
    // description.
    for (int type : {-1, 4})
        EXPECT_EQ(format.getDescription(type), nullptr) << type;

    juce::OwnedArray<juce::PluginDescription> all;
    format.getAllTypes(all);
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[3]->name, "Midi Output");
    EXPECT_FALSE(format.canScanForPlugins());
}

// Goes full circle for each type: description, identifier string, description found again, created
// processor. The type read from the processor at the end must be the number it began with.
TEST(GraphIoFormat, CreatesTheDoorThatAnIdentifierStringNames)
{
    // Declared before the formats so that it outlives them.
    testsupport::MessageLoop loop;
    juce::AudioPluginFormatManager formats;
    formats.addFormat(new InternalPluginFormat());

    for (int type = 0; type < 4; ++type)
    {
        const auto identifier = InternalPluginFormat().getDescription(type)->createIdentifierString();
        auto description = InternalPluginFormat().findDescription(identifier);
        ASSERT_NE(description, nullptr) << identifier;

        juce::String error;
        auto instance = formats.createPluginInstance(*description, 44100.0, 512, error);
        auto* io = dynamic_cast<IO*>(instance.get());
        ASSERT_NE(io, nullptr) << identifier;
        EXPECT_EQ(io->getType(), type);
        EXPECT_TRUE(error.isEmpty());
    }
    EXPECT_EQ(InternalPluginFormat().findDescription("graph-io-Nothing-0-0"), nullptr);
}

TEST(GraphIoFormat, RefusesADescriptionOfNoDoor)
{
    testsupport::MessageLoop loop;
    juce::AudioPluginFormatManager formats;
    formats.addFormat(new InternalPluginFormat());
    auto description = *InternalPluginFormat().getDescription(IO::audioInputNode);
    // Name and format still belong to the audio input, so the refusal can only come from the id.
    description.uniqueId = 12345;

    juce::String error;
    EXPECT_EQ(formats.createPluginInstance(description, 44100.0, 512, error), nullptr);
    EXPECT_EQ(error, "Invalid plug-in type");
}

TEST(PluginWindow, OpensAtARandomPlaceFirstAndWhereItWasMovedToAfterwards)
{
    GRAPHTEST_REQUIRE_DISPLAY();
    graphtest::FilterGraphRig rig;
    juce::Component page;
    graphtest::StubSetup withEditor;
    withEditor.withEditor = true;
    rig.graph->addNode(10, rig.stubs->install(withEditor));
    auto* node = rig.graph->getNode(10);

    auto* window = rig.graph->getOrCreateWindow(node, &page, false, true);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Both coordinates of a first opening must lie between 100 and 499.
    for (int position : {window->getX(), window->getY()})
    {
        EXPECT_GE(position, 100);
        EXPECT_LE(position, 499);
    }

    // The x of 612 lies outside the random range, so the second opening cannot land there by
    // chance.
    window->setTopLeftPosition(612, 345);
    // The old pointer must not be used after this; the window is asked for again below.
    rig.graph->closeWindow(*window);
    EXPECT_EQ(juce::TopLevelWindow::getNumTopLevelWindows(), 0);

    window = rig.graph->getOrCreateWindow(node, &page, false, true);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getPosition(), juce::Point<int>(612, 345));
    EXPECT_EQ(window->getDesktopScaleFactor(), 1.0f);
}

// The target records the key and declines it by returning false, yet the window still reports it
// as handled. What the target returns does not decide the window's answer.
TEST(PluginWindow, PassesKeysToItsKeyTarget)
{
    GRAPHTEST_REQUIRE_DISPLAY();
    struct KeyTarget : juce::Component
    {
        bool keyPressed(const juce::KeyPress& key) override
        {
            keys.push_back(key);
            return false;
        }
        std::vector<juce::KeyPress> keys;
    };

    graphtest::FilterGraphRig rig;
    // Declared after the rig, so the page is destroyed while the graph still holds the open
    // window; the window has to cope with that, as the next test checks.
    KeyTarget page;
    graphtest::StubSetup withEditor;
    withEditor.withEditor = true;
    rig.graph->addNode(10, rig.stubs->install(withEditor));
    auto* window = rig.graph->getOrCreateWindow(rig.graph->getNode(10), &page, false, true);
    ASSERT_NE(window, nullptr);

    EXPECT_TRUE(window->keyPressed(juce::KeyPress('z')));
    ASSERT_EQ(page.keys.size(), 1u);
    EXPECT_EQ(page.keys[0], juce::KeyPress('z'));
}

TEST(PluginWindow, OutlivesItsKeyTarget)
{
    GRAPHTEST_REQUIRE_DISPLAY();
    graphtest::FilterGraphRig rig;
    auto page = std::make_unique<juce::Component>();
    graphtest::StubSetup withEditor;
    withEditor.withEditor = true;
    rig.graph->addNode(10, rig.stubs->install(withEditor));
    auto* window = rig.graph->getOrCreateWindow(rig.graph->getNode(10), page.get(), false, true);
    ASSERT_NE(window, nullptr);

    // The page a window was opened from can be closed first; the window then keeps its keys and
    // gives the focus to nobody when it goes.
    page.reset();
    // The key counts as handled even though there is no target left to receive it.
    EXPECT_TRUE(window->keyPressed(juce::KeyPress('z')));
    rig.graph->closeWindow(*window);
    EXPECT_EQ(juce::TopLevelWindow::getNumTopLevelWindows(), 0);
}

// Making a scanner must not start a scan by itself.
TEST(PluginScanner, IsIdleOnceMade)
{
    juce::KnownPluginList known;
    mixer::PluginScanner scanner(known);
    EXPECT_EQ(scanner.getState(), mixer::PluginScanner::idle);
}

} // namespace
