/*
 * Exercises the whole PluginProcess as a host or the standalone program would: construction,
 * buses, parameters, shortcuts, saved state and teardown. Many checks read traces the core leaves
 * outside itself, namely the lines in the log, picked out by the prefix of the instance, and the
 * values in the settings file. These outlast a core, so a test can look at them after destroying
 * it. Work that the core leaves to the message thread appears only once a test pumps messages.
 */
#include "CoreRig.h"
#include "TestHome.h"
#include "core/WrapperType.h"
#include "core/document/DocumentState.h"
#include "core/document/HostState.h"
#include "foundation/logging/LogFile.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Shortcuts.h"
#include "patch/settings/MetronomeSettings.h"
#include "root/PluginProcess.h"
#include "support/XErrors.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using corerig::makeCore;
using corerig::metronomeOf;
using corerig::pumpMessages;

/** The texts that one instance wrote to the program's log, in order. */
juce::StringArray logLinesOf(const juce::String& prefix)
{
    // The space after the prefix is part of the match, so a prefix ending in 1 doesn't also
    // collect the lines of one ending in 12. Everything up to and including the prefix is cut off.
    juce::StringArray lines, mine;
    lines.addLines(logging::LogFile::getInstance()->getFile().loadFileAsString());
    for (auto& line : lines)
        if (line.contains(prefix + " "))
            mine.add(line.fromFirstOccurrenceOf(prefix + " ", false, false));
    return mine;
}

// Counts whole lines equal to the text; a line that merely contains it doesn't count.
int countOf(const juce::StringArray& lines, const juce::String& text)
{
    int n = 0;
    for (auto& line : lines)
        n += line == text ? 1 : 0;
    return n;
}

// Passing null removes the key. The file is saved before returning, so a core made afterwards sees
// the change.
void storeSetting(const juce::String& key, const juce::XmlElement* value)
{
    auto settings = settings::openSettingsFile();
    if (value != nullptr)
        settings->setValue(key, value);
    else
        settings->removeValue(key);
    settings::saveSettings(*settings);
}

// Opens the settings anew on each call and so reads what was saved, not what a core holds in
// memory. The result is null if the key is absent.
std::unique_ptr<juce::XmlElement> readSetting(const juce::String& key)
{
    return settings::openSettingsFile()->getXmlValue(key);
}

class PluginProcessTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;

    // A core writes its key bindings at teardown, so without this the keys added in one test would
    // turn up in the next.
    void SetUp() override { storeSetting("KeyBindings", nullptr); }
};

TEST_F(PluginProcessTest, ConstructionLogsItsStepsInOrderForBothWrappers)
{
    for (auto [type, name] : {std::pair{juce::AudioProcessor::wrapperType_Standalone, "standalone"},
                              std::pair{juce::AudioProcessor::wrapperType_VST, "vst"}})
    {
        auto core = makeCore(type);
        // Fetched now because the log is read once more after the core has been destroyed.
        const auto prefix = core->getInstanceLog()->getPrefix();
        juce::StringArray expected{"Instance started",
                                   juce::String("Running as ") + name,
                                   "Opening preferences file",
                                   "Preferences opened OK",
                                   "Creating filesystem",
                                   "Opening factory presets",
                                   "Creating document for current state",
                                   "Creating audio renderer",
                                   "Setting up audio processor graph",
                                   "Setting up performance parameters",
                                   "Opening plug-in cache file",
                                   "Populating known plug-ins list",
                                   "Creating preset validator",
                                   "Creating mapping sources and sinks",
                                   "Starting job thread",
                                   "Setting preset state to default"};
        // The standalone program makes its mixer nodes while it is being constructed. A plug-in
        // leaves this to its first tick or its first editor, so its log has none of these lines
        // yet.
        if (type == juce::AudioProcessor::wrapperType_Standalone)
        {
            expected.add("Creating default mixer nodes");
            for (auto* node : {"Midi Input", "Audio Input", "Audio Output", "Midi Output", "Metronome",
                               "CvOut", "Master", "Level Meter", "Stream to File"})
                expected.add(juce::String("Creating new instance of plug-in ") + node);
            expected.add("Done creating default mixer nodes");
        }
        expected.add("Finished initialisation");

        auto lines = logLinesOf(prefix);
        // Taken out before comparing, so the test passes whether or not this instance logged it.
        lines.removeString("Installing global crash handler");
        EXPECT_EQ(lines.joinIntoString("\n"), expected.joinIntoString("\n")) << name;
        // These numbers are the positions of "standalone" and "vst" in the table of names tested
        // below.
        EXPECT_EQ(getProgramWrapperType(), type == juce::AudioProcessor::wrapperType_Standalone ? 7 : 1);

        // Destroying the core writes the closing line, which must come after everything else it
        // logged.
        core = nullptr;
        EXPECT_EQ(logLinesOf(prefix).strings.getLast(), "Instance closed");
    }
}

