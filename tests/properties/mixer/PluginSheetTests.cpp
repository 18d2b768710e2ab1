// The sheet of a hosted plug-in over a test processor of format "VST" in a real
// mixer and graph. Set TAV_PLUGIN_SHEET_PNG to a file name to save a snapshot.

#include "properties/mixer/PluginProperties.h"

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
#include "properties/base/BoolProperty.h"
#include "properties/base/ButtonProperty.h"
#include "properties/base/DropDownProperty.h"
#include "properties/base/PropertiesDisplay.h"
#include "properties/base/TextProperty.h"
#include "properties/mixer/PluginSheetEditor.h"
#include "widgets/controls/FlatSlider.h"

#include <gtest/gtest.h>

namespace
{
/** A plug-in with named and unnamed programs, a latency it may change, and as many parameters as asked. */
class TestInstance : public juce::AudioPluginInstance
{
public:
    explicit TestInstance(int numParameters, int numPrograms)
        : AudioPluginInstance(BusesProperties().withOutput("Out", juce::AudioChannelSet::stereo())),
          programs(numPrograms)
    {
        // Range 0 to 1 makes the plain and the normalised value the same number, so tests can
        // compare a slider with getValue() directly, and 0.25 is the starting value they rely on.
        // The cast reaches the base class's addParameter, which AudioPluginInstance does not offer
        // for plain parameters; the processor owns what is added.
        for (int i = 0; i < numParameters; ++i)
            static_cast<juce::AudioProcessor&>(*this).addParameter(new juce::AudioParameterFloat(juce::ParameterID("p" + juce::String(i), 1),
                                                       "Param " + juce::String(i), 0.0f, 1.0f, 0.25f));
    }

    // One description serves the known-plug-ins list, the insert action and
    // fillInPluginDescription, so all three agree on the plug-in's identity. The sheet's expected
    // texts, such as "Acme" and "Instrument", come from here too.
    static juce::PluginDescription describe()
    {
        juce::PluginDescription d;
        d.name = "Tester";
        d.pluginFormatName = "VST";
        d.fileOrIdentifier = "/tmp/tester.so";
        d.uniqueId = 4242;
        d.version = "1.2";
        d.manufacturerName = "Acme";
        d.isInstrument = true;
        d.numOutputChannels = 2;
        return d;
    }

    void fillInPluginDescription(juce::PluginDescription& d) const override { d = describe(); }
    const juce::String getName() const override { return "Tester"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return programs; }
    int getCurrentProgram() override { return current; }
    // Only stores the index, with no range check, so a test can read from `current` what the sheet
    // asked for.
    void setCurrentProgram(int index) override { current = index; }
    // Program 0 has an empty name on purpose: it is the case in which the sheet has to find a text
    // of its own. Index 2 gives "Program 2".
    const juce::String getProgramName(int index) override { return index == 0 ? juce::String() : "Program " + juce::String(index); }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    const int programs;
    int current = 0;
};

/** Hands out test instances for descriptions of format "VST". */
class TestFormat : public juce::AudioPluginFormat
{
public:
    // Both counts are read when an instance is created, so a test that wants other values must set
    // them before insertAndShow().
    int numParameters = 3;
    int numPrograms = 3;

    juce::String getName() const override { return "VST"; }
    void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    bool fileMightContainThisPluginType(const juce::String&) override { return true; }
    juce::String getNameOfPluginFromIdentifier(const juce::String& id) override { return id; }
    bool pluginNeedsRescanning(const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist(const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return false; }
    bool isTrivialToScan() const override { return true; }
    juce::StringArray searchPathsForPlugins(const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }

protected:
    void createPluginInstance(const juce::PluginDescription&, double, int, PluginCreationCallback callback) override
    {
        // The callback runs before this function returns, with an empty error text for success.
        // insertAndShow() depends on that: it asks for the instance directly after performing the
        // insert action.
        callback(std::make_unique<TestInstance>(numParameters, numPrograms), {});
    }
    bool requiresUnblockedMessageThreadDuringCreation(const juce::PluginDescription&) const override { return false; }
};

/** The editor as the sheet sees it, over a real undo history whose clock the test moves. */
struct Editor : PluginSheetEditor, ActionHandler, private UndoHistory::ModifiedFlag
{
    Editor(FilterGraph& graph) : graph(graph)
    {
        // The local mappings are built from *mapper, so the mapper must exist first. Both are made
        // in the constructor's body, when all the other members they might reach through *this
        // have been constructed.
        mapper = std::make_unique<ControllerMapper>(mappings, jobs, *this, shortcuts);
        local = std::make_unique<controller::LocalMappings>(mappings, *mapper, *this, shortcuts);
    }
    ~Editor() override
    {
        // Reverse order of creation. Resetting them here also ends both while the history and the
        // other members still exist; left to the implicit destruction, `history`, declared later,
        // would go before them.
        local.reset();
        mapper.reset();
    }

