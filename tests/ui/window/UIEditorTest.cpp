/*
 * Checks the editor window from outside, running it over a real core while a fake player records
 * the transport calls. A test builds a Window, sets up state through the core's UI state, mapper
 * or document, acts on the editor with a key, a request or a click, and then reads the same state
 * back. The core outlives the editor, so state set there survives closing and reopening the
 * window, while references into the editor do not. Modal dialogs and the wrapper type are shared
 * by the whole program, so the Window's destructor ends the first and resets the second. Boxes and
 * their answers arrive asynchronously, which is why tests pump the message loop between an action
 * and its check.
 */
#include "EditorRig.h"

#include "core/WrapperType.h"
#include "core/document/DocumentState.h"
#include "core/document/ModifiedFlag.h"
#include "core/document/UiState.h"
#include "core/presets/PresetAttributes.h"
#include "core/presets/PresetService.h"
#include "foundation/files/FileSystemImpl.h"
#include "foundation/logging/ConsoleEntries.h"
#include "foundation/logging/PrintBuffer.h"
#include "foundation/notification/AsyncButler.h"
#include "foundation/notification/AsyncObserver.h"
#include "foundation/notification/AsyncSubject.h"
#include "foundation/settings/Shortcuts.h"
#include "lua/module/LuaScriptOperator.h"
#include "mappings/ControllerMapper.h"
#include "mappings/ControllerMappings.h"
#include "mappings/base/TargetTags.h"
#include "mappings/sources/SourceTags.h"
#include "ui/browsers/PresetManagerComponent.h"
#include "ui/mappings/ManualMapper.h"
#include "ui/mappings/MappingsComponent.h"
#include "ui/mappings/MappingsPropertiesSource.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "ui/window/ContextTab.h"
#include "ui/window/MetreModulationComp.h"
#include "ui/window/SidebarChoiceComp.h"
#include "ui/window/SidebarContainer.h"
#include "ui/window/TransportComp.h"
#include "ui/window/UIEditor.h"
#include "ui/window/UiBody.h"
#include "widgets/lookandfeel/HeaderComponent.h"

#include "operators/KeyIdentity.h"
#include "operators/KeyPressEvents.h"
#include "operators/KeyStates.h"
#include "patch/Patch.h"
#include "patch/dataflow/Debugger.h"
#include "patch/descriptors/TypeId.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/ArrangerSettings.h"
#include "patch/settings/MetronomeSettings.h"
#include "patch/settings/TransportSettings.h"
#include "ui/sheets/sequencers/SeqProperties.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/AttributeSubscriptions.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgRadioButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/popup/HoverBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using editorrig::EditorRig;

// Alerts, dialogs and hover boxes open windows of their own.
using UIEditorChooser = editorrig::WindowTest;
using UIEditorHoverBox = editorrig::WindowTest;
using UIEditorKeys = editorrig::WindowTest;
using UIEditorLayout = editorrig::WindowTest;
using UIEditorLifecycle = editorrig::WindowTest;
using UIEditorMappings = editorrig::WindowTest;
using UIEditorPages = editorrig::WindowTest;
using UIEditorPrompt = editorrig::WindowTest;

namespace
{

/** A player that only records what it was told. */
class FakePlayer : public TransportControl
{
public:
    // Reports whatever a test wrote into the flag or the last setPlaying left there; setPosition
    // does not change it.
    bool isPlaying() const override { return playing; }
    void setPlaying(bool on) override
    {
        playing = on;
        said.push_back(on ? "play" : "stop");
    }
    void setPosition(double quarterNotes) override
    {
        // The cast drops the fraction, so 0.0 is recorded as "position 0" and 2.7 would be
        // "position 2". Tests compare these strings exactly.
        said.push_back("position " + std::to_string(static_cast<int>(quarterNotes)));
    }

    // Tests write this directly to choose which way a play-or-stop command must go; such a write
    // adds nothing to the record.
    bool playing = false;
    // Keeps the calls in the order they came, so a check can tell rewinding before playing from
    // playing before rewinding.
    std::vector<std::string> said;
};

/** A window over a real core whose transport commands go to a fake player; plug-in unless asked. */
class Window
{
public:
    explicit Window(juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_VST,
                    editorrig::TempHome* home = nullptr)
        : rig(type, home)
    {
        // The player goes to the core while no editor is open, so the editor that the tests use is
        // created with the player already in place.
        rig.closeEditor();
        rig.getCore().setEditorPlayer(&player);
        rig.openEditor();
        // The action belongs to this one editor. A test that closes and reopens the window has to
        // set an action again on the new one.
        editor().setQuitAction([this] { ++quits; });
    }

    // The order matters: end the dialogs, let their callbacks run while the editor still exists,
    // close the editor, and only then change the wrapper type. Tests may therefore finish with a
    // box still open.
    ~Window()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        // Counting down keeps the remaining indices valid while each exit shortens the list of
        // active modal components: with two dialogs, index 1 ends first and index 0 can still be
        // found.
        for (int i = modal.getNumModalComponents(); --i >= 0;)
            if (auto* component = modal.getModalComponent(i))
                component->exitModalState(0);
        // Leaving a modal state only schedules its callbacks, so the message loop has to run for
        // them to be delivered before the editor goes.
        rig.pump(20);
        rig.closeEditor();
        // The type is set program-wide, so this leaves the same value behind whichever type the
        // constructor was given.
        setProgramWrapperType(1);
    }

    // Asks the rig each time, because closing and reopening replaces the editor. A reference kept
    // from before a reopen must not be used after it.
    UIEditor& editor() { return rig.editor(); }
    PluginProcess& core() { return rig.getCore(); }
    // Comes from the core and not from the editor, so this reference stays good when the window is
    // closed and opened again.
    ui::UiState& uiState() { return core().getEditorState().getUiState(); }
    ControllerMapper& mapper() { return core().getEditorState().getControllerMapper(); }
    keyboard::Shortcuts& keys() { return editor().getShortcuts(); }

    /** A key no default binding uses, bound to the command alone. */
    juce::KeyPress bind(const juce::String& command, int index)
    {
        // The index picks the key: 0 gives Ctrl+Alt+Shift with 'a', 3 gives it with 'd'. Callers
        // that bind several commands at once need a different index for each.
        const juce::KeyPress key('a' + index,
                                 juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier |
                                     juce::ModifierKeys::shiftModifier,
                                 0);
        keys().addKey(command, key);
        // Catches a clash with another command's binding here, where the cause is plain, and not
        // later as an unexpected command. A caller that wants two commands on one key must add the
        // second after this call.
        EXPECT_EQ(keys().getCommandsUsingKey(key), juce::StringArray(command));
        return key;
    }

    // Members are destroyed in reverse order, so the player goes before the rig. The destructor
    // body has to close the editor itself, while the player still exists.
    EditorRig rig;
    FakePlayer player;
    int quits = 0;
};