TEST(WrapperTypeNames, NameEveryKnownWrapperAndCallTheRestUndefined)
{
    // The position in the array is the wrapper type. The first and last entries cover the numbers
    // just outside the known range of 1 to 7.
    const char* names[] = {"undefined", "vst", "vst3", "au", "au3", "rtas", "aax", "standalone", "undefined"};
    for (int type = 0; type <= 8; ++type)
        EXPECT_STREQ(getWrapperTypeName(type), names[type]) << type;
}

TEST_F(PluginProcessTest, StandaloneAndPlugInRegisterTheSameSectionsInTheFixedOrder)
{
    const juce::String expected = "Mixer,MidiPool,AudioPool,Scales,Patch,RackSettings,Playlist,Metre,"
                                  "MetronomeSettings,ArrangerSettings,TransportSettings,PanelSettings,"
                                  "MixerSettings,AutomationCurves,Lanes,RemoteMappings";
    for (auto type : {juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST})
    {
        auto core = makeCore(type);
        EXPECT_EQ(core->getDocumentSections().getNames().joinIntoString(","), expected) << (int)type;

        juce::MemoryBlock state;
        core->getStateInformation(state);
        auto program = juce::AudioProcessor::getXmlFromBinary(state.getData(), (int)state.getSize());
        ASSERT_NE(program, nullptr);
        // A section with nothing to save (an empty MIDI pool) leaves its child out.
        juce::StringArray children, written;
        // Parameters is written next to the sections but isn't one of them, so it is left out of
        // the comparison.
        for (auto* child : program->getChildIterator())
            if (!child->hasTagName("Parameters"))
                children.add(child->getTagName());
        // Keeps the expected names that were really written, in the fixed order. If only Mixer and
        // Patch were saved, this gives Mixer, Patch; a child out of order or with an unknown name
        // then makes the lists differ.
        for (auto& name : juce::StringArray::fromTokens(expected, ",", {}))
            if (children.contains(name))
                written.add(name);
        EXPECT_EQ(children, written) << (int)type;
        // Without this, a state with no sections at all would pass the comparison above.
        EXPECT_TRUE(children.contains("Patch"));
    }
}

