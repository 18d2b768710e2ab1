/*
 * Tests the Shortcuts registry at two scales. The CommandTable tests fill it with the program's
 * own commands and compare groups, order, labels and default keys with tables written out here;
 * the ShortcutsTest tests use four small commands to pin the rules for adding, removing,
 * resetting, matching, saving and loading keys. A command's kind decides what the user may change,
 * while loading from XML isn't bound by it. The last tests cover the menu item helper and the
 * functions that classify single key presses.
 */
#include "foundation/settings/Shortcuts.h"
#include "foundation/settings/DefaultCommands.h"

#include <gtest/gtest.h>

namespace
{

using keyboard::Shortcuts;

// Builds a Ctrl press with text character 0. JUCE treats 0 as unspecified when comparing, so the
// press equals one that carries a character.
juce::KeyPress ctrl(int code)
{
    return {code, juce::ModifierKeys::ctrlModifier, 0};
}

// The same with Shift added; the modifiers are part of the comparison, so this differs from
// ctrl(code).
juce::KeyPress ctrlShift(int code)
{
    return {code, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0};
}

//==============================================================================
class CommandTable : public ::testing::Test
{
protected:
    // Core commands go in before process commands, the order in which the tables below expect
    // them. Registering is two calls, and a table filled by one of them alone would fail the
    // counts.
    CommandTable()
    {
        keyboard::addCoreCommands(shortcuts);
        keyboard::addProcessCommands(shortcuts);
    }