// The bounds are relative to the item's parent. A missing item gives an empty rectangle, so the
// expectation fails with a width of 0 and the test does not crash.
juce::Rectangle<int> inHeader(UIEditor& editor, juce::Component* item)
{
    return item == nullptr ? juce::Rectangle<int>() : item->getBounds();
}

} // namespace

TEST_F(UIEditorLayout, TheBodyStartsOnePixelBelowTheHeaderAndFillsTheRest)
{
    Window window;
    auto& editor = window.editor();

    // The expected numbers are the same at both scales because they are in the main component's
    // own units: the body's top stays at 49, and a main component 700 high leaves 651 for the
    // body.
    for (double scale : {1.0, 1.5})
    {
        editor.setUiScaleAndResize(scale);
        auto& main = editor.getMainComponent();
        EXPECT_EQ(editor.getHeader()->getHeight(), UIEditor::headerHeight);
        EXPECT_EQ(editor.getBody().getParentComponent(), &main);
        EXPECT_EQ(editor.getBody().getBounds(),
                  juce::Rectangle<int>(0, 49, main.getWidth(), main.getHeight() - 49))
            << scale;
        // Outside in: sidebar container, details container, parameters container, pages.
        auto* sidebar = editor.getBody().getSidebarContainer();
        // An assertion and not an expectation, since the next check dereferences the pointer.
        ASSERT_EQ(sidebar, &editor.getSidebarContainer());
        EXPECT_TRUE(sidebar->isParentOf(&editor.getPages()));
        EXPECT_EQ(editor.getBody().getStatusBar(), &editor.getStatusBar());
    }
}

TEST_F(UIEditorLayout, TheHeaderItemsHaveTheirSizesAndFocusOrderInBothPrograms)
{
    // The wrapper type decides both columns: the standalone program has a transport bar and a
    // metre panel of 328, the plug-in has no bar and a panel 10 narrower.
    struct Case
    {
        juce::AudioProcessor::WrapperType type;
        bool transport;
        int metreWidth;
    };

    for (const auto& c : {Case{juce::AudioProcessor::wrapperType_Standalone, true, 328},
                          Case{juce::AudioProcessor::wrapperType_VST, false, 318}})
    {
        SCOPED_TRACE(c.transport ? "standalone" : "plug-in");
        // Each case needs a window of its own, because the wrapper type is given only at
        // construction.
        Window window(c.type);
        auto& editor = window.editor();
        // Wide enough for every item: the row hides what does not fit.
        editor.setSize(1500, 700);
        auto* header = editor.getHeader();

        // Also requires the bar to be absent in the plug-in. Stopping here on a mismatch keeps the
        // block below from using a null bar.
        ASSERT_EQ(editor.getTransportBar() != nullptr, c.transport);
        if (c.transport)
        {
            EXPECT_EQ(editor.getTransportBar()->getParentComponent(), static_cast<juce::Component*>(header));
            EXPECT_EQ(inHeader(editor, editor.getTransportBar()).getWidth(), 98);
            EXPECT_EQ(inHeader(editor, editor.getTransportBar()).getHeight(), 40);
            EXPECT_EQ(editor.getTransportBar()->getExplicitFocusOrder(), 100);
            EXPECT_NE(dynamic_cast<MappableTransportComp*>(editor.getTransportBar()), nullptr);
        }

        // The focus orders run on from the transport bar's 100, and lower numbers come first.
        // Keyboard focus thus starts at the bar in the standalone program and at the metre panel,
        // 101, in the plug-in, with the same order after that.
        const struct
        {
            const char* what;
            juce::Component* item;
            int width, height, focus;
        } items[] = {
            {"metre panel", &editor.getMetrePanel(), c.metreWidth, 48, 101},
            {"panic button", &editor.getPanicButton(), 36, 36, 102},
            {"utility chooser", &editor.getUtilityChooser(), 131, 28, 103},
            {"properties toggle", &editor.getPropertiesToggle(), 22, 22, 104},
        };
        for (const auto& item : items)
        {
            SCOPED_TRACE(item.what);
            EXPECT_EQ(item.item->getParentComponent(), static_cast<juce::Component*>(header));
            EXPECT_TRUE(item.item->isVisible());
            EXPECT_EQ(item.item->getWidth(), item.width);
            EXPECT_EQ(item.item->getHeight(), item.height);
            EXPECT_EQ(item.item->getExplicitFocusOrder(), item.focus);
        }

        // Left to right: transport, metre, panic; at the right edge the toggle with the chooser to its left.
        const auto metre = editor.getMetrePanel().getBounds();
        // getRight is the first pixel past the item, so the strict comparison asks for a gap of at
        // least one pixel: a panel ending at 430 needs the button at 431 or further right.
        EXPECT_LT(metre.getRight(), editor.getPanicButton().getX());
        if (c.transport)
        {
            EXPECT_LT(editor.getTransportBar()->getRight(), metre.getX());
        }
        EXPECT_LT(editor.getUtilityChooser().getRight(), editor.getPropertiesToggle().getX());
        EXPECT_LT(editor.getPanicButton().getRight(), editor.getUtilityChooser().getX());
        // The indicator lies inside the chooser, so it moves with the chooser and takes no place
        // of its own in the header row.
        EXPECT_EQ(editor.getMappingIndicator().getParentComponent(), &editor.getUtilityChooser());
    }
}

TEST_F(UIEditorLayout, WithoutAudioTheChooserHasNoAudioPoolButtonAndIsNarrower)
{
    Window window;
    keyboard::Shortcuts keys;
    // This chooser stands outside the editor but shares the window's UI state and mapper, so the
    // changes made to the state below reach it too. The last argument leaves the audio part out.
    SidebarChoiceComp chooser(window.uiState(), window.mapper(), keys, false);

    // The full chooser in the header is 131 wide, so one missing button takes 25 off. The same
    // step separates the two positions below: 54 + 25 = 79.
    EXPECT_EQ(chooser.getWidth(), 106);
    EXPECT_EQ(chooser.getButton(ui::audioPoolUtility), nullptr);
    EXPECT_EQ(chooser.getButton(ui::scalesUtility)->getX(), 54);
    EXPECT_EQ(chooser.getButton(ui::noUtility)->getX(), 79);

    // An item without a button selects none.
    window.uiState().setUtilityItem(ui::scalesUtility);
    // Scales is chosen first so that a button is selected to begin with. The loop then proves that
    // the selection was taken away, and not merely that there never was one.
    window.uiState().setUtilityItem(ui::audioPoolUtility);
    for (int item : {ui::noUtility, ui::midiPoolUtility, ui::scalesUtility, ui::mappingsUtility})
        EXPECT_FALSE(chooser.getButton(item)->isSelected()) << item;
}