TEST_F(PluginProcessTest, OffersSixteenStereoOutputBusesWithOnlyTheMainOneEnabled)
{
    auto core = makeCore(juce::AudioProcessor::wrapperType_VST);
    EXPECT_EQ(core->getBusCount(true), 0);
    ASSERT_EQ(core->getBusCount(false), 16);
    EXPECT_EQ(core->getBus(false, 0)->getName(), "Main Stereo Output");
    EXPECT_TRUE(core->getBus(false, 0)->isEnabled());
    for (int i = 1; i < 16; ++i)
    {
        // Bus indexes start at 0 and the names count from 1, so bus 1 is "Stereo Output 2" and bus
        // 15 is "Stereo Output 16".
        EXPECT_EQ(core->getBus(false, i)->getName(), "Stereo Output " + juce::String(i + 1));
        EXPECT_FALSE(core->getBus(false, i)->isEnabled());
        EXPECT_EQ(core->getBus(false, i)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    }
    // Disabled buses add no channels, so only the two of the main bus remain.
    EXPECT_EQ(core->getTotalNumOutputChannels(), 2);
}

TEST_F(PluginProcessTest, SupportsOutputLayoutsOfStereoPairsInAHostAndEvenCountsStandalone)
{
    using Set = juce::AudioChannelSet;
    auto layoutOf = [](std::vector<Set> outputs, std::vector<Set> inputs = {})
    {
        juce::AudioProcessor::BusesLayout layout;
        for (auto& set : outputs)
            layout.outputBuses.add(set);
        for (auto& set : inputs)
            layout.inputBuses.add(set);
        return layout;
    };
    // Each row gives the answer expected in a host, then the one for the standalone program. They
    // differ only for the four-channel main bus: a host must use stereo, while standalone takes an
    // even count. One channel is odd and fails in both, and an input is accepted only when
    // disabled.
    const struct
    {
        const char* name;
        juce::AudioProcessor::BusesLayout layout;
        bool inHost, standalone;
    } cases[] = {
        {"main stereo", layoutOf({Set::stereo()}), true, true},
        {"main and a disabled bus", layoutOf({Set::stereo(), Set::disabled()}), true, true},
        {"main disabled", layoutOf({Set::disabled(), Set::stereo()}), false, false},
        {"quad main", layoutOf({Set::quadraphonic()}), false, true},
        {"mono main", layoutOf({Set::mono()}), false, false},
        {"an input", layoutOf({Set::stereo()}, {Set::stereo()}), false, false},
        {"a disabled input", layoutOf({Set::stereo()}, {Set::disabled()}), true, true},
    };

    for (auto type : {juce::AudioProcessor::wrapperType_VST, juce::AudioProcessor::wrapperType_Standalone})
    {
        auto core = makeCore(type);
        const bool standalone = type == juce::AudioProcessor::wrapperType_Standalone;
        for (const auto& c : cases)
            EXPECT_EQ(core->isBusesLayoutSupported(c.layout), standalone ? c.standalone : c.inHost)
                << c.name << (standalone ? " standalone" : " in a host");
        // The set of buses is fixed upwards: none can be added in either direction, and only
        // outputs can be removed.
        EXPECT_FALSE(core->canAddBus(true));
        EXPECT_FALSE(core->canAddBus(false));
        EXPECT_TRUE(core->canRemoveBus(false));
        EXPECT_FALSE(core->canRemoveBus(true));
    }
}

TEST_F(PluginProcessTest, Offers256ParametersNamedParam000ToParam255ShownAsPercent)
{
    auto core = makeCore(juce::AudioProcessor::wrapperType_VST);
    auto& parameters = core->getParameters();
    ASSERT_EQ(parameters.size(), 256);
    EXPECT_EQ(parameters[0]->getName(64), "Param000");
    EXPECT_EQ(parameters[7]->getName(64), "Param007");
    EXPECT_EQ(parameters[255]->getName(64), "Param255");
    EXPECT_EQ(parameters[3]->getLabel(), "%");
    // Half of the 0 to 100 display range, printed with two decimals and the unit.
    EXPECT_EQ(parameters[3]->getText(0.5f, 64), "50.00%");
    // Values outside 0..1 are clamped, so 2.0 is stored as 1.0.
    parameters[3]->setValue(2.0f);
    EXPECT_EQ(parameters[3]->getValue(), 1.0f);
}

TEST_F(PluginProcessTest, HoldsTheWholeCommandTableIn15Groups)
{
    auto core = makeCore(juce::AudioProcessor::wrapperType_Standalone);
    auto& shortcuts = core->getShortcuts();
    ASSERT_EQ(shortcuts.getNumGroups(), 15);
    const char* groups[] = {"File",      "Edit",     "Menu",    "Browser", "Windows",
                            "Transport", "View",     "Graph",   "Panel",   "Arrangement",
                            "Mixer",     "Debugger", "Modules", "Mapping", "Sequencer Editor"};
    // Adds up the commands of all groups, so one that is lost or doubled shows even though the
    // group names still match.
    int commands = 0;
    for (int g = 0; g < 15; ++g)
    {
        EXPECT_EQ(shortcuts.getGroupName(g), groups[g]);
        commands += shortcuts.getNumCommandsInGroup(g);
    }
    EXPECT_EQ(commands, 165);
    // Groups count from 0, so 4 is "Windows".
    EXPECT_EQ(shortcuts.getCommandGroup("properties--toggle-pin"), 4);
    EXPECT_TRUE(shortcuts.isAssignable("seq--toggle-note-preview"));
}

TEST_F(PluginProcessTest, StoredKeyBindingsOverrideKnownCommandsAndIgnoreUnknownOnes)
{
    juce::XmlElement bindings("KeyBindings");
    auto* known = bindings.createNewChildElement("Binding");
    known->setAttribute("Id", "transport--play");
    known->createNewChildElement("Key")->addTextElement("ctrl + P");
    auto* unknown = bindings.createNewChildElement("Binding");
    unknown->setAttribute("Id", "nothing--at-all");
    unknown->createNewChildElement("Key")->addTextElement("ctrl + Q");
    // The core reads its bindings while it is constructed, so they must be stored before makeCore.
    storeSetting("KeyBindings", &bindings);

    auto core = makeCore(juce::AudioProcessor::wrapperType_Standalone);
    auto& shortcuts = core->getShortcuts();
    // On Linux and Windows JUCE's command modifier is ctrl, and letter keys compare without regard
    // to case, so this equals the stored "ctrl + P".
    const juce::KeyPress ctrlP('p', juce::ModifierKeys::commandModifier, 0);
    EXPECT_TRUE(shortcuts.matches("transport--play", ctrlP));
    EXPECT_FALSE(
        shortcuts.matches("nothing--at-all", juce::KeyPress('q', juce::ModifierKeys::commandModifier, 0)));
    // This command has no entry in the stored XML and keeps its built-in key.
    EXPECT_TRUE(shortcuts.matches("windows--toggle-mappings",
                                  juce::KeyPress('m', juce::ModifierKeys::commandModifier, 0)));
}

TEST_F(PluginProcessTest, TeardownWritesLayoutKeyBindingsAndDpiUnawarePlugins)
{
    juce::XmlElement dpi("DpiUnawarePlugins");
    dpi.createNewChildElement("Id")->addTextElement("VST-Kars-1");
    // Stored before the core exists, to show that the list comes through construction and teardown
    // unchanged.
    storeSetting("DpiUnawarePlugins", &dpi);
    // With the old value removed, a Layout found later must have been written by this core.
    storeSetting("Layout", nullptr);

    {
        // The end of this block destroys the core, and the settings are written at that point.
        auto core = makeCore(juce::AudioProcessor::wrapperType_Standalone);
        core->getShortcuts().addKey("transport--stop",
                                    juce::KeyPress('k', juce::ModifierKeys::altModifier, 0));
    }

    auto layout = readSetting("Layout");
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->hasTagName("LAYOUT"));

    auto bindings = readSetting("KeyBindings");
    ASSERT_NE(bindings, nullptr);
    // One binding for each of the 165 commands in the table, not just for the command whose key
    // was added.
    EXPECT_EQ(bindings->getNumChildElements(), 165);
    // A separate table with just this one command reads the saved XML, so the match proves that
    // alt+K reached the file. The bindings for the other 164 commands are unknown here and must be
    // ignored.
    keyboard::Shortcuts reread;
    reread.addGroup("Transport");
    reread.addCommand("transport--stop", "Stop", {}, 0, 2);
    reread.readFromXml(*bindings);
    EXPECT_TRUE(reread.matches("transport--stop", juce::KeyPress('k', juce::ModifierKeys::altModifier, 0)));

    auto dpiAfter = readSetting("DpiUnawarePlugins");
    ASSERT_NE(dpiAfter, nullptr);
    // Passing false makes the order of attributes count as well.
    EXPECT_TRUE(dpiAfter->isEquivalentTo(&dpi, false));
}

