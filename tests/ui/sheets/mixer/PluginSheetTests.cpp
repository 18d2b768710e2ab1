// The sheet of a hosted plug-in over a test processor of format "VST" in a real
// mixer and graph. Set TAV_PLUGIN_SHEET_PNG to a file name to save a snapshot.

#include "ui/sheets/mixer/PluginProperties.h"

#include "foundation/queues/InnerEventQueue.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/UndoHistory.h"
#include "hosting/mixer/DpiUnawarePlugins.h"
#include "hosting/mixer/MixerTestSupport.h"
#include "hosting/mixer/PluginConfig.h"
#include "hosting/mixer/TrackActions.h"
#include "mappings/ControllerMapper.h"
#include "mappings/ControllerMappings.h"
#include "mappings/LocalMappings.h"
#include "mappings/base/SourceProviders.h"
#include "support/PngFile.h"
#include "ui/sheets/mixer/PluginSheetEditor.h"
#include "ui/sheets/mixer/PluginSheetRig.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/properties/BoolProperty.h"
#include "widgets/properties/ButtonProperty.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/PropertiesDisplay.h"
#include "widgets/properties/TextProperty.h"

#include <gtest/gtest.h>

namespace
{
using namespace pluginsheetrig;

// Holds a mixer with one track and a plug-in format that is registered but not yet used. The
// plug-in is inserted by insertAndShow and not by the constructor, so a test can first change what
// the format will create, such as its number of programs.
struct PluginSheetTest : ::testing::Test
{
    PluginSheetTest()
    {
        format = new TestFormat();
        h.formats.addFormat(format);
        h.known.addType(TestInstance::describe());
        track = h.mixer.createTrack("Keys", juce::Colours::red,
                                    *mixer::Track::parseId("0123456789abcdef0123456789abcdef"),
                                    {100, 101, 102, 103, 104, 105, 106, 107}, -1);
    }

    ~PluginSheetTest() override
    {
        // The sheet leaves its buttons before the display deletes the rows that hold them.
        sheet.reset();
        display.clear(PropertiesDisplay::PendingInput::drop);
    }

    // Inserts the plug-in, looks up its config and instance, then builds the sheet and lays out
    // its rows. A failed ASSERT leaves only this helper, not the calling test, so the pointers not
    // yet set stay null.
    void insertAndShow()
    {
        ASSERT_TRUE(
            mixer::makeInsertPDNodeAction(h.mixer, track->getId(), nodeId, TestInstance::describe(), -1)
                ->perform());
        config = h.mixer.findPluginConfig(nodeId);
        ASSERT_NE(config, nullptr);
        // The cast gives the tests the concrete class, whose current program they read directly.
        instance = dynamic_cast<TestInstance*>(config->getInstance());
        ASSERT_NE(instance, nullptr);
        sheet = mixer::makePluginProperties(instance, h.mixer, *track, *config, display, editor);
        sheet->showProperties();
        display.setBounds(0, 0, 300, 800);
        display.updateLayout();
    }

    // Gives null when the group or the row is missing. Tests use that to check that a row is
    // absent; those that dereference the result rely on the row being there.
    PropertyEditor* find(const char* group, const char* name)
    {
        auto* g = display.findGroup(group);
        for (int i = 0; g != nullptr && i < g->getNumProperties(); ++i)
            if (g->getProperty(i)->getName() == name)
                return g->getProperty(i);
        return nullptr;
    }
    juce::String text(const char* group, const char* name)
    {
        auto* row = dynamic_cast<TextProperty*>(find(group, name));
        return row != nullptr ? row->getController().getValue() : "<none>";
    }
    juce::StringArray groups()
    {
        juce::StringArray names;
        for (int i = 0; i < display.getNumGroups(); ++i)
            names.add(display.getGroup(i)->getName());
        return names;
    }