TEST_F(UIEditorLayout, TooltipsNameTheKeysAndFollowTheirRebinding)
{
    Window window;
    auto& editor = window.editor();
    const juce::KeyPress key('k', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 0);

    // Only the beginning is compared here, because the rest of the tooltip depends on the default
    // key binding.
    EXPECT_TRUE(editor.getPanicButton().getTooltip().startsWith("Restores the graph to the initial state"));
    EXPECT_TRUE(editor.getPropertiesToggle().getTooltip().startsWith("Show or hide the properties"));
    // The default keys go first, so the description compared below is that of the new key alone.
    window.keys().clearKeys("graph--reset");
    window.keys().addKey("graph--reset", key);
    // Tells the listeners about the new binding. The tooltip is compared only after this notice,
    // so code that rebinds a key must send it too.
    window.keys().broadcast();

    EXPECT_EQ(editor.getPanicButton().getTooltip(), "Restores the graph to the initial state\n\n%SMALL%" +
                                                        window.keys().getKeyDescription("graph--reset"));
}

// The rows share one window and run in order, so each one starts from what the rows before it left
// behind. A row's setup must therefore put in place whatever its check depends on. The standalone
// type is needed because the plug-in passes over some of the transport commands.
TEST_F(UIEditorKeys, EachCommandOfTheTableDoesItsPart)
{
    Window window(juce::AudioProcessor::wrapperType_Standalone);
    auto& editor = window.editor();
    auto& ui = window.uiState();
    auto& mapper = window.mapper();
    auto& player = window.player;
    auto& document = window.core().getDocumentParts();
    auto& debugger = window.core().getEditorState().getDebugger();
    auto& console = window.core().getEditorState().getConsoleEntries();
    auto* module =
        document.getPatch().createOperator(9102, 9102, LuaScriptOperator::typeId, 0, -1, 0, 0, nullptr);
    // The row that clears module errors dereferences this module inside its lambdas, so the test
    // must stop here if it could not be made.
    ASSERT_NE(module, nullptr);

    using Said = std::vector<std::string>;
    // A row runs in three parts: the setup, a press of the key bound to the command, then the
    // check. The setup should put the state opposite to the expected one, or the check proves
    // nothing.
    struct Row
    {
        const char* command;
        std::function<void()> before;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"transport--play-or-stop", [&] { player.playing = false; },
         [&] { EXPECT_EQ(player.said, Said{"play"}); }},
        {"transport--play-or-stop", [&] { player.playing = true; },
         [&] { EXPECT_EQ(player.said, Said{"stop"}); }},
        {"transport--play", [] {}, [&] { EXPECT_EQ(player.said, Said{"play"}); }},
        {"transport--stop", [&] { player.playing = true; }, [&] { EXPECT_EQ(player.said, Said{"stop"}); }},
        {"transport--stop", [&] { player.playing = false; },
         [&] { EXPECT_EQ(player.said, Said{"position 0"}); }},
        {"transport--play-from-beginning", [] {},
         [&] {
             // The extra parentheses keep the comma inside the braces from splitting the macro's
             // arguments. The order is part of the check: rewinding comes before the start.
             EXPECT_EQ(player.said, (Said{"position 0", "play"}));
         }},
        {"transport--rewind", [] {}, [&] { EXPECT_EQ(player.said, Said{"position 0"}); }},
        {"transport--stop-and-rewind", [&] { player.playing = true; },
         [&] {
             // Here playback has to stop before the position goes back to 0; the reverse order
             // fails the comparison.
             EXPECT_EQ(player.said, (Said{"stop", "position 0"}));
         }},
        {"transport--toggle-loop", [&] { document.getArrangerSettings().setLoopEnabled(false); },
         [&]
         {
             EXPECT_TRUE(document.getArrangerSettings().isLoopEnabled());
             // A single undo must bring the old value back, so the command has to make its change
             // through the window's undo handler and as one step.
             editor.getUndoHandler().undo();
             EXPECT_FALSE(document.getArrangerSettings().isLoopEnabled());
         }},
        {"debugger--toggle", [&] { debugger.setEnabled(false); }, [&] { EXPECT_TRUE(debugger.isEnabled()); }},
        {"windows--hide-utility-window", [&] { ui.setUtilityItem(ui::scalesUtility); },
         [&] { EXPECT_EQ(ui.getUtilityItem(), ui::noUtility); }},
        {"windows--toggle-mappings",
         [&]
         {
             mapper.setMappingMode(false);
             // Starts with another utility open, so the row shows that the command switches to the
             // mappings as well as turning the mode on.
             ui.setUtilityItem(ui::midiPoolUtility);
         },
         [&]
         {
             EXPECT_TRUE(mapper.isMappingMode());
             EXPECT_EQ(ui.getUtilityItem(), ui::mappingsUtility);
         }},
        {"windows--toggle-mappings",
         [&]
         {
             // The mode and not the visible utility decides the direction: mapping mode is on
             // while the scales are showing, and the command still turns the mode off and closes
             // the utility.
             mapper.setMappingMode(true);
             ui.setUtilityItem(ui::scalesUtility);
         },
         [&]
         {
             EXPECT_FALSE(mapper.isMappingMode());
             EXPECT_EQ(ui.getUtilityItem(), ui::noUtility);
         }},
        {"windows--toggle-midi-pool", [&] { ui.setUtilityItem(ui::noUtility); },
         [&] { EXPECT_EQ(ui.getUtilityItem(), ui::midiPoolUtility); }},
        {"windows--toggle-midi-pool", [&] { ui.setUtilityItem(ui::midiPoolUtility); },
         [&] { EXPECT_EQ(ui.getUtilityItem(), ui::noUtility); }},
        {"windows--toggle-audio-pool", [&] { ui.setUtilityItem(ui::scalesUtility); },
         [&] { EXPECT_EQ(ui.getUtilityItem(), ui::audioPoolUtility); }},
        {"windows--toggle-scales", [&] { ui.setUtilityItem(ui::midiPoolUtility); },
         [&] { EXPECT_EQ(ui.getUtilityItem(), ui::scalesUtility); }},
        {"windows--toggle-scales", [&] { ui.setUtilityItem(ui::scalesUtility); },
         [&] { EXPECT_EQ(ui.getUtilityItem(), ui::noUtility); }},
        {"windows--toggle-properties", [&] { ui.setPropertiesVisible(false); },
         [&]
         {
             // The command changes the flag in the UI state, and the header's toggle has to follow
             // it without having been clicked.
             EXPECT_TRUE(ui.isPropertiesVisible());
             EXPECT_TRUE(editor.getPropertiesToggle().getToggleState());
         }},
        {"properties--toggle-pin", [&] { ui.setPropertiesPinned(false); },
         [&] { EXPECT_TRUE(ui.isPropertiesPinned()); }},
        {"windows--toggle-console", [&] { ui.setConsoleVisible(true); },
         [&] { EXPECT_FALSE(ui.isConsoleVisible()); }},
        {"windows--toggle-performance-parameters", [&] { ui.setParametersVisible(false); },
         [&] { EXPECT_TRUE(ui.isParametersVisible()); }},
        {"transport--toggle-metronome", [&] { document.getMetronomeSettings().setEnabled(true); },
         [&]
         {
             // The metronome starts switched on, so the command turns it off, and one undo
             // switches it on again.
             EXPECT_FALSE(document.getMetronomeSettings().isEnabled());
             editor.getUndoHandler().undo();
             EXPECT_TRUE(document.getMetronomeSettings().isEnabled());
         }},
        {"transport--toggle-ext-sync", [&] { document.getTransportSettings().setExternalSync(false); },
         [&] { EXPECT_TRUE(document.getTransportSettings().isExternalSync()); }},
        {"transport--toggle-int-sync", [&] { document.getTransportSettings().setInternalSync(true); },
         [&] { EXPECT_FALSE(document.getTransportSettings().isInternalSync()); }},
        {"graph--reset", [] {}, [&] { EXPECT_TRUE(window.core().getRuntime().isPanicRequested()); }},
        {"debugger--clear-console",
         [&]
         {
             auto& buffer = window.core().getRuntime().getPrintBuffer();
             buffer.print("line", 4, 1);
             // Draining carries the printed line from the runtime's buffer into the console. The
             // assertion after it makes sure that there is something to clear, as a count of 0
             // would otherwise pass without the command.
             console.drain();
             ASSERT_GT(console.getNumEntries(), 0);
         },
         [&] { EXPECT_EQ(console.getNumEntries(), 0); }},
        {"debugger--clear-module-errors", [&] { module->raiseError("broken", 1); },
         [&] { EXPECT_FALSE(module->hasError()); }},
        {"mapping--toggle-auto-mapping",
         [&]
         {
             // All three start off, so the row shows that one command turns on the mapping mode,
             // turns on auto-mapping and opens the mappings utility.
             mapper.setMappingMode(false);
             mapper.setAutoMapping(false);
             ui.setUtilityItem(ui::noUtility);
         },
         [&]
         {
             EXPECT_TRUE(mapper.isMappingMode());
             EXPECT_TRUE(mapper.isAutoMapping());
             EXPECT_EQ(ui.getUtilityItem(), ui::mappingsUtility);
         }},
        {"mapping--toggle-auto-mapping", [] {},
         [&]
         {
             // This row has no setup and relies on the state that the row above left, so the two
             // must stay together and in this order. Turning auto-mapping off leaves the mapping
             // mode and the utility as they are.
             EXPECT_TRUE(mapper.isMappingMode());
             EXPECT_FALSE(mapper.isAutoMapping());
             EXPECT_EQ(ui.getUtilityItem(), ui::mappingsUtility);
         }},
    };

    // Gives each row a key of its own. The thirty rows use 'a' to 'z' for 0 to 25 and then the
    // four characters that follow, '{' to '~', for 26 to 29.
    int index = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.command);
        const auto key = window.bind(row.command, index++);
        row.before();
        // Drops what earlier rows recorded, so the check sees only the calls that this key causes.
        player.said.clear();
        // Taken just before the press and compared afterwards, so the check does not depend on the
        // list being empty.
        const auto held = editor.getHeldKeys().size();

        EXPECT_TRUE(editor.keyPressed(key));
        row.check();
        // A command key is the window's own: the key sources never hear of it.
        EXPECT_EQ(editor.getHeldKeys().size(), held);
        // Some commands have two rows. Clearing the keys lets the second start with only its own
        // new binding.
        window.keys().clearKeys(row.command);
    }
}