TEST_F(PluginProcessTest, ThePlugInCreatesTheDefaultMixerNodesOnceOnItsFirstTick)
{
    auto core = makeCore(juce::AudioProcessor::wrapperType_VST);
    const auto prefix = core->getInstanceLog()->getPrefix();
    EXPECT_FALSE(core->haveDefaultMixerNodes());
    // Gives the first tick time to run; before it, a plug-in has no default nodes.
    pumpMessages(300);
    EXPECT_TRUE(core->haveDefaultMixerNodes());
    // Asks twice more for the nodes, directly and by opening an editor. The log must still show a
    // single creation.
    core->createDefaultMixerNodes();
    std::unique_ptr<juce::AudioProcessorEditor> editor(core->createEditor());
    EXPECT_EQ(countOf(logLinesOf(prefix), "Creating default mixer nodes"), 1);
    // The processor has to be told before its editor is deleted. The editor is declared after the
    // core, so it is also destroyed first.
    core->editorBeingDeleted(editor.get());
}

TEST_F(PluginProcessTest, AnEditorRequestedBeforeTheFirstTickCreatesTheNodesAndTheTickDoesNothing)
{
    auto core = makeCore(juce::AudioProcessor::wrapperType_VST);
    const auto prefix = core->getInstanceLog()->getPrefix();
    // The nodes must exist as soon as createEditor returns, without waiting for messages. When the
    // tick comes later it finds them and logs nothing more.
    std::unique_ptr<juce::AudioProcessorEditor> editor(core->createEditor());
    EXPECT_TRUE(core->haveDefaultMixerNodes());
    pumpMessages(300);
    auto lines = logLinesOf(prefix);
    EXPECT_EQ(countOf(lines, "Creating default mixer nodes"), 1);
    core->editorBeingDeleted(editor.get());
}