    // GoogleTest builds a new fixture for each test, so changes to the keys don't leak from one
    // test to the next.
    Shortcuts shortcuts;
};

// The ids as they are registered, which isn't grouped throughout: "file--export" and
// "file--import" follow the windows commands but belong to File, giving 6 + 2 = 8 commands there.
// A new command goes at the place where it is registered, and the counts in the group test change
// with it.
const char* const idsInRegistrationOrder[] = {"file--new",
                                              "file--open",
                                              "file--save",
                                              "file--save-as",
                                              "file--prev",
                                              "file--next",
                                              "edit--activate",
                                              "edit--alt-activate",
                                              "edit--cut",
                                              "edit--copy",
                                              "edit--paste",
                                              "edit--delete",
                                              "edit--duplicate",
                                              "edit--select-all",
                                              "edit--cancel",
                                              "edit--undo",
                                              "edit--redo",
                                              "menu--options",
                                              "menu--reset-ui-size",
                                              "menu--toggle-full-screen",
                                              "browser--show-as-list",
                                              "browser--show-as-grid",
                                              "windows--show-graph",
                                              "windows--show-panel",
                                              "windows--show-play",
                                              "windows--show-timeline",
                                              "windows--show-mixer",
                                              "windows--show-context",
                                              "windows--show-graph-in-split",
                                              "windows--show-panel-in-split",
                                              "windows--show-play-in-split",
                                              "windows--show-timeline-in-split",
                                              "windows--show-mixer-in-split",
                                              "windows--show-context-in-split",
                                              "windows--toggle-properties",
                                              "windows--hide-utility-window",
                                              "windows--toggle-mappings",
                                              "windows--toggle-midi-pool",
                                              "windows--toggle-audio-pool",
                                              "windows--toggle-scales",
                                              "windows--toggle-console",
                                              "windows--toggle-performance-parameters",
                                              "windows--split-horizontally",
                                              "windows--split-vertically",
                                              "windows--show-one-window",
                                              "windows--show-other-window",
                                              "file--export",
                                              "file--import",
                                              "transport--play",
                                              "transport--stop",
                                              "transport--play-or-stop",
                                              "transport--play-from-beginning",
                                              "transport--rewind",
                                              "transport--stop-and-rewind",
                                              "transport--toggle-loop",
                                              "transport--toggle-metronome",
                                              "transport--toggle-ext-sync",
                                              "transport--toggle-int-sync",
                                              "transport--toggle-recording",
                                              "graph--start-or-complete-transaction",
                                              "graph--toggle-object-palette",
                                              "graph--reset",
                                              "graph--cable-edit-mode",
                                              "graph--node-edit-mode",
                                              "graph--cable-auto-route",
                                              "view--zoom-in",
                                              "view--zoom-out",
                                              "view--zoom-default",
                                              "view--toggle-lock",
                                              "view--toggle-snap-to-grid",
                                              "dashboard--select-parent",
                                              "dashboard--select-child",
                                              "dashboard--select-prev-sibling",
                                              "dashboard--select-next-sibling",
                                              "mixer--toggle-sends",
                                              "mixer--toggle-io-routings",
                                              "mixer--toggle-channel-strips",
                                              "mixer--toggle-master",
                                              "mixer--add-new-track",
                                              "mixer--add-new-send",
                                              "mixer--toggle-plugin-palette",
                                              "mixer--add-plugin",
                                              "mixer--toggle-track-mute",
                                              "mixer--toggle-track-solo",
                                              "debugger--toggle",
                                              "debugger--clear-console",
                                              "debugger--clear-module-errors",
                                              "properties--toggle-pin",
                                              "modules--bring-to-front",
                                              "modules--send-to-back",
                                              "modules--locate-in-graph",
                                              "modules--add-object-from-search",
                                              "modules--add-mono-seq",
                                              "modules--add-poly-seq",
                                              "modules--add-grid-seq",
                                              "modules--add-aux-seq",
                                              "modules--add-arpeggiator",
                                              "modules--add-macro",
                                              "modules--add-data",
                                              "modules--add-add",
                                              "modules--add-multiply",
                                              "modules--add-midi-input",
                                              "modules--add-midi-output",
                                              "modules--add-active-data-inlet",
                                              "modules--add-data-inlet",
                                              "modules--add-data-outlet",
                                              "modules--add-midi-inlet",
                                              "modules--add-midi-outlet",
                                              "modules--add-lua-script",
                                              "modules--add-boolean-table",
                                              "modules--add-checkbox",
                                              "modules--add-dropdown",
                                              "modules--add-grid",
                                              "modules--add-keyboard",
                                              "modules--add-led",
                                              "modules--add-momentary-button",
                                              "modules--add-numeric-table",
                                              "modules--add-numeric-value",
                                              "modules--add-panel-multi-line-text",
                                              "modules--add-panel-rect",
                                              "modules--add-panel-single-line-text",
                                              "modules--add-rotary",
                                              "modules--add-slider",
                                              "modules--add-toggle-button",
                                              "modules--add-xy-pad",
                                              "modules--add-graph-multi-line-text",
                                              "modules--add-graph-rect",
                                              "modules--add-graph-single-line-text",
                                              "arrangement--toggle-power",
                                              "arrangement--add-automation",
                                              "arrangement--toggle-auto-scroll",
                                              "arrangement--new-pattern",
                                              "arrangement--convert-alias-to-new-pattern",
                                              "arrangement--add-scene",
                                              "arrangement--set-content-as-stop",
                                              "arrangement--set-content-as-continue",
                                              "arrangement--set-content-as-restart",
                                              "arrangement--stop-all",
                                              "arrangement--add-tempo",
                                              "arrangement--add-time-sig",
                                              "mapping--new-mapping",
                                              "mapping--toggle-auto-mapping",
                                              "seq--toggle-patterns",
                                              "seq--toggle-transforms",
                                              "seq--select",
                                              "seq--draw",
                                              "seq--erase",
                                              "seq--edit-selected",
                                              "seq--edit-dependencies",
                                              "seq--edit-all",
                                              "seq--insert",
                                              "seq--overwrite",
                                              "seq--show-velocity",
                                              "seq--show-octave",
                                              "seq--show-gate",
                                              "seq--show-multiply",
                                              "seq--show-divide",
                                              "seq--show-speed",
                                              "seq--show-count",
                                              "seq--show-probability",
                                              "seq--show-aux-1",
                                              "seq--show-aux-2",
                                              "seq--show-aux-3",
                                              "seq--show-add-velocity",
                                              "seq--toggle-note-preview"};

// Derives the group from the id instead of listing 165 pairs: the word before "--" with a capital
// first letter, so "mixer--toggle-sends" gives "Mixer". Words that don't follow the rule are
// handled before it.
juce::String expectedGroupOf(const juce::String& id)
{
    // The one exception for a whole id: the general rule would give "Properties", which is not a
    // group. With it Windows has 24 + 1 = 25 commands.
    if (id == "properties--toggle-pin")
        return "Windows";
    // The two false arguments leave the "--" out of the result and make the search case-sensitive.
    const auto word = id.upToFirstOccurrenceOf("--", false, false);
    if (word == "dashboard")
        return "Panel";
    // The group name is more than the capitalised word, so "seq" needs its own case, just as
    // "dashboard" does for "Panel".
    if (word == "seq")
        return "Sequencer Editor";
    return word.substring(0, 1).toUpperCase() + word.substring(1);
}

// Gives the kind a command should have been registered with. Ten edit commands are special and the
// rest are free; "edit--duplicate", for one, is in neither list, so its default key may be
// removed.
int expectedKindOf(const juce::String& id)
{
    // Commands whose keys the user can't change at all.
    const juce::StringArray fixed{"edit--activate", "edit--alt-activate", "edit--delete", "edit--cancel"};
    // Commands that accept extra keys but keep their defaults.
    const juce::StringArray extendable{"edit--cut",        "edit--copy", "edit--paste",
                                       "edit--select-all", "edit--undo", "edit--redo"};
    if (fixed.contains(id))
        return Shortcuts::fixedKeys;
    if (extendable.contains(id))
        return Shortcuts::extendableKeys;
    return Shortcuts::freeKeys;
}

TEST_F(CommandTable, HoldsFifteenGroupsInOrderWithTheirCommandCounts)
{
    // Position is the group index. It doesn't follow from the ids: View stands before Graph here,
    // although the graph commands are registered first.
    const std::pair<const char*, int> groups[] = {
        {"File", 8},       {"Edit", 11},    {"Menu", 3},     {"Browser", 2}, {"Windows", 25},
        {"Transport", 11}, {"View", 5},     {"Graph", 6},    {"Panel", 4},   {"Arrangement", 12},
        {"Mixer", 10},     {"Debugger", 3}, {"Modules", 40}, {"Mapping", 2}, {"Sequencer Editor", 23}};

    // Stops the test on a wrong count, since the loop below asks for groups 0 to 14 by index.
    ASSERT_EQ(shortcuts.getNumGroups(), 15);
    int total = 0;
    for (int g = 0; g < 15; ++g)
    {
        EXPECT_EQ(shortcuts.getGroupName(g), groups[g].first);
        EXPECT_EQ(shortcuts.getNumCommandsInGroup(g), groups[g].second) << groups[g].first;
        total += shortcuts.getNumCommandsInGroup(g);
    }
    // The counts add up to the number of ids in the table above, so a command listed in two groups
    // would show up here.
    EXPECT_EQ(total, 165);
}

TEST_F(CommandTable, ListsThe165IdsInRegistrationOrderWithTheirGroupsAndKinds)
{
    // Ties the id table to the same total as the groups, so an id missing from the table can't go
    // unnoticed.
    ASSERT_EQ(std::size(idsInRegistrationOrder), 165u);

    // Walking the groups in order and each group's commands in order, the ids come
    // out grouped; registration order inside every group must be kept.
    std::map<juce::String, juce::StringArray> expectedPerGroup;
    for (const char* id : idsInRegistrationOrder)
        expectedPerGroup[expectedGroupOf(id)].add(id);

    for (int g = 0; g < shortcuts.getNumGroups(); ++g)
    {
        juce::StringArray actual;
        for (int i = 0; i < shortcuts.getNumCommandsInGroup(g); ++i)
            actual.add(shortcuts.getCommandInGroup(g, i));
        // A group name with no expected ids makes the map create an empty list, which then fails
        // against the actual one.
        EXPECT_EQ(actual, expectedPerGroup[shortcuts.getGroupName(g)]) << shortcuts.getGroupName(g);
    }

    // The second pass goes the other way, from id to group, because a command's own group and the
    // group's list of commands are separate answers that can differ.
    for (const char* id : idsInRegistrationOrder)
    {
        EXPECT_EQ(shortcuts.getGroupName(shortcuts.getCommandGroup(id)), expectedGroupOf(id)) << id;
        // Free and extendable commands both count as assignable; only the fixed kind doesn't.
        EXPECT_EQ(shortcuts.isAssignable(id), expectedKindOf(id) != Shortcuts::fixedKeys) << id;
        EXPECT_TRUE(shortcuts.getDescription(id).isNotEmpty()) << id;
    }
}

TEST_F(CommandTable, KindsDecideWhichKeysTheUserMayRemove)
{
    // A press that isn't a default of the extendable commands. It isn't bound to them either:
    // canRemoveKey answers whether the rules allow the removal, not whether the key is there.
    const auto someKey = ctrl('k');
    for (const char* id : idsInRegistrationOrder)
    {
        switch (expectedKindOf(id))
        {
        case Shortcuts::fixedKeys:
            EXPECT_FALSE(shortcuts.canRemoveKey(id, someKey)) << id;
            break;
        case Shortcuts::extendableKeys:
            EXPECT_TRUE(shortcuts.canRemoveKey(id, someKey)) << id;
            // The table is untouched at this point, so key 0 is a default key, which this kind
            // protects. "edit--copy" would refuse CTRL + C but allow CTRL + K.
            EXPECT_FALSE(shortcuts.canRemoveKey(id, shortcuts.getKeyPress(id, 0))) << id;
            break;
        default:
            EXPECT_TRUE(shortcuts.canRemoveKey(id, someKey)) << id;
            // Some free commands have no default key, such as "transport--play", so there is no
            // key 0 to ask about.
            if (shortcuts.getNumKeys(id) > 0)
            {
                EXPECT_TRUE(shortcuts.canRemoveKey(id, shortcuts.getKeyPress(id, 0))) << id;
            }
        }
    }
}

TEST_F(CommandTable, CarriesTheLabelsAndDefaultKeysOfTheCommands)
{
    // One expected command: its id, its label, and all its keys in the form getKeyDescription
    // gives.
    struct Row
    {
        const char* id;
        const char* label;
        // Keys are joined by a comma and a space in the order of registration; an empty text means
        // no default key.
        const char* keys;
    };
    // A sample from across the groups, compared character by character, so the space at the end of
    // "Split Mixer " counts. Some keys look like the separators: in "CTRL + +" the last plus is
    // the key, and in "CTRL + ," the comma is.
    const Row rows[] = {
        {"file--new", "New", "CTRL + N"},
        {"file--save-as", "Save As", "CTRL + SHIFT + S"},
        {"file--prev", "Prev Preset", "SHIFT + ALT + CURSOR LEFT"},
        {"file--next", "Next Preset", "SHIFT + ALT + CURSOR RIGHT"},
        {"edit--activate", "Activate", "RETURN"},
        {"edit--alt-activate", "Alternate Activate", "SHIFT + RETURN"},
        {"edit--cut", "Cut", "CTRL + X, SHIFT + DELETE"},
        {"edit--copy", "Copy", "CTRL + C, CTRL + INSERT"},
        {"edit--paste", "Paste", "CTRL + V, SHIFT + INSERT"},
        {"edit--delete", "Delete", "DELETE, BACKSPACE"},
        {"edit--cancel", "Cancel", "ESCAPE"},
        {"edit--redo", "Redo", "CTRL + Y, CTRL + SHIFT + Z"},
        {"menu--options", "Show Options", "CTRL + ,"},
        {"menu--reset-ui-size", "Reset UI Size", "CTRL + SHIFT + R"},
        {"menu--toggle-full-screen", "Toggle Full-Screen", "CTRL + SHIFT + F"},
        {"browser--show-as-grid", "Show as Grid", "CTRL + G"},
        {"windows--show-timeline", "Show", "ALT + 4"},
        {"windows--show-mixer-in-split", "Split Mixer ", "CTRL + ALT + 5"},
        {"windows--toggle-performance-parameters", "Toggle Parameters", "CTRL + SHIFT + X"},
        {"file--export", "Export", "CTRL + SHIFT + E"},
        {"transport--play", "Play", ""},
        {"transport--play-or-stop", "Play or Stop", "SPACEBAR, PLAY"},
        {"transport--toggle-loop", "Toggle Loop", "CTRL + SHIFT + L"},
        {"transport--toggle-recording", "Toggle Recording", "F9"},
        {"graph--reset", "Reset the Graph", "CTRL + SHIFT + !"},
        {"view--zoom-in", "Zoom In", "CTRL + +, CTRL + ="},
        {"view--zoom-out", "Zoom Out", "CTRL + -"},
        {"dashboard--select-prev-sibling", "Select Prev Sibling", "CTRL + ["},
        {"dashboard--select-next-sibling", "Select Next Sibling", "CTRL + ]"},
        {"properties--toggle-pin", "Toggle Pin", "CTRL + P"},
        {"modules--add-object-from-search", "Add Object From Search", "TAB"},
        {"modules--add-midi-input", "Add MIDI Input", "SHIFT + ALT + I"},
        {"arrangement--toggle-power", "Toggle Enablement", "CTRL + 0"},
        {"arrangement--convert-alias-to-new-pattern", "Convert Alias > New Ptrn", "CTRL + W"},
        {"mapping--new-mapping", "Add Mapping", "CTRL + /"},
        {"mapping--toggle-auto-mapping", "Toggle Auto-Mapping", "F10"},
        {"seq--draw", "Draw", "D"},
        {"seq--edit-selected", "Edit Selected", "SHIFT + S"},
        {"seq--show-add-velocity", "Show +Velocity", "ALT + A"},
        {"seq--toggle-note-preview", "Toggle Note Preview", ""},
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ(shortcuts.getDescription(row.id), row.label) << row.id;
        EXPECT_EQ(shortcuts.getKeyDescription(row.id), row.keys) << row.id;
    }
}

// Compares raw key codes instead of KeyPress objects. JUCE's comparison ignores the case of
// letters, so it could not tell 's' from 'S'.
TEST_F(CommandTable, UsesTheKeyCodesOfTheLinuxKeyConstants)
{
    // This is F9, and the next line is F10, one code higher.
    EXPECT_EQ(shortcuts.getKeyPress("transport--toggle-recording", 0).getKeyCode(), 0x100000c6);
    EXPECT_EQ(shortcuts.getKeyPress("mapping--toggle-auto-mapping", 0).getKeyCode(), 0x100000c7);
    EXPECT_EQ(shortcuts.getKeyPress("edit--delete", 0).getKeyCode(), 0x100000ff);
    // Index 1 picks the second key of the command, CTRL + INSERT.
    EXPECT_EQ(shortcuts.getKeyPress("edit--copy", 1).getKeyCode(), 0x10000063);
    EXPECT_EQ(shortcuts.getKeyPress("file--prev", 0).getKeyCode(), 0x10000051);
    EXPECT_EQ(shortcuts.getKeyPress("file--next", 0).getKeyCode(), 0x10000053);
    // 82 is capital 'R', while Save below has a small 's'. Both appear as capitals in the key
    // description, so the difference is visible only in the code.
    EXPECT_EQ(shortcuts.getKeyPress("menu--reset-ui-size", 0).getKeyCode(), 82);
    EXPECT_EQ(shortcuts.getKeyPress("file--save", 0).getKeyCode(), 's');
}

TEST_F(CommandTable, PlayOrStopHasSpaceAndTheMediaPlayKeyWhoseCodeIsNegative)
{
    // States the property that makes this case special: any check for a usable key has to test for
    // a code other than 0, since one for a code above 0 would drop this key.
    EXPECT_LT(juce::KeyPress::playKey, 0);
    // A count of 2 shows that registration, which drops presses without a key code, let the
    // negative one through.
    ASSERT_EQ(shortcuts.getNumKeys("transport--play-or-stop"), 2);
    EXPECT_EQ(shortcuts.getKeyPress("transport--play-or-stop", 0), juce::KeyPress(juce::KeyPress::spaceKey));
    EXPECT_EQ(shortcuts.getKeyPress("transport--play-or-stop", 1), juce::KeyPress(juce::KeyPress::playKey));
    EXPECT_TRUE(shortcuts.matches("transport--play-or-stop", juce::KeyPress(juce::KeyPress::spaceKey)));
    // Matching has to find the second key as well as the first.
    EXPECT_TRUE(shortcuts.matches("transport--play-or-stop", juce::KeyPress(juce::KeyPress::playKey)));
}

TEST_F(CommandTable, AcceptsTheSameDefaultKeyInSeveralGroups)
{
    // The result is sorted by id, not by registration, where the graph command comes before the
    // arrangement one. A key may serve several commands at once, so callers have to expect a list.
    const juce::StringArray expected{"arrangement--add-scene", "graph--start-or-complete-transaction",
                                     "mixer--add-new-track", "seq--toggle-transforms"};
    EXPECT_EQ(shortcuts.getCommandsUsingKey(ctrl('t')), expected);
}

TEST_F(CommandTable, EveryDefaultKeySurvivesASaveAndLoad)
{
    juce::XmlElement saved("KeyBindings");
    shortcuts.writeToXml(saved);
    // One child element per command, including those without keys; that is how an emptied command
    // stays empty after loading.
    EXPECT_EQ(saved.getNumChildElements(), 165);

    Shortcuts reloaded;
    // The second table needs the same commands before it reads, because loading ignores ids it
    // doesn't know.
    keyboard::addCoreCommands(reloaded);
    keyboard::addProcessCommands(reloaded);
    // Empties the free commands first, so their keys can only come from the saved XML. Extendable
    // commands keep their defaults through this.
    for (const char* id : idsInRegistrationOrder)
        reloaded.clearKeys(id);
    reloaded.readFromXml(saved);

    for (const char* id : idsInRegistrationOrder)
    {
        // Stops at a differing count, so the index k below is valid in both tables.
        ASSERT_EQ(reloaded.getNumKeys(id), shortcuts.getNumKeys(id)) << id;
        // Letters come back from text such as "ctrl + S", so their code may differ in case from
        // the registered 's'; the JUCE comparison accepts that.
        for (int k = 0; k < shortcuts.getNumKeys(id); ++k)
            EXPECT_EQ(reloaded.getKeyPress(id, k), shortcuts.getKeyPress(id, k)) << id;
    }
}

//==============================================================================
class ShortcutsTest : public ::testing::Test
{
protected:
    // Registers four commands covering the three kinds, with "edit--redo" as the one that has two
    // default keys. All go into one group, "file--save" included: the group is the one passed in
    // and isn't taken from the id.
    ShortcutsTest()
    {
        // The group has to exist first, since its index is passed to each command below.
        edit = shortcuts.addGroup("Edit");
        shortcuts.addCommand("edit--copy", "Copy", {ctrl('c')}, edit, Shortcuts::extendableKeys);
        shortcuts.addCommand("edit--delete", "Delete", {juce::KeyPress(juce::KeyPress::deleteKey)}, edit,
                             Shortcuts::fixedKeys);
        shortcuts.addCommand("edit--redo", "Redo", {ctrl('y'), ctrlShift('z')}, edit,
                             Shortcuts::extendableKeys);
        shortcuts.addCommand("file--save", "Save", {ctrl('s')}, edit, Shortcuts::freeKeys);
    }