TEST_F(UIEditorKeys, ThePluginsPlayOrStopAndLoopKeysGoOnDownTheTable)
{
    Window window;
    auto& editor = window.editor();
    auto& arranger = window.core().getDocumentParts().getArrangerSettings();
    arranger.setLoopEnabled(false);

    // Space is play-or-stop's own key; the loop key is bound to the recording command as well further down.
    const juce::KeyPress space(juce::KeyPress::spaceKey);
    // Without this default binding the expectations below would hold for any unbound key and show
    // nothing about play-or-stop.
    ASSERT_TRUE(window.keys().matches("transport--play-or-stop", space));
    editor.keyPressed(space);
    EXPECT_TRUE(window.player.said.empty());
    // No command took the key, so it went on to the key sources and is remembered as held.
    EXPECT_EQ(editor.getHeldKeys().size(), 1u);

    // The order matters: bind expects the key to belong to one command only, so the second command
    // is added afterwards.
    const auto loopKey = window.bind("transport--toggle-loop", 0);
    window.keys().addKey("windows--toggle-scales", loopKey);
    EXPECT_TRUE(editor.keyPressed(loopKey));
    // The loop command was passed over and the same press opened the scales. Both checks are
    // needed to tell passing over from doing both.
    EXPECT_FALSE(arranger.isLoopEnabled());
    EXPECT_EQ(window.uiState().getUtilityItem(), ui::scalesUtility);

    // The other transport commands are still taken, and do nothing without a player of the program's own.
    const auto play = window.bind("transport--play", 1);
    EXPECT_TRUE(editor.keyPressed(play));
}

TEST_F(UIEditorKeys, AKeyNoCommandTakesIsOfferedToAllThreeKeySources)
{
    const juce::KeyPress key('q', juce::ModifierKeys::altModifier, 0);
    // The press events and the polled key states know a key by this number, while a mapping is
    // found through a source tag made from the key itself.
    const int identity = keyIdentity::of(key);

    // Each flag says which source watches the key. The cases cover no source, each one alone, and
    // all three together, the last showing that one source taking the key does not hide it from
    // the others.
    struct Case
    {
        bool pressWatched, pollWatched, mapped;
    };
    for (const auto& c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, false},
                          Case{false, false, true}, Case{true, true, true}})
    {
        SCOPED_TRACE(testing::Message() << c.pressWatched << c.pollWatched << c.mapped);
        Window window;
        auto& editor = window.editor();
        auto& runtime = window.core().getRuntime();
        auto& mappings = window.core().getDocumentParts().getControllerMappings();
        // Registration has to come before the press, since the first and the last case together
        // show that a source reports only a key it was asked to watch.
        if (c.pressWatched)
            runtime.getKeyPressEvents().registerKey(identity);
        if (c.pollWatched)
            runtime.getKeyStates().registerKey(identity);
        if (c.mapped)
        {
            ASSERT_TRUE(mappings.addMapping(controller::makeKeyPressSourceTag(key), makeTransportTargetTag(),
                                            true, nullptr));
        }
        // Mappings hear events only while the engine runs.
        mappings.setActive(true);
        // Reading the activity flag also clears it, so the value read after the press can come
        // only from the press.
        mappings.takeActivity();

        const bool taken = editor.keyPressed(key);

        EXPECT_EQ(taken, c.pressWatched || c.pollWatched || c.mapped);
        // Presses are queued, so they must be drained before wasPressed can answer. The polled
        // state below needs no such step.
        runtime.getKeyPressEvents().drain();
        EXPECT_EQ(runtime.getKeyPressEvents().wasPressed(identity), c.pressWatched);
        EXPECT_EQ(runtime.getKeyStates().isDown(identity), c.pollWatched);
        EXPECT_EQ(mappings.takeActivity(), c.mapped);
        // Taken or not, the key is remembered until it goes up.
        ASSERT_EQ(editor.getHeldKeys().size(), 1u);
        EXPECT_EQ(editor.getHeldKeys()[0], key);

        // No physical key is down during the test, so the window, told that something changed,
        // finds the key up and lets it go in its own list and in the polled states.
        editor.keyStateChanged(false);
        EXPECT_TRUE(editor.getHeldKeys().empty());
        EXPECT_FALSE(runtime.getKeyStates().isDown(identity));
    }
}