TEST_F(PluginProcessTest, TheHostStateIsTheProgramDocumentAndRestoresSectionContents)
{
    auto first = makeCore(juce::AudioProcessor::wrapperType_VST);
    // The metronome volume stands for the contents of the sections: it is set in one core and
    // looked for in the other.
    metronomeOf(*first).setVolume(0.25);
    first->getDocumentState().getPresetAttributes().setName("Round trip");

    juce::MemoryBlock state;
    first->getStateInformation(state);
    auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), (int)state.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("Program"));
    EXPECT_EQ(xml->getStringAttribute("Application"), "Tavrelion");
    ASSERT_NE(xml->getChildByName("Parameters"), nullptr);
    // Param255 is the last of the 256 parameters, so its presence shows that the saved range
    // reaches the end.
    EXPECT_TRUE(xml->getChildByName("Parameters")->hasAttribute("Param255"));

    auto second = makeCore(juce::AudioProcessor::wrapperType_VST);
    // The new core must start with another volume, or the check after loading would prove nothing.
    EXPECT_NE(metronomeOf(*second).getVolume(), 0.25);
    second->setStateInformation(state.getData(), (int)state.getSize());
    EXPECT_EQ(metronomeOf(*second).getVolume(), 0.25);
    EXPECT_EQ(second->getProgramName(0), "Round trip");
    // The name travels with the state, but the location is set to "[Host]", as the document came
    // from the host and not from a file. Loading also leaves it unmodified.
    EXPECT_EQ(second->getDocumentState().getPresetAttributes().getLocation(), "[Host]");
    EXPECT_FALSE(second->getDocumentState().isModified());

    juce::MemoryBlock again;
    second->getStateInformation(again);
    // Saving what was just loaded gives the same bytes, so nothing in this document is lost or
    // added on the way.
    EXPECT_EQ(state, again);
}

TEST_F(PluginProcessTest, AForeignStateLeavesTheDocumentAsItWas)
{
    auto core = makeCore(juce::AudioProcessor::wrapperType_VST);
    metronomeOf(*core).setVolume(0.5);
    juce::MemoryBlock before;
    core->getStateInformation(before);

    // Two kinds of foreign data: bytes that can't be decoded at all, and a well-formed Program
    // that names another application.
    const char junk[] = "not a state";
    core->setStateInformation(junk, (int)sizeof(junk));
    juce::XmlElement foreign("Program");
    foreign.setAttribute("Application", "Someone else");
    foreign.createNewChildElement("Parameters");
    juce::MemoryBlock foreignState;
    // Packs the XML in the form JUCE uses for host states, so it gets past decoding and is refused
    // for its content.
    juce::AudioProcessor::copyXmlToBinary(foreign, foreignState);
    core->setStateInformation(foreignState.getData(), (int)foreignState.getSize());

    juce::MemoryBlock after;
    core->getStateInformation(after);
    // Comparing the complete saved states shows that neither attempt changed any part of what is
    // saved, not just the volume.
    EXPECT_EQ(before, after);
    EXPECT_EQ(metronomeOf(*core).getVolume(), 0.5);
}

TEST_F(PluginProcessTest, AStateFromAHostThreadIsAppliedOnTheMessageThreadNewestFirst)
{
    auto source = makeCore(juce::AudioProcessor::wrapperType_VST);
    juce::MemoryBlock older, newer;
    // The two states differ in a volume that is easy to tell apart: 0.125 in the older, 0.375 in
    // the newer.
    metronomeOf(*source).setVolume(0.125);
    source->getStateInformation(older);
    metronomeOf(*source).setVolume(0.375);
    source->getStateInformation(newer);

    auto core = makeCore(juce::AudioProcessor::wrapperType_VST);
    std::thread host(
        [&]
        {
            core->setStateInformation(older.getData(), (int)older.getSize());
            core->setStateInformation(newer.getData(), (int)newer.getSize());
        });
    // The thread has finished, but this thread has not run its message loop since. The state must
    // therefore still be waiting, and the volume unchanged.
    host.join();
    EXPECT_NE(metronomeOf(*core).getVolume(), 0.375);
    // Once messages run, the newer state has to be the one in force, whatever became of the older.
    pumpMessages(100);
    EXPECT_EQ(metronomeOf(*core).getVolume(), 0.375);
}