    mixertest::MixerHarness h;
    TestFormat* format = nullptr;
    mixer::Track* track = nullptr;
    // Lies outside the track's own node ids, 100 to 107.
    const int nodeId = 500;
    mixer::PluginConfig* config = nullptr;
    TestInstance* instance = nullptr;
    // Refers to the graph in h, so it is declared after h. The sheet is given both the editor and
    // the display and is declared after them, so it is destroyed before either.
    Editor editor{h.graph};
    PropertiesDisplay display;
    std::unique_ptr<mixer::PluginProperties> sheet;
};

TEST_F(PluginSheetTest, ALoadedVstPluginShowsEveryGroupWithItsDescriptionAndPrograms)
{
    insertAndShow();
    EXPECT_EQ(groups().joinIntoString(","), "General,Input/Output,Latency,Presets,Parameters");
    EXPECT_EQ(text("General", "Status"), "Loaded");
    EXPECT_EQ(text("General", "Type"), "Instrument");
    EXPECT_EQ(text("General", "Format"), "VST");
    EXPECT_EQ(text("General", "Manufacturer"), "Acme");
    EXPECT_EQ(text("Input/Output", "Audio Outputs"), "2");
    EXPECT_EQ(text("Input/Output", "MIDI Inputs"), "1");
    EXPECT_NE(find("General", "Plug-in Editor"), nullptr);

    auto& program = dynamic_cast<DropDownProperty&>(*find("Presets", "Program"));
    auto items = program.getController().getItems();
    ASSERT_EQ(items.size(), 3u);
    // TestInstance returns an empty name for program 0, which the list replaces with "Unnamed";
    // program 2 keeps its own name.
    EXPECT_EQ(items[0].text, "Unnamed");
    EXPECT_EQ(items[2].text, "Program 2");
    EXPECT_EQ(program.getNumComponents(), 3); // the drop-down and both program buttons
    EXPECT_NE(find("Presets", "Bank"), nullptr);
    // Item ids are program indexes, so id 2 sets program 2. The change goes straight to the
    // instance and leaves no undo step.
    program.getController().setSelectedItem(2);
    EXPECT_EQ(instance->current, 2);
    EXPECT_EQ(editor.steps(), 0);

    EXPECT_EQ(display.findGroup("Parameters")->getNumProperties(), 3);
    EXPECT_EQ(display.findGroup("Parameters")->getProperty(1)->getName(), "Param 1");

    if (auto file = juce::SystemStats::getEnvironmentVariable("TAV_PLUGIN_SHEET_PNG", {}); file.isNotEmpty())
    {
        testsupport::writePng(display.createComponentSnapshot(display.getLocalBounds()), juce::File(file));
    }
}

TEST_F(PluginSheetTest, OneProgramShowsNoBankRow)
{
    // Has to come before insertAndShow, because the format reads it when it creates the instance.
    // A single program removes the Bank row, but the Program row keeps its drop-down and two
    // buttons.
    format->numPrograms = 1;
    insertAndShow();
    EXPECT_EQ(find("Presets", "Bank"), nullptr);
    EXPECT_EQ(dynamic_cast<DropDownProperty&>(*find("Presets", "Program")).getNumComponents(), 3);
}

TEST_F(PluginSheetTest, AParameterDragIsLiveAndOneUndoStepThatTheFrameTickLeavesAlone)
{
    insertAndShow();
    auto& row = dynamic_cast<HorizontalSliderProperty&>(*display.findGroup("Parameters")->getProperty(0));
    auto& controller = row.getController();
    auto* parameter = instance->getParameters()[0];
    // 0.25 is the default TestInstance gives its parameters. Their range is 0 to 1, so the
    // normalised value and the shown value are the same number.
    EXPECT_FLOAT_EQ((float)controller.getValue(), 0.25f);

    // From here to endChange the drag is open: values reach the parameter at once, but the undo
    // step is recorded for the whole drag.
    controller.beginChange(0.25);
    controller.setValue(0.5);
    EXPECT_FLOAT_EQ(parameter->getValue(), 0.5f);
    parameter->setValue(0.75f); // the plug-in moves it meanwhile
    editor.perFrame.callListeners();
    // The parameter went to 0.5 and then 0.75, yet the tick does not pull either value into the
    // controller while the drag is open; it still reports 0.25.
    EXPECT_FLOAT_EQ((float)controller.getValue(), 0.25f);
    controller.setValue(0.6);
    controller.endChange(0.6);
    EXPECT_EQ(editor.steps(), 1);

    // With the drag closed, a tick must leave the controller on the final 0.6.
    editor.perFrame.callListeners();
    EXPECT_FLOAT_EQ((float)controller.getValue(), 0.6f);

    // Undo returns to 0.25, the value the drag began with, and not to the 0.75 the plug-in set in
    // between.
    editor.history.undo();
    EXPECT_FLOAT_EQ(parameter->getValue(), 0.25f);
}

TEST_F(PluginSheetTest, ALatencyChangeIsShownAtTheNextFrame)
{
    insertAndShow();
    EXPECT_EQ(text("Latency", "Plug-in Latency"), "0");
    // The new latency does not reach the row by itself; the text stays "0" until the per-frame
    // listeners have run, which this test triggers by hand.
    instance->setLatencySamples(128);
    EXPECT_EQ(text("Latency", "Plug-in Latency"), "0");
    editor.perFrame.callListeners();
    EXPECT_EQ(text("Latency", "Plug-in Latency"), "128");
}

TEST_F(PluginSheetTest, TheParameterSlidersOutliveTheSheetSafely)
{
    insertAndShow();
    // The slider belongs to a row of the display, so this pointer stays valid after the sheet is
    // gone and until display.clear.
    auto* slider =
        dynamic_cast<FlatSlider*>(display.findGroup("Parameters")->getProperty(2)->getEditorComponent());
    ASSERT_NE(slider, nullptr);
    sheet.reset(); // the sidebar drops the sheet before the display clears its rows
    // Asking for the text makes the slider format its value with the sheet already destroyed, so
    // nothing on that path may depend on the sheet.
    EXPECT_EQ(slider->getValueText(), "0.25");
    slider->repaint();
    display.clear(PropertiesDisplay::PendingInput::drop);
}

TEST_F(PluginSheetTest, RenameAndBypassAreOneStepEach)
{
    insertAndShow();
    // Each edit goes through its row, as a user's would, and reaches the config at once; the two
    // together make two steps.
    dynamic_cast<TextProperty&>(*find("General", "Name")).setText("Lead");
    EXPECT_EQ(config->getName(), "Lead");
    dynamic_cast<BoolProperty&>(*find("General", "Bypass")).getController().setValue(true);
    EXPECT_TRUE(config->isBypassed());
    EXPECT_EQ(editor.steps(), 2);
}
} // namespace