    ActionHandler& getActionHandler() override { return *this; }
    juce::Component& getMainComponent() override { return main; }
    keyboard::Shortcuts& getShortcuts() override { return shortcuts; }
    void cancelAllModalComponents() override {}
    void showMainContent() override {}
    void showFullWindowView(std::shared_ptr<juce::Component>) override {}
    FilterGraph& getFilterGraph() override { return graph; }
    PerFrame& getPerFrame() override { return perFrame; }
    controller::LocalMappings& getLocalMappings() override { return *local; }
    mixer::DpiUnawarePlugins& getDpiUnawarePlugins() override { return unaware; }

    bool performAction(std::shared_ptr<AbstractAction> action, bool meld) override
    {
        // An action that fails never enters the history, so steps() counts only changes that took
        // effect.
        if (!action->perform())
            return false;
        history.add(action, meld);
        return true;
    }
    // Records without calling perform(), for a change that has already been made, as opposed to
    // performAction().
    void addToHistory(std::shared_ptr<AbstractAction> action, bool meld) override { history.add(action, meld); }
    // Counts the undo steps by undoing until nothing is left and then redoing as many. With two
    // steps, undo() succeeds twice and fails the third time, then two redos restore the state. The
    // undos and redos really run, so the plug-in and its config pass through their old values on
    // the way.
    int steps()
    {
        int n = 0;
        while (history.undo())
            ++n;
        for (int i = 0; i < n; ++i)
            history.redo();
        return n;
    }
    bool isSet() const override { return modified; }
    void set(bool m) override { modified = m; }

    FilterGraph& graph;
    juce::Component main;
    keyboard::Shortcuts shortcuts;
    PerFrame perFrame{false};
    mixer::DpiUnawarePlugins unaware;
    controller::SourceProviders sources;
    controller::SinkProviders sinks;
    events::InnerEventQueue queue;
    // Takes references to the three members above it. Members are constructed in the order of
    // declaration, so this one has to stay below them.
    ControllerMappings mappings{sources, sinks, queue};
    juce::TimeSliceThread jobs{"jobs"};
    std::unique_ptr<ControllerMapper> mapper;
    std::unique_ptr<controller::LocalMappings> local;
    bool modified = false;
    std::uint32_t now = 1000;
    // The clock reads `now` at each call instead of copying it, so assigning to `now` is enough to
    // move the time. The history also gets this object as its modified flag, which set() stores in
    // `modified`.
    UndoHistory history{*this, [this] { return now; }};
};

struct PluginSheetTest : ::testing::Test
{
    PluginSheetTest()
    {
        // The fixture keeps a plain pointer beside the registered format, just so that tests can
        // change its counts later.
        format = new TestFormat();
        h.formats.addFormat(format);
        h.known.addType(TestInstance::describe());
        track = h.mixer.createTrack("Keys", juce::Colours::red,
                                    *mixer::Track::parseId("0123456789abcdef0123456789abcdef"),
                                    {100, 101, 102, 103, 104, 105, 106, 107}, -1);
    }

    // Clears the rows before any member is destroyed, while the editor, the plug-in and, unless a
    // test has reset it, the sheet still exist. Pending input is dropped, not applied.
    ~PluginSheetTest() override { display.clear(PropertiesDisplay::PendingInput::drop); }

    void insertAndShow()
    {
        // Performed directly and not through editor.performAction(), so the insertion is missing
        // from the undo history and steps() counts only what the sheet did.
        ASSERT_TRUE(mixer::makeInsertPDNodeAction(h.mixer, track->getId(), nodeId, TestInstance::describe(), -1)
                        ->perform());
        config = h.mixer.findPluginConfig(nodeId);
        ASSERT_NE(config, nullptr);
        instance = dynamic_cast<TestInstance*>(config->getInstance());
        ASSERT_NE(instance, nullptr);
        sheet = mixer::makePluginProperties(instance, h.mixer, *track, *config, display, editor);
        sheet->showProperties();
        display.setBounds(0, 0, 300, 800);
        display.updateLayout();
    }

    // Returns the first row with that name, or null if the group or the row is missing. Tests use
    // the null result to check that a row is absent.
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