TEST_F(UIEditorKeys, KeysReleasedUnderADialogAreReleasedWhenItCloses)
{
    Window window;
    auto& editor = window.editor();
    const juce::KeyPress key('w', juce::ModifierKeys::altModifier, 0);
    auto& mappings = window.core().getDocumentParts().getControllerMappings();
    ASSERT_TRUE(
        mappings.addMapping(controller::makeKeyPressSourceTag(key), makeTransportTargetTag(), true, nullptr));
    mappings.setActive(true);
    // The lamp over the mappings button takes the activity flag each frame; this test reads it instead.
    editor.getPerFrame().removeListener(&editor.getMappingIndicator());
    editor.keyPressed(key);
    // Takes the activity that the press caused. What is read later in this test can then come only
    // from the release.
    ASSERT_TRUE(mappings.takeActivity());

    juce::Component first, second;
    // Two plain components stand in for dialogs. The argument keeps them from taking the keyboard
    // focus.
    first.enterModalState(false);
    second.enterModalState(false);
    // The key is already up, but with a dialog open the window keeps it in its list and sends no
    // release yet.
    editor.keyStateChanged(false);
    EXPECT_EQ(editor.getHeldKeys().size(), 1u);

    // Dialogs stacked: only when the last goes is the key let go.
    second.exitModalState(0);
    // Time for the window to act on the closing of the upper dialog, so the unchanged list below
    // means that it chose to wait for the other one.
    window.rig.pump(50);
    EXPECT_EQ(editor.getHeldKeys().size(), 1u);
    EXPECT_FALSE(mappings.takeActivity());
    first.exitModalState(0);
    ASSERT_TRUE(window.rig.runUntil([&] { return editor.getHeldKeys().empty(); }, 2000));
    // The release reached the mapping as an event of its own, so a key let go under a dialog does
    // not stay pressed for it.
    EXPECT_TRUE(mappings.takeActivity());
}

namespace
{
/** The unsaved-changes box, once shown. */
juce::AlertWindow* shownAlert(EditorRig& rig)
{
    // The box appears asynchronously, so this waits up to the limit of 1000 and then looks once
    // more. The result is null if time ran out or if the topmost modal component is not an alert.
    rig.runUntil(
        [] { return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent()); }, 1000);
    return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
}

// Looked up anew on each call, because the manager comes and goes with the full-window view. Null
// means that no view is open or that it is not the preset manager.
PresetManagerComponent* shownManager(UIEditor& editor)
{
    return dynamic_cast<PresetManagerComponent*>(editor.getContent().getFullWindowView());
}
} // namespace

// Each case gets a new window, writes a second preset to load, marks the current one as modified,
// makes a request and answers the box. The checks look at the file, the preset's name and the quit
// count, which together show whether the request went on and whether a save came first.
TEST_F(UIEditorPrompt, EachRequestGoesOnOnlyAfterItsAnswerAndAFailedSaveNeverGoesOn)
{
    enum class Request
    {
        load,
        newPreset,
        quit
    };
    enum class Ending
    {
        // Cancel drops the request: nothing is written and the edited preset stays.
        none,
        // Save could write straight to the preset's own file, and the request went on after it.
        savedAndWent,
        // The request went on and no file was written, so the changes are lost.
        went,
        /** The manager opens in save mode and is cancelled. */
        manager,
        /** The manager opens in save mode and closes after a save. */
        managerSaved
    };
    struct Case
    {
        Request request;
        const char* answer;
        // Decides where the edited preset lives. From a factory location Save opens the manager,
        // since the preset needs a place to be saved to first.
        bool userPreset;
        Ending ending;
    };
    // Save on a factory preset appears twice for each request, because the manager that it opens
    // can end in two ways: cancelled, or closed after a save.
    const Case cases[] = {
        {Request::load, "Save", true, Ending::savedAndWent},
        {Request::load, "Save", false, Ending::manager},
        {Request::load, "Save", false, Ending::managerSaved},
        {Request::load, "Don't Save", true, Ending::went},
        {Request::load, "Cancel", true, Ending::none},
        {Request::newPreset, "Save", true, Ending::savedAndWent},
        {Request::newPreset, "Save", false, Ending::manager},
        {Request::newPreset, "Save", false, Ending::managerSaved},
        {Request::newPreset, "Don't Save", true, Ending::went},
        {Request::newPreset, "Cancel", true, Ending::none},
        {Request::quit, "Save", true, Ending::savedAndWent},
        {Request::quit, "Save", false, Ending::manager},
        {Request::quit, "Save", false, Ending::managerSaved},
        {Request::quit, "Don't Save", true, Ending::went},
        {Request::quit, "Cancel", true, Ending::none},
    };
    // Indexed by the enumerator's value, so the order must follow that of Request: load is 0,
    // newPreset is 1 and quit is 2.
    const char* names[] = {"load", "new", "quit"};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << names[(int)c.request] << " / " << c.answer << " / "
                                        << (c.userPreset ? "user preset" : "factory preset"));
        Window window;
        auto& editor = window.editor();
        auto& core = window.core();
        auto& attributes = core.getDocumentState().getPresetAttributes();
        auto fileOf = [&](const juce::String& location)
        { return juce::File(core.getFileSystem()->resolve(location)); };

        // The preset to load, then the edited one.
        attributes.setName("Other");
        attributes.setLocation("[User]/Other.xml");
        // The file must exist before the load request, or loading could not bring the name "Other"
        // back. The same attributes are renamed afterwards, which leaves that file alone.
        ASSERT_TRUE(core.getPresetService().savePreset());
        attributes.setName("Edited");
        attributes.setLocation(c.userPreset ? "[User]/Edited.xml" : "[Fact]/3");
        // Set after the save and the renaming, so that the request certainly meets a preset with
        // unsaved changes.
        core.getModifiedFlag().set(true);

        switch (c.request)
        {
        case Request::load:
            editor.doRequestLoadPreset("[User]/Other.xml", false);
            break;
        case Request::newPreset:
            editor.doRequestNewPreset();
            break;
        case Request::quit:
            // True means only that the window has taken the quit over in order to ask first.
            // Whether the program quits shows in the count kept by the quit action.
            EXPECT_TRUE(editor.tryToQuitApplication());
            break;
        }

        auto* alert = shownAlert(window.rig);
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(alert->getDescription().endsWith("Do you want to save the changes you made to Edited?"));
        // Nothing goes on before the answer.
        EXPECT_EQ(attributes.getName(), "Edited");
        EXPECT_EQ(window.quits, 0);
        // Finds the button by its text, so the answers in the table must match the labels exactly,
        // apostrophe included.
        alert->triggerButtonClick(c.answer);
        // The answer is handled asynchronously, so the checks need the message loop to run first.
        window.rig.pump(100);

        const bool went = c.ending == Ending::savedAndWent || c.ending == Ending::went;
        // The file appears in just one ending, Save on a user preset. With the manager nothing has
        // been written at this point.
        EXPECT_EQ(fileOf("[User]/Edited.xml").existsAsFile(), c.ending == Ending::savedAndWent);
        const bool viaManager = c.ending == Ending::manager || c.ending == Ending::managerSaved;
        EXPECT_EQ(shownManager(editor) != nullptr, viaManager);
        if (viaManager)
        {
            EXPECT_EQ(shownManager(editor)->getMode(), PresetManagerComponent::saveMode);
        }

        // For a load, "Don't Save" gives "Other" and Cancel leaves "Edited". A new preset gives
        // the default name. A quit never renames the preset, so there the quit count has to tell
        // the endings apart.
        const juce::String nameAfter = !went                             ? "Edited"
                                       : c.request == Request::load      ? "Other"
                                       : c.request == Request::newPreset ? PresetAttributes::defaultName
                                                                         : "Edited";
        EXPECT_EQ(attributes.getName(), nameAfter);
        EXPECT_EQ(window.quits, went && c.request == Request::quit ? 1 : 0);

        if (viaManager)
        {
            // The expectation above does not stop the test, so this guards the call that follows.
            ASSERT_NE(shownManager(editor), nullptr);
            const bool saved = c.ending == Ending::managerSaved;
            // Closes the manager and reports whether a save took place. The test writes no preset
            // itself; the flag alone decides whether the waiting request goes on.
            shownManager(editor)->close(saved);
            window.rig.pump(100);
            const juce::String nameAfterManager = !saved                       ? "Edited"
                                                  : c.request == Request::load ? "Other"
                                                  : c.request == Request::newPreset
                                                      ? PresetAttributes::defaultName
                                                      : "Edited";
            EXPECT_EQ(attributes.getName(), nameAfterManager);
            // The quit has waited through both the box and the manager, and it goes on only when
            // the manager reports a save.
            EXPECT_EQ(window.quits, saved && c.request == Request::quit ? 1 : 0);
        }
    }
}