TEST_F(PluginProcessTest, PrepareAndReleasePublishTheAudioConfigurationAndBlocksComeOutSilent)
{
    auto core = makeCore(juce::AudioProcessor::wrapperType_VST);
    core->prepareToPlay(48000.0, 256);
    EXPECT_TRUE(core->getAudioConfig().prepared.load());
    EXPECT_EQ(core->getAudioConfig().sampleRate.load(), 48000.0f);
    EXPECT_EQ(core->getAudioConfig().numOutputs.load(), 2);

    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    // Puts a sound into the buffer, so that silence afterwards shows the block was really
    // overwritten and not just left alone.
    buffer.setSample(0, 0, 1.0f);
    core->processBlock(buffer, midi);
    EXPECT_EQ(buffer.getMagnitude(0, 256), 0.0f);
    EXPECT_EQ(core->getNumProcessedBlocks(), 1);

    // Releasing withdraws only the prepared flag as far as this test looks; the audio side reads
    // these values as atomics.
    core->releaseResources();
    EXPECT_FALSE(core->getAudioConfig().prepared.load());
}

} // namespace

// Adds one bad module to an otherwise valid state and follows the refusal to the places where it
// is reported. The log must name the module every time, the console only while an editor is open.
TEST_F(PluginProcessTest, ARefusedHostStateNamesTheRefusedModuleInTheLogAndInTheConsoleOfAnOpenEditor)
{
    struct Refusal
    {
        const char* what;
        const char* module;
        juce::String reason;
        bool editorOpen;
    };

    // The bracket that closes here is opened in the expected line further down, in front of "the
    // section".
    const juce::String notMade = " could not be made: the type is unknown or its state was refused)";
    // The first type doesn't exist. The second does, but its state lacks the patterns it needs.
    // Both end in the same wording, with the id and type taken from the module element.
    const Refusal refusals[] = {
        {"a module of an unknown type", R"(<Module Id="4" Type="99999"/>)",
         "module 4 of type 99999" + notMade, false},
        {"a step sequencer without its patterns", R"(<Module Id="5" Type="1"/>)",
         "module 5 of type 1" + notMade, true},
    };

    for (const auto& refusal : refusals)
    {
        SCOPED_TRACE(refusal.what);
        auto core = makeCore(juce::AudioProcessor::wrapperType_VST);
        const auto prefix = core->getInstanceLog()->getPrefix();
        // Opening an editor touches the window system, so X errors are set to be ignored before it
        // is made.
        if (refusal.editorOpen)
            testsupport::ignoreXErrors();
        // Unlike a plain createEditor, JUCE's createEditorIfNeeded also records the result as the
        // processor's active editor.
        std::unique_ptr<juce::AudioProcessorEditor> editor(refusal.editorOpen ? core->createEditorIfNeeded()
                                                                              : nullptr);

        juce::MemoryBlock state;
        // Starts from the core's own state, so the added module is the only thing that can be
        // refused.
        core->getStateInformation(state);
        auto program = hoststate::decode(state.getData(), state.getSize());
        ASSERT_NE(program, nullptr);
        program->setAttribute("Name", "Session");
        auto* patch = program->getChildByName("Patch");
        // A section with nothing to save may be missing from the state, so it is made when needed.
        if (patch == nullptr)
            patch = program->createNewChildElement("Patch");
        // addChildElement takes ownership of the element, hence the release().
        patch->addChildElement(juce::parseXML(refusal.module).release());
        hoststate::encode(*program, state);

        // Called on the message thread, so the state is handled before the call returns and the
        // log can be read without pumping.
        core->setStateInformation(state.getData(), (int)state.getSize());

        // "Session" is the Name attribute set above; the message runs from the state to the
        // section and then to the module.
        const auto line = juce::String("Host state \"Session\" refused: ") +
                          DocumentState::invalidDataMessage +
                          " (the section \"Patch\" was refused: " + refusal.reason;
        const auto lines = logLinesOf(prefix);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.strings.getLast(), line);

        // The console gets the same line while an editor is open, and nothing without one.
        juce::StringArray console;
        // Keeps only lines about refusals, so other output in the print buffer doesn't disturb the
        // comparison.
        for (const auto& [source, text] : core->getRuntime().getPrintBuffer().readAll())
            if (juce::String(text).contains("refused"))
                console.add(text);
        EXPECT_EQ(console, refusal.editorOpen ? juce::StringArray(line) : juce::StringArray());

        if (editor != nullptr)
            core->editorBeingDeleted(editor.get());
    }
}