    // The order matters: members are destroyed from the bottom up, so the sheet goes first, then
    // the display and the editor it was given, and the harness with the graph and the plug-in
    // last.
    mixertest::MixerHarness h;
    TestFormat* format = nullptr;
    mixer::Track* track = nullptr;
    const int nodeId = 500;
    mixer::PluginConfig* config = nullptr;
    TestInstance* instance = nullptr;
    Editor editor{h.graph};
    PropertiesDisplay display;
    std::unique_ptr<mixer::PluginProperties> sheet;
};

TEST_F(PluginSheetTest, ALoadedVstPluginShowsEveryGroupWithItsDescriptionAndPrograms)
{
    insertAndShow();
    // Comparing the joined names checks the order of the groups as well as their presence.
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
    EXPECT_EQ(items[0].text, "Unnamed");
    EXPECT_EQ(items[2].text, "Program 2");
    EXPECT_EQ(program.getNumComponents(), 3); // the drop-down and both program buttons
    EXPECT_NE(find("Presets", "Bank"), nullptr);
    // Choosing a program reaches the plug-in at once but leaves no undo step, hence the 0 below.
    program.getController().setSelectedItem(2);
    EXPECT_EQ(instance->current, 2);
    EXPECT_EQ(editor.steps(), 0);

    EXPECT_EQ(display.findGroup("Parameters")->getNumProperties(), 3);
    EXPECT_EQ(display.findGroup("Parameters")->getProperty(1)->getName(), "Param 1");

    if (auto file = juce::SystemStats::getEnvironmentVariable("TAV_PLUGIN_SHEET_PNG", {}); file.isNotEmpty())
    {
        juce::PNGImageFormat png;
        juce::FileOutputStream out{juce::File(file)};
        // A FileOutputStream opens an existing file at its end. Going back to 0 and truncating
        // replaces an older snapshot, where writing straight away would append to it.
        out.setPosition(0);
        out.truncate();
        png.writeImageToStream(display.createComponentSnapshot(display.getLocalBounds()), out);
    }
}

TEST_F(PluginSheetTest, OneProgramShowsNoBankRow)
{
    format->numPrograms = 1;
    insertAndShow();
    EXPECT_EQ(find("Presets", "Bank"), nullptr);
    // A single program removes the Bank row, but the Program row keeps its drop-down and both
    // buttons.
    EXPECT_EQ(dynamic_cast<DropDownProperty&>(*find("Presets", "Program")).getNumComponents(), 3);
}

TEST_F(PluginSheetTest, AParameterDragIsLiveAndOneUndoStepThatTheFrameTickLeavesAlone)
{
    insertAndShow();
    auto& row = dynamic_cast<HorizontalSliderProperty&>(*display.findGroup("Parameters")->getProperty(0));
    auto& controller = row.getController();
    auto* parameter = instance->getParameters()[0];
    EXPECT_FLOAT_EQ((float)controller.getValue(), 0.25f);

    // One drag runs from beginChange() to endChange(), with the values in between applied live.
    // The start value given here, 0.25, is the one that undo has to bring back.
    controller.beginChange(0.25);
    controller.setValue(0.5);
    EXPECT_FLOAT_EQ(parameter->getValue(), 0.5f);
    parameter->setValue(0.75f); // the plug-in moves it meanwhile
    editor.perFrame.tick();
    // A tick during the drag must not refresh the controller: it still reports the start value,
    // neither the dragged 0.5 nor the plug-in's 0.75.
    EXPECT_FLOAT_EQ((float)controller.getValue(), 0.25f);
    controller.setValue(0.6);
    controller.endChange(0.6);
    // Two setValue() calls and the end of the drag make one step together.
    EXPECT_EQ(editor.steps(), 1);

    editor.perFrame.tick();
    EXPECT_FLOAT_EQ((float)controller.getValue(), 0.6f);

    editor.history.undo();
    // Undo goes back to the value before the drag, passing over 0.5 and the plug-in's own 0.75.
    EXPECT_FLOAT_EQ(parameter->getValue(), 0.25f);
}

TEST_F(PluginSheetTest, ALatencyChangeIsShownAtTheNextFrame)
{
    insertAndShow();
    EXPECT_EQ(text("Latency", "Plug-in Latency"), "0");
    instance->setLatencySamples(128);
    // The change alone leaves the text as it was; the row is refreshed by the frame tick below.
    EXPECT_EQ(text("Latency", "Plug-in Latency"), "0");
    editor.perFrame.tick();
    EXPECT_EQ(text("Latency", "Plug-in Latency"), "128");
}

TEST_F(PluginSheetTest, TheParameterSlidersOutliveTheSheetSafely)
{
    insertAndShow();
    auto* slider = dynamic_cast<FlatSlider*>(display.findGroup("Parameters")->getProperty(2)->getEditorComponent());
    ASSERT_NE(slider, nullptr);
    sheet.reset(); // the sidebar drops the sheet before the display clears its rows
    // The slider must still format its value without the sheet. After the clear() below, the row
    // is gone and this pointer must not be used.
    EXPECT_EQ(slider->getValueText(), "0.25");
    slider->repaint();
    display.clear(PropertiesDisplay::PendingInput::drop);
}

TEST_F(PluginSheetTest, RenameAndBypassAreOneStepEach)
{
    insertAndShow();
    dynamic_cast<TextProperty&>(*find("General", "Name")).setText("Lead");
    EXPECT_EQ(config->getName(), "Lead");
    dynamic_cast<BoolProperty&>(*find("General", "Bypass")).getController().setValue(true);
    EXPECT_TRUE(config->isBypassed());
    // The two edits stay apart although both happen at the same clock value, since `now` is not
    // moved between them.
    EXPECT_EQ(editor.steps(), 2);
}
} // namespace