TEST_F(UIEditorPrompt, WithoutChangesEachRequestGoesOnAtOnce)
{
    Window window;
    auto& editor = window.editor();
    auto& core = window.core();
    auto& attributes = core.getDocumentState().getPresetAttributes();
    core.getModifiedFlag().set(false);

    // A name that differs from the default makes the effect of the new preset visible.
    attributes.setName("Kept");
    editor.doRequestNewPreset();
    EXPECT_EQ(attributes.getName(), PresetAttributes::defaultName);
    // False means that the window does not hold the quit up, in contrast to the true it returns
    // when there are changes to ask about.
    EXPECT_FALSE(editor.tryToQuitApplication());
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST_F(UIEditorPrompt, UnderADialogLoadingStillAsksWhileNewAndQuitDoNothing)
{
    Window window;
    auto& editor = window.editor();
    auto& core = window.core();
    core.getDocumentState().getPresetAttributes().setName("Edited");
    core.getModifiedFlag().set(true);

    juce::Component dialog;
    // A plain component in modal state is enough, since what matters to the requests is that
    // something modal is open.
    dialog.enterModalState(false);

    editor.doRequestNewPreset();
    // The quit is taken over, so the program keeps running.
    EXPECT_TRUE(editor.tryToQuitApplication());
    // Gives a box the time to appear. Without it the next check would pass even if one were on its
    // way.
    window.rig.pump(50);
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), &dialog);
    EXPECT_EQ(core.getDocumentState().getPresetAttributes().getName(), "Edited");

    // The file is never written, which does no harm: the question about unsaved changes comes
    // first, and the test leaves it unanswered.
    editor.doRequestLoadPreset("[User]/Anything.xml", false);
    EXPECT_NE(shownAlert(window.rig), nullptr);
    // Ends only the local component, which must leave its modal state before it goes out of scope.
    // The alert is ended by the Window's destructor.
    dialog.exitModalState(0);
}

TEST_F(UIEditorHoverBox, OneHoverBoxAtATime)
{
    Window window;
    auto& editor = window.editor();
    // Counts the boxes among the children, since getHoverBox alone would not show an old box left
    // behind in the main component.
    const auto count = [&]
    {
        int boxes = 0;
        for (auto* child : editor.getMainComponent().getChildren())
            boxes += dynamic_cast<HoverBox*>(child) != nullptr ? 1 : 0;
        return boxes;
    };

    auto* first = new juce::Component();
    first->setSize(40, 20);
    editor.showHoverBox(first, {100, 100, 10, 10}, 0);
    ASSERT_NE(editor.getHoverBox(), nullptr);
    EXPECT_EQ(editor.getHoverBox()->getContent(), first);

    // A safe pointer turns null when its component is deleted, so it proves that the first box was
    // destroyed and not just hidden or replaced.
    juce::Component::SafePointer<juce::Component> firstBox(editor.getHoverBox());
    auto* second = new juce::Component();
    second->setSize(40, 20);
    editor.showHoverBox(second, {200, 100, 10, 10}, 1);
    EXPECT_EQ(firstBox, nullptr);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(editor.getHoverBox()->getContent(), second);

    editor.closeHoverBox();
    EXPECT_EQ(editor.getHoverBox(), nullptr);
    EXPECT_EQ(count(), 0);
}

TEST_F(UIEditorLifecycle, ReopeningTheWindowKeepsPagesSplitUtilityAndPanes)
{
    Window window;
    auto& ui = window.uiState();

    window.editor();
    ui.setPage(0, 3);
    ui.setPage(1, 5);
    ui.setSplitMode(1);
    ui.setUtilityItem(ui::mappingsUtility);
    ui.setConsoleVisible(true);
    ui.setParametersVisible(true);
    ui.setPropertiesVisible(false);

    // Closes the editor only. The core stays, so the UI state taken above is still valid, while
    // the editor has to be fetched again after the reopening.
    window.rig.closeEditor();
    window.rig.openEditor();
    // The action set by the Window's constructor went with the old editor. An empty one is enough,
    // because nothing here asks to quit.
    window.editor().setQuitAction([] {});
    auto& editor = window.editor();

    EXPECT_EQ(ui.getPage(0), 3);
    EXPECT_EQ(ui.getPage(1), 5);
    EXPECT_EQ(ui.getSplitMode(), 1);
    EXPECT_EQ(ui.getUtilityItem(), ui::mappingsUtility);
    EXPECT_TRUE(ui.isConsoleVisible());
    EXPECT_TRUE(ui.isParametersVisible());
    EXPECT_FALSE(ui.isPropertiesVisible());
    // What the new window shows follows: mapping mode on with the mappings, toggle off, both panes shown.
    EXPECT_TRUE(window.mapper().isMappingMode());
    EXPECT_FALSE(editor.getPropertiesToggle().getToggleState());
    EXPECT_TRUE(editor.getUtilityChooser().getButton(ui::mappingsUtility)->isSelected());
    EXPECT_TRUE(editor.getPages().getSplitPane().isVisible());
    EXPECT_NE(editor.getPages().findPage(3), nullptr);
    EXPECT_NE(editor.getPages().findPage(5), nullptr);
}