    Shortcuts shortcuts;
    // Holds the index of the "Edit" group. It starts at -1, the value findGroup gives for a group
    // it can't find.
    int edit = -1;
};

TEST_F(ShortcutsTest, RegistrationDropsKeyPressesWithoutAKeyCode)
{
    // The second press has a modifier but key code 0, so there is no key to press with Ctrl.
    // Registration drops it and keeps the valid one.
    shortcuts.addCommand("edit--undo", "Undo",
                         {ctrl('z'), juce::KeyPress(0, juce::ModifierKeys::ctrlModifier, 0)}, edit,
                         Shortcuts::extendableKeys);
    ASSERT_EQ(shortcuts.getNumKeys("edit--undo"), 1);
    EXPECT_EQ(shortcuts.getKeyPress("edit--undo", 0), ctrl('z'));
}

TEST_F(ShortcutsTest, RegisteringAnIdTwiceKeepsTheFirstEntryButListsItAgain)
{
    const int other = shortcuts.addGroup("Other");
    // Differs from the first registration in label, key, group and kind, so the checks below can
    // tell which one was kept.
    shortcuts.addCommand("file--save", "Store", {ctrl('w')}, other, Shortcuts::fixedKeys);

    EXPECT_EQ(shortcuts.getDescription("file--save"), "Save");
    EXPECT_EQ(shortcuts.getCommandGroup("file--save"), edit);
    // The first kind, freeKeys, still holds; the second would have made the command fixed.
    EXPECT_TRUE(shortcuts.isAssignable("file--save"));
    // The new group lists the id although the command's own group stays the first. Adding up the
    // group counts would therefore count this command twice.
    EXPECT_EQ(shortcuts.getNumCommandsInGroup(other), 1);
    EXPECT_EQ(shortcuts.getCommandInGroup(other, 0), "file--save");
}

TEST_F(ShortcutsTest, FindGroupIsCaseSensitiveAndFindsTheFirst)
{
    // A second group may have the same name. It gets its own index, and a search by name continues
    // to give the earlier one.
    shortcuts.addGroup("Edit");
    EXPECT_EQ(shortcuts.findGroup("Edit"), edit);
    EXPECT_EQ(shortcuts.findGroup("edit"), -1);
}

TEST_F(ShortcutsTest, UnknownIdsAreIgnored)
{
    // An unknown id isn't an error: queries answer as for a command without keys, so callers
    // needn't check first.
    EXPECT_EQ(shortcuts.getNumKeys("nope--nothing"), 0);
    EXPECT_FALSE(shortcuts.matches("nope--nothing", ctrl('s')));
    EXPECT_EQ(shortcuts.getKeyDescription("nope--nothing"), "");
    // With no keys to show, the text comes back unchanged, without the blank line and marker that
    // would introduce them.
    EXPECT_EQ(keyboard::appendKeyDescription("Tip", shortcuts, "nope--nothing"), "Tip");
}

TEST_F(ShortcutsTest, AnExtendableCommandKeepsItsDefaultKeys)
{
    // After this the command has the default CTRL + C and the added CTRL + K.
    shortcuts.addKey("edit--copy", ctrl('k'));
    EXPECT_FALSE(shortcuts.canRemoveKey("edit--copy", ctrl('c')));
    EXPECT_TRUE(shortcuts.canRemoveKey("edit--copy", ctrl('k')));

    // Removing a default key is ignored without an error, so the count stays at 2. A caller that
    // wants to tell the user can ask canRemoveKey beforehand.
    shortcuts.removeKey("edit--copy", ctrl('c'));
    EXPECT_EQ(shortcuts.getNumKeys("edit--copy"), 2);

    // Clearing drops the added key and leaves the default, so this kind never ends up without its
    // default key by way of the user calls.
    shortcuts.clearKeys("edit--copy");
    ASSERT_EQ(shortcuts.getNumKeys("edit--copy"), 1);
    EXPECT_EQ(shortcuts.getKeyPress("edit--copy", 0), ctrl('c'));
}

TEST_F(ShortcutsTest, AFixedCommandTakesNoKeysFromTheUserButLoadingStillReplacesThem)
{
    // Ignored, because a fixed command takes no further keys; the count stays at its one default.
    shortcuts.addKey("edit--delete", ctrl('k'));
    EXPECT_EQ(shortcuts.getNumKeys("edit--delete"), 1);
    EXPECT_FALSE(shortcuts.isAssignable("edit--delete"));

    auto xml = juce::parseXML(
        R"(<KeyBindings><Binding Id="edit--delete"><Key>ctrl + K</Key></Binding></KeyBindings>)");
    ASSERT_NE(xml, nullptr);
    // Loading doesn't apply the rule of the kind: the stored key replaces Delete even for a fixed
    // command.
    EXPECT_TRUE(shortcuts.readFromXml(*xml));
    // Still one key, so the loaded one took the place of the default and wasn't added to it.
    ASSERT_EQ(shortcuts.getNumKeys("edit--delete"), 1);
    EXPECT_EQ(shortcuts.getKeyPress("edit--delete", 0), ctrl('k'));
}

TEST_F(ShortcutsTest, AFreeCommandLosesAnyKeyIncludingItsDefault)
{
    shortcuts.addKey("file--save", ctrl('k'));
    // Adding the same key again changes nothing: CTRL + S and CTRL + K make 2, not 3.
    shortcuts.addKey("file--save", ctrl('k'));
    EXPECT_EQ(shortcuts.getNumKeys("file--save"), 2);

    // The default may go, as this command is free; the added key moves up to index 0.
    shortcuts.removeKey("file--save", ctrl('s'));
    ASSERT_EQ(shortcuts.getNumKeys("file--save"), 1);
    EXPECT_EQ(shortcuts.getKeyPress("file--save", 0), ctrl('k'));

    shortcuts.clearKeys("file--save");
    EXPECT_EQ(shortcuts.getNumKeys("file--save"), 0);

    // The defaults are remembered apart from the current keys, so they can be restored even after
    // the command has lost them all.
    shortcuts.resetToDefault("file--save");
    ASSERT_EQ(shortcuts.getNumKeys("file--save"), 1);
    EXPECT_EQ(shortcuts.getKeyPress("file--save", 0), ctrl('s'));
}

TEST_F(ShortcutsTest, RemovingAKeyTouchesOnlyThatCommand)
{
    // CTRL + S now belongs to two commands; adding it to one doesn't take it from the other.
    shortcuts.addKey("edit--redo", ctrl('s'));
    // Removal works by command and key together, so the same key elsewhere keeps working.
    shortcuts.removeKey("file--save", ctrl('s'));
    EXPECT_TRUE(shortcuts.matches("edit--redo", ctrl('s')));
}

TEST_F(ShortcutsTest, ADeactivatedCommandMatchesNoKey)
{
    EXPECT_TRUE(shortcuts.matches("file--save", ctrl('s')));
    // Switching a command off affects matching and leaves its keys alone, which is why it matches
    // again below without a new key.
    shortcuts.setEnabled("file--save", false);
    EXPECT_FALSE(shortcuts.matches("file--save", ctrl('s')));
    shortcuts.setEnabled("file--save", true);
    EXPECT_TRUE(shortcuts.matches("file--save", ctrl('s')));
}

TEST_F(ShortcutsTest, KeyDescriptionsAreUpperCaseAndFeedTooltips)
{
    EXPECT_EQ(shortcuts.getKeyDescription("edit--redo"), "CTRL + Y, CTRL + SHIFT + Z");
    // The tooltip is the text, an empty line, the %SMALL% marker and then the same description
    // that getKeyDescription returns.
    EXPECT_EQ(keyboard::appendKeyDescription("Redo", shortcuts, "edit--redo"),
              "Redo\n\n%SMALL%CTRL + Y, CTRL + SHIFT + Z");
}

TEST_F(ShortcutsTest, WritesOneBindingPerCommandInIdOrder)
{
    // Leaves one command without keys, to show that it is written as an empty Binding. Loading
    // such an element clears the command, whereas a command that is left out would keep its keys.
    shortcuts.clearKeys("file--save");
    juce::XmlElement root("KeyBindings");
    shortcuts.writeToXml(root);

    // The XML has modifier and key names in lower case, as in "ctrl + shift + Z", while
    // getKeyDescription gives capitals throughout. The compact form without a header allows a
    // comparison as one string.
    EXPECT_EQ(root.toString(juce::XmlElement::TextFormat().withoutHeader().singleLine()),
              "<KeyBindings><Binding Id=\"edit--copy\"><Key>ctrl + C</Key></Binding>"
              "<Binding Id=\"edit--delete\"><Key>delete</Key></Binding>"
              "<Binding Id=\"edit--redo\"><Key>ctrl + Y</Key><Key>ctrl + shift + Z</Key></Binding>"
              "<Binding Id=\"file--save\"/></KeyBindings>");
}

TEST_F(ShortcutsTest, MediaKeysWithAndWithoutModifiersAreWrittenByNameAndReadBack)
{
    // Two plain media keys and two with a modifier, since a modifier mustn't keep the key from
    // being written by its name.
    const juce::KeyPress keys[] = {
        juce::KeyPress(juce::KeyPress::playKey),
        juce::KeyPress(juce::KeyPress::stopKey, juce::ModifierKeys::ctrlModifier, 0),
        juce::KeyPress(juce::KeyPress::fastForwardKey),
        juce::KeyPress(juce::KeyPress::rewindKey, juce::ModifierKeys::shiftModifier, 0)};
    // The default CTRL + S has to go, or it would take index 0 and shift the keys compared by
    // position below.
    shortcuts.clearKeys("file--save");
    for (const auto& key : keys)
        shortcuts.addKey("file--save", key);
    ASSERT_EQ(shortcuts.getNumKeys("file--save"), 4);
    EXPECT_EQ(shortcuts.getKeyDescription("file--save"), "PLAY, CTRL + STOP, FAST FORWARD, SHIFT + REWIND");

    juce::XmlElement root("KeyBindings");
    shortcuts.writeToXml(root);
    // Child 1 is the second key added, so the name and its modifier are checked as stored, before
    // any reading.
    EXPECT_EQ(root.getChildByAttribute("Id", "file--save")->getChildElement(1)->getAllSubText(),
              "ctrl + stop");

    // Removes the four keys, so what is found afterwards was read from the XML.
    shortcuts.clearKeys("file--save");
    shortcuts.readFromXml(root);
    ASSERT_EQ(shortcuts.getNumKeys("file--save"), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(shortcuts.getKeyPress("file--save", k), keys[k]) << k;
}

TEST_F(ShortcutsTest, LoadingReplacesOnlyTheNamedCommands)
{
    // Five situations in one document: an unknown id, a Binding without keys, a repeated key, an
    // empty Key element and a Binding without an Id. "edit--copy" isn't mentioned at all.
    auto xml = juce::parseXML(R"(<KeyBindings>
        <Binding Id="no--such-command"><Key>ctrl + Q</Key></Binding>
        <Binding Id="edit--redo"/>
        <Binding Id="file--save"><Key>ctrl + Q</Key><Key>ctrl + Q</Key><Key></Key><Key>alt + F5</Key></Binding>
        <Binding><Key>ctrl + R</Key></Binding>
      </KeyBindings>)");
    ASSERT_NE(xml, nullptr);
    // Entries that can't be used are passed over and don't make the load fail.
    EXPECT_TRUE(shortcuts.readFromXml(*xml));

    // Not named in the document, so it keeps its key.
    EXPECT_EQ(shortcuts.getKeyDescription("edit--copy"), "CTRL + C");
    // Named without keys, so both of its defaults are gone, although addKey, removeKey and
    // clearKeys would have kept them for an extendable command.
    EXPECT_EQ(shortcuts.getNumKeys("edit--redo"), 0);
    EXPECT_EQ(keyboard::appendKeyDescription("Redo", shortcuts, "edit--redo"), "Redo");
    // The empty Key adds nothing, but the repeated CTRL + Q stays twice: loading takes the list as
    // it stands, unlike addKey, which skips a key that is already there.
    EXPECT_EQ(shortcuts.getKeyDescription("file--save"), "CTRL + Q, CTRL + Q, ALT + F5");
    // Without an Id there is no command to give the key to, so CTRL + R ends up nowhere.
    EXPECT_TRUE(shortcuts.getCommandsUsingKey(ctrl('r')).isEmpty());
}

TEST_F(ShortcutsTest, AddsMenuItemsWithTheirShortcutText)
{
    juce::PopupMenu menu;
    // Disabled but ticked: with opposite values, two swapped arguments would be noticed.
    keyboard::addMenuItem(menu, 7, "Save", shortcuts.getKeyDescription("file--save"), false, true);

    juce::PopupMenu::MenuItemIterator it(menu);
    // The iterator has to be moved to the first item before getItem may be called.
    ASSERT_TRUE(it.next());
    const auto& item = it.getItem();
    EXPECT_EQ(item.itemID, 7);
    EXPECT_EQ(item.text, "Save");
    EXPECT_EQ(item.shortcutKeyDescription, "CTRL + S");
    EXPECT_FALSE(item.isEnabled);
    EXPECT_TRUE(item.isTicked);
}

TEST(KeyTests, RecogniseTheirKeysWhateverTheModifiers)
{
    // Some of the presses below carry Ctrl and Shift, to show that the tests look at the key and
    // not at the modifiers.
    const juce::ModifierKeys any(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    using juce::KeyPress;
    EXPECT_TRUE(keyboard::isUpKey(KeyPress(KeyPress::upKey, any, 0)));
    EXPECT_TRUE(keyboard::isDownKey(KeyPress(KeyPress::downKey)));
    EXPECT_TRUE(keyboard::isLeftKey(KeyPress(KeyPress::leftKey)));
    EXPECT_TRUE(keyboard::isRightKey(KeyPress(KeyPress::rightKey, any, 0)));
    EXPECT_TRUE(keyboard::isPageUpKey(KeyPress(KeyPress::pageUpKey)));
    EXPECT_TRUE(keyboard::isPageDownKey(KeyPress(KeyPress::pageDownKey)));
    EXPECT_TRUE(keyboard::isHomeKey(KeyPress(KeyPress::homeKey)));
    EXPECT_TRUE(keyboard::isEndKey(KeyPress(KeyPress::endKey)));
    EXPECT_TRUE(keyboard::isReturnKey(KeyPress(KeyPress::returnKey, any, 0)));
    EXPECT_TRUE(keyboard::isDeleteKey(KeyPress(KeyPress::deleteKey)));
    // Backspace counts as a delete key too, matching the two default keys of "edit--delete".
    EXPECT_TRUE(keyboard::isDeleteKey(KeyPress(KeyPress::backspaceKey)));
    EXPECT_TRUE(keyboard::isEscapeKey(KeyPress(KeyPress::escapeKey)));
    EXPECT_TRUE(keyboard::isTabKey(KeyPress(KeyPress::tabKey)));
    // The key code is a small q and the text a capital Q, as happens with Shift held.
    EXPECT_TRUE(keyboard::isLetterKey(KeyPress('q', any, 'Q')));
    EXPECT_TRUE(keyboard::isDigitKey(KeyPress('7', {}, '7')));

    EXPECT_FALSE(keyboard::isUpKey(KeyPress(KeyPress::downKey)));
    EXPECT_FALSE(keyboard::isDeleteKey(KeyPress(KeyPress::escapeKey)));
    EXPECT_FALSE(keyboard::isLetterKey(KeyPress('7', {}, '7')));
    // The key code is the letter e but the text is é. The press isn't taken for a letter, so the
    // typed character matters and the code alone isn't enough.
    EXPECT_FALSE(keyboard::isLetterKey(KeyPress('e', {}, 0x00e9)));
    EXPECT_FALSE(keyboard::isDigitKey(KeyPress('q', {}, 'q')));
}

} // namespace