TEST_F(UIEditorMappings, TheMappingsUtilityIsTheMappingsListAndItsPropertiesCanBeShown)
{
    Window window;
    auto& editor = window.editor();
    window.uiState().setUtilityItem(ui::mappingsUtility);
    window.uiState().setPropertiesVisible(true);

    auto* page = dynamic_cast<MappingsComponent*>(
        editor.getSidebarContainer().getSidebar().getUtilityWindow(ui::mappingsUtility));
    // Fails both when no page was made for the utility and when the page is of another type.
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(editor.getSidebarContainer().isSidebarShown());

    editor.showMappingsProperties();
    // The cast brings both sides to the same base type. The sidebar must show the page's very own
    // source object, not an equal one.
    EXPECT_EQ(editor.getSidebarContainer().getController().getSource(),
              static_cast<PropertiesSource*>(&page->getSource()));
    EXPECT_EQ(editor.getManualMappers().size(), 6);
    // Two separate calls have to return the same object, so a getter that made a new one each time
    // would fail.
    EXPECT_EQ(&editor.getLocalMappings(), &editor.getLocalMappings());
}

TEST_F(UIEditorChooser, AClickOnAUtilityButtonSetsTheItemAndTheMappingMode)
{
    Window window;
    auto& editor = window.editor();
    // The steps build on each other. The mappings come twice with another utility between, so the
    // mode is seen to go on, off, on and off again, once by another utility and once by none.
    const struct
    {
        int item;
        bool mappingMode;
    } cases[] = {{ui::mappingsUtility, true},
                 {ui::midiPoolUtility, false},
                 {ui::mappingsUtility, true},
                 {ui::noUtility, false}};

    for (const auto& c : cases)
    {
        editor.getUtilityChooser().getButton(c.item)->selectInGroup(true);
        EXPECT_EQ(window.uiState().getUtilityItem(), c.item);
        EXPECT_EQ(window.mapper().isMappingMode(), c.mappingMode) << c.item;
    }

    // The properties toggle sets the flag; the flag set elsewhere moves the toggle without a click.
    editor.getPropertiesToggle().setToggleState(false, true);
    EXPECT_FALSE(window.uiState().isPropertiesVisible());
    window.uiState().setPropertiesVisible(true);
    EXPECT_TRUE(editor.getPropertiesToggle().getToggleState());
}

TEST_F(UIEditorPages, TheContextPageIsTheWindowsOwnAndChoosingItShowsTheOpenModulesSheet)
{
    Window window;
    auto& editor = window.editor();
    auto& patch = window.core().getDocumentParts().getPatch();
    auto* sequencer =
        patch.createOperator(9201, 9201, operators::types::monoStepSequencer, 0, -1, 0, 0, nullptr);
    ASSERT_NE(sequencer, nullptr);
    // The context page follows the selection, so the sequencer is selected by its id before the
    // page is asked for its module.
    window.core().getEditorState().getOperatorSelection().setSelection({9201});
    window.uiState().setPropertiesVisible(true);

    auto* context = dynamic_cast<ContextTab*>(editor.getPages().getOrCreatePage(UIEditor::contextPage));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->getSource().getModule(), sequencer);
    // The panel's controls make the open sequencer's editor, and the page's source follows the module.
    EXPECT_NE(context->getContentEditor(), nullptr);

    editor.getPages().pageChosen(UIEditor::contextPage);
    auto& controller = editor.getSidebarContainer().getController();
    EXPECT_EQ(controller.getSourceName(), "context");
    // The window's catalogue gives a sequencer its own sheet, not the basic one.
    EXPECT_NE(dynamic_cast<SeqProperties*>(controller.getSheet()), nullptr);
}

TEST_F(UIEditorPages, TheGraphPageIsTheCanvasAndPagesWithoutAMakerAreEmptyPlaceholders)
{
    Window window;
    auto& editor = window.editor();

    // The graph page (toolbar above palette and canvas) is made with the window and locates modules.
    auto* graph = editor.getPages().getOrCreatePage(1);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->getNumChildComponents(), 2);
    EXPECT_NE(editor.getGraphLocator(), nullptr);

    // Choosing the graph, or pressing in it, points the sidebar at the inspected module again.
    auto& controller = editor.getSidebarContainer().getController();
    // Empties the sidebar, so that the source found after the next call can come only from that
    // call. It is done again before the mouse press for the same reason.
    controller.setSource(nullptr);
    editor.getPages().pageChosen(1);
    EXPECT_EQ(controller.getSourceName(), "module");
    controller.setSource(nullptr);
    // A made-up single click at the graph page's origin, not dragged, with the page as both the
    // target and the component where the press began.
    graph->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f,
                                      0.0f, 0.0f, 0.0f, graph, graph, juce::Time::getCurrentTime(), {},
                                      juce::Time::getCurrentTime(), 1, false));
    EXPECT_EQ(controller.getSourceName(), "module");

    // Pages 2, 4 and 5 are the panel, the timeline and the mixer that the root hands in.
    for (int page : {3})
    {
        auto* made = editor.getPages().getOrCreatePage(page);
        ASSERT_NE(made, nullptr) << page;
        // A placeholder is a real page, so callers need no null check, but it has nothing in it.
        EXPECT_EQ(made->getNumChildComponents(), 0) << page;
    }
}

TEST_F(UIEditorLayout, ThePlugInOpensTheOptionsDialogAndTheStandaloneProgramItsWindowsOwn)
{
    {
        Window window;
        window.editor().showOptions();
        auto* modal = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(modal->getName(), "Options");
        // Ends the dialog before the window closes, so that the next part starts with nothing
        // modal.
        modal->exitModalState(0);
    }
    {
        Window window(juce::AudioProcessor::wrapperType_Standalone);
        int asked = 0;
        // The handler is static and so shared by all editors, and it holds a reference to the
        // local counter. It has to be removed before the counter goes out of scope.
        EditorBaseImpl::setStandaloneOptionsHandler([&asked](EditorBaseImpl&) { ++asked; });
        window.editor().showOptions();
        EditorBaseImpl::setStandaloneOptionsHandler(nullptr);
        EXPECT_EQ(asked, 1);
    }
}

TEST_F(UIEditorLifecycle, OneDispatchDeliversTheSubjectsAndTheAttributesWhicheverHasNews)
{
    Window window;
    auto& editor = window.editor();

    // One object listens in both ways and counts each kind separately, so a delivery through the
    // wrong path would show.
    struct Observer : zu::AsyncObserver, AttributeSubscriptions::Subscriber
    {
        void asyncSubjectChanged(zu::AsyncSubject&) override { ++subjects; }
        void attributeChanged(Attribute&) override { ++attributes; }
        int subjects = 0, attributes = 0;
    } observer;

    // The subject reports to this editor's butler, so its signal waits until the editor
    // dispatches.
    zu::AsyncSubject subject(editor.getAsyncButler());
    subject.addObserver(&observer);
    AttrInt attribute(0);
    // With this notifier a change of the attribute waits for the dispatch too, instead of reaching
    // the subscriber at once.
    attribute.addNotifier(std::make_unique<AsyncNotifier>());
    editor.getAttributeSubscriptions().subscribe(attribute, observer);
    // Delivers whatever opening the window and subscribing left waiting, so the cases start with
    // nothing pending.
    editor.dispatchAsyncChanges();

    struct Case
    {
        bool subjectChanged, attributeChanged;
    };
    for (const auto& c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}})
    {
        SCOPED_TRACE(testing::Message() << c.subjectChanged << c.attributeChanged);
        observer.subjects = observer.attributes = 0;
        if (c.subjectChanged)
            subject.signalChange();
        // Adding one makes each change a real one: the first case takes the value from 0 to 1 and
        // the third from 1 to 2.
        if (c.attributeChanged)
            attribute.setValue(attribute.getValue() + 1);

        // The result tells whether anything was delivered, by either path. The last case expects
        // false, so nothing may be left over from the one before.
        EXPECT_EQ(editor.dispatchAsyncChanges(), c.subjectChanged || c.attributeChanged);
        EXPECT_EQ(observer.subjects, c.subjectChanged ? 1 : 0);
        EXPECT_EQ(observer.attributes, c.attributeChanged ? 1 : 0);
    }

    // The editor's subscriptions outlive these locals, so the observer has to be taken out before
    // it and the attribute are destroyed.
    editor.getAttributeSubscriptions().unsubscribe(attribute, observer);
    subject.removeObserver(&observer);
}

TEST_F(UIEditorLifecycle, ADamagedStoredUtilityHeightOpensAtTheDefaultOrWithinItsBounds)
{
    Window window;
    auto& layout = window.core().getEditorState().getLayout();
    // Set in the core's state, so the utility and the properties are shown in each of the windows
    // opened below.
    window.uiState().setUtilityItem(ui::scalesUtility);
    window.uiState().setPropertiesVisible(true);

    // "-5" is raised to the minimum, text without a number gives the default, and 250 is kept. The
    // two largest both end at 16384, the first fitting a 32-bit integer and the second not.
    const struct
    {
        const char* stored;
        int position;
    } cases[] = {{"-5", Sidebar::minimumUtilityHeight},
                 {"x", Sidebar::defaultUtilityHeight},
                 {"", Sidebar::defaultUtilityHeight},
                 {"250", 250},
                 {"1000000000", 16384},
                 {"99999999999999", 16384}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        window.rig.closeEditor();
        // Written while no editor is open, so the one opened next meets the damaged text when it
        // restores its layout.
        layout.getGroup("sidebar").setText("height", c.stored);
        window.rig.openEditor();
        window.editor().setQuitAction([] {});
        EXPECT_EQ(window.editor().getSidebarContainer().getSidebar().getSplitterLayout().getPosition(),
                  c.position);
    }
}

TEST_F(UIEditorKeys, AKeyOfTwoCommandsPerformsTheFirstWhoseConditionHolds)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType type;
        bool loopFlipped;
        int utilityItem;
    };
    // One key, two outcomes: the standalone program flips the loop and stops there, leaving the
    // utility closed, while in the plug-in the loop command does not apply and the press opens the
    // scales.
    for (const auto& c : {Case{juce::AudioProcessor::wrapperType_Standalone, true, ui::noUtility},
                          Case{juce::AudioProcessor::wrapperType_VST, false, ui::scalesUtility}})
    {
        SCOPED_TRACE(c.loopFlipped ? "standalone" : "plug-in");
        Window window(c.type);
        auto& arranger = window.core().getDocumentParts().getArrangerSettings();
        arranger.setLoopEnabled(false);
        window.uiState().setUtilityItem(ui::noUtility);
        // Must come before the second binding, because bind expects the key to belong to a single
        // command.
        const auto key = window.bind("transport--toggle-loop", 3);
        window.keys().addKey("windows--toggle-scales", key);

        EXPECT_TRUE(window.editor().keyPressed(key));
        EXPECT_EQ(arranger.isLoopEnabled(), c.loopFlipped);
        EXPECT_EQ(window.uiState().getUtilityItem(), c.utilityItem);
    }
}

TEST_F(UIEditorLayout, WithoutAudioThereIsNoAudioPoolButtonAndTheAudioKeysAreSkipped)
{
    Window window(juce::AudioProcessor::wrapperType_Standalone);
    // A copy, so removing the audio pool from it changes nothing for the rig. It has to be taken
    // while the rig's editor is still open.
    auto services = window.editor().getServices();
    services.audioPool = nullptr;
    window.rig.closeEditor();
    // Built by hand with the changed services. It is declared after the window, so it is destroyed
    // before the core and the player that it uses.
    UIEditor editor(services, {}, &window.player);
    auto& ui = window.uiState();
    auto& metronome = window.core().getDocumentParts().getMetronomeSettings();
    // Taken from this editor, since the window's own helper would ask the rig for the editor that
    // was just closed.
    auto& keys = editor.getShortcuts();

    EXPECT_EQ(editor.getUtilityChooser().getWidth(), 106);
    EXPECT_EQ(editor.getUtilityChooser().getButton(ui::audioPoolUtility), nullptr);

    // Each skipped command's key goes on down the table to the next command bound to it.
    const struct
    {
        const char* command;
    } skipped[] = {
        {"windows--toggle-audio-pool"}, {"transport--toggle-metronome"}, {"transport--toggle-recording"}};
    int index = 0;
    for (const auto& row : skipped)
    {
        SCOPED_TRACE(row.command);
        keys.clearKeys(row.command);
        // Bound by hand because bind works on the rig's editor. The three rows get Ctrl+Alt+Shift
        // with 'a', 'b' and 'c'.
        const juce::KeyPress key('a' + index++,
                                 juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier |
                                     juce::ModifierKeys::shiftModifier,
                                 0);
        keys.addKey(row.command, key);
        // The second command is the probe: it opens the mappings utility, which shows that the key
        // went past the skipped command and reached this one.
        keys.addKey("mapping--toggle-auto-mapping", key);
        // The turn before left the mappings utility open, so it has to be closed again for the
        // check below to mean anything.
        ui.setUtilityItem(ui::noUtility);
        // Starts switched off, so a metronome command that ran after all would be seen to turn it
        // on.
        metronome.setEnabled(false);

        EXPECT_TRUE(editor.keyPressed(key));
        EXPECT_EQ(ui.getUtilityItem(), ui::mappingsUtility);
        EXPECT_FALSE(metronome.isEnabled());
        // Frees the probe for the next row, so that each row's key is shared by just its own pair
        // of commands.
        keys.clearKeys("mapping--toggle-auto-mapping");
        keys.clearKeys(row.command);
    }
}
