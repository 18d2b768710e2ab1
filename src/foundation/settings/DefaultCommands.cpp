/*
 * Registers the built-in commands, with their groups and default keys, in a Shortcuts object. Each
 * of the two public functions adds its groups first and then passes a table of rows to addAll,
 * which builds a key list for each row, finds the row's group by its text and adds the command.
 * The process commands also place rows in the "File" group, which is added by the core function,
 * so the core commands belong first. No state is kept here; everything ends up in the Shortcuts
 * object passed in.
 */
#include "foundation/settings/DefaultCommands.h"

#include "foundation/settings/Shortcuts.h"

namespace keyboard
{
namespace
{
// The values are JUCE's own flag bits, so they can be joined with | and passed to
// juce::ModifierKeys without translation. The enum is unscoped on purpose of use: its values turn
// into int by themselves, and the table rows can name them without a prefix.
enum Modifier
{
    none = 0,
    shift = juce::ModifierKeys::shiftModifier,
    // This is JUCE's Ctrl flag, not its command flag. The two are the same on Windows and Linux
    // but differ on macOS, where these defaults therefore mean the Ctrl key.
    ctrl = juce::ModifierKeys::ctrlModifier,
    alt = juce::ModifierKeys::altModifier
};

// One default key. It is a plain aggregate, so a row can write {juce::KeyPress::deleteKey, shift}
// directly, and a Key that a row leaves out is filled with zeros.
struct Key
{
    // Either a character code or one of the juce::KeyPress key constants. Zero is taken as the
    // mark of an unused slot, so no default can be bound to key code 0.
    int code;
    // An int and not a Modifier, because joining two flags, as in ctrl | shift, gives an int that
    // would not convert back to the enum.
    int modifiers;
};

// One row of a command table. The rows are filled by position, so the order of these fields is
// part of every row. The first three are all plain text, so swapping two of them here or in a row
// would still compile and register the command under the wrong text.
struct CommandDef
{
    // The part before the two hyphens does not decide the group: "properties--toggle-pin" belongs
    // to "Windows" and the "dashboard--" commands belong to "Panel".
    const char* id;
    const char* label;
    // Must match the text of an added group exactly, since addAll finds the group by it. The
    // compiler cannot notice a misspelling.
    const char* group;
    // One of the three kinds below, handed to Shortcuts unchanged.
    int kind;
    // Two keys are the most a row can give; a third does not compile. {ctrlKey('n')} fills the
    // first slot and leaves the second at zero, and {} leaves both at zero.
    Key keys[2]; // unused slots have key code 0
};

// Short names that keep the rows readable. The values come from Shortcuts, so a change there
// reaches both tables when they are compiled again.
constexpr int fixedKeys = Shortcuts::fixedKeys;
constexpr int extendableKeys = Shortcuts::extendableKeys;
constexpr int freeKeys = Shortcuts::freeKeys;

// Letters stand for their lower-case character codes.
constexpr Key ctrlKey(char c)
{
    // ctrlKey('n') gives key code 110 with the Ctrl flag. The char widens to int, which braces
    // allow because no value can be lost.
    return {c, ctrl};
}
constexpr Key altKey(char c)
{
    return {c, alt};
}
constexpr Key ctrlAltKey(char c)
{
    // Both flags have to be held: ctrlAltKey('1') is a different key from altKey('1'), and the
    // "Windows" group uses the one to split and the other to show.
    return {c, ctrl | alt};
}
constexpr Key ctrlShiftKey(char c)
{
    // Shift is carried by the flag and not by the character: ctrlShiftKey('s') keeps code 115, the
    // same as ctrlKey('s'), and only the flags tell Save As from Save.
    return {c, ctrl | shift};
}
constexpr Key shiftAltKey(char c)
{
    return {c, shift | alt};
}
constexpr Key plainKey(char c)
{
    // A bare character without modifiers. Only the "Sequencer Editor" rows use it, for letters
    // that would otherwise be typed as text.
    return {c, none};
}
constexpr Key shiftKey(char c)
{
    // Differs from plainKey by its flag alone: plainKey('s') is Select and shiftKey('s') is Edit
    // Selected, both in the same group.
    return {c, shift};
}

// Registers the rows in table order. It takes a pointer and a count so that one function serves
// tables of different lengths. The groups named in the rows must already have been added to
// shortcuts.
void addAll(Shortcuts& shortcuts, const CommandDef* defs, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const auto& def = defs[i];
        // Created anew for each row, so the keys of one command cannot carry over to the next.
        std::vector<juce::KeyPress> keys;
        // Both slots are tested and keep their order: "edit--cut" gives Ctrl+X and then
        // Shift+Delete. A row with {} gives an empty list. The last argument, 0, leaves the text
        // character of the KeyPress open; JUCE then compares such a key by its code and modifiers,
        // whatever character the keyboard layout produces.
        for (const auto& key : def.keys)
            if (key.code != 0)
                keys.emplace_back(key.code, juce::ModifierKeys(key.modifiers), 0);

        // Commands without a default key are added too, so "transport--play" exists with no key
        // bound to it. The group is looked up anew for each row, so the rows of one group need not
        // stand together: "properties--toggle-pin" comes long after the other "Windows" rows.
        shortcuts.addCommand(def.id, def.label, keys, shortcuts.findGroup(def.group), def.kind);
    }
}
} // namespace

// Adds the commands of the groups File, Edit, Menu and Browser. This is the only table with kinds
// other than freeKeys: Activate, Alternate Activate, Delete and Cancel are fixedKeys, while Cut,
// Copy, Paste, Select All, Undo and Redo are extendableKeys.
void addCoreCommands(Shortcuts& shortcuts)
{
    // The groups have to be in place before addAll runs, because it looks up each row's group as
    // it adds the command.
    for (const char* group : {"File", "Edit", "Menu", "Browser"})
        shortcuts.addGroup(group);

    // The table exists only during this call, but the texts in it are string literals that last
    // for the whole program. It is const and not constexpr because JUCE only declares key codes
    // such as KeyPress::leftKey in its header, so their values are not known while this is
    // compiled. Two keys in a row are alternatives for one command: Redo answers to Ctrl+Y and to
    // Ctrl+Shift+Z. Double braces hold a Key written out in full, the outer pair being the slots
    // and the inner pair the key.
    const CommandDef defs[] = {
        {"file--new", "New", "File", freeKeys, {ctrlKey('n')}},
        {"file--open", "Open", "File", freeKeys, {ctrlKey('o')}},
        {"file--save", "Save", "File", freeKeys, {ctrlKey('s')}},
        {"file--save-as", "Save As", "File", freeKeys, {ctrlShiftKey('s')}},
        {"file--prev", "Prev Preset", "File", freeKeys, {{juce::KeyPress::leftKey, shift | alt}}},
        {"file--next", "Next Preset", "File", freeKeys, {{juce::KeyPress::rightKey, shift | alt}}},
        {"edit--activate", "Activate", "Edit", fixedKeys, {{juce::KeyPress::returnKey, none}}},
        {"edit--alt-activate", "Alternate Activate", "Edit", fixedKeys, {{juce::KeyPress::returnKey, shift}}},
        {"edit--cut", "Cut", "Edit", extendableKeys, {ctrlKey('x'), {juce::KeyPress::deleteKey, shift}}},
        {"edit--copy", "Copy", "Edit", extendableKeys, {ctrlKey('c'), {juce::KeyPress::insertKey, ctrl}}},
        {"edit--paste", "Paste", "Edit", extendableKeys, {ctrlKey('v'), {juce::KeyPress::insertKey, shift}}},
        {"edit--delete",
         "Delete",
         "Edit",
         fixedKeys,
         {{juce::KeyPress::deleteKey, none}, {juce::KeyPress::backspaceKey, none}}},
        {"edit--duplicate", "Duplicate", "Edit", freeKeys, {ctrlKey('d')}},
        {"edit--select-all", "Select All", "Edit", extendableKeys, {ctrlKey('a')}},
        {"edit--cancel", "Cancel", "Edit", fixedKeys, {{juce::KeyPress::escapeKey, none}}},
        {"edit--undo", "Undo", "Edit", extendableKeys, {ctrlKey('z')}},
        {"edit--redo", "Redo", "Edit", extendableKeys, {ctrlKey('y'), ctrlShiftKey('z')}},
        {"menu--options", "Show Options", "Menu", freeKeys, {ctrlKey(',')}},
        {"menu--reset-ui-size", "Reset UI Size", "Menu", freeKeys, {ctrlShiftKey('R')}},
        {"menu--toggle-full-screen", "Toggle Full-Screen", "Menu", freeKeys, {ctrlShiftKey('F')}},
        {"browser--show-as-list", "Show as List", "Browser", freeKeys, {ctrlKey('l')}},
        {"browser--show-as-grid", "Show as Grid", "Browser", freeKeys, {ctrlKey('g')}},
    };
    // std::size counts the rows of the array, so a new row needs no other change. That works only
    // here, where defs is still an array; inside addAll it is a bare pointer.
    addAll(shortcuts, defs, std::size(defs));
}

// Adds the commands of eleven further groups, and Export and Import to "File". That group is not
// in the list below, so addCoreCommands has to run first on the same object. Every row here is
// freeKeys.
void addProcessCommands(Shortcuts& shortcuts)
{
    // A row naming a group that is neither here nor in addCoreCommands would have nothing to be
    // found by its text, so a new group goes into this list before any row uses it.
    for (const char* group : {"Windows", "Transport", "View", "Graph", "Panel", "Arrangement", "Mixer",
                              "Debugger", "Modules", "Mapping", "Sequencer Editor"})
        shortcuts.addGroup(group);

    // A key alone does not identify a command: Ctrl+T is a default in "Graph", "Mixer",
    // "Arrangement" and "Sequencer Editor", with a different command in each. Code that looks up a
    // command by key therefore needs the group as well. Zoom In lists both '+' and '=', since on
    // many keyboards the plus sign is Shift with the equals key. Rows ending in {} register a
    // command that starts without a key.
    const CommandDef defs[] = {
        {"windows--show-graph", "Show Graph", "Windows", freeKeys, {altKey('1')}},
        {"windows--show-panel", "Show Panel", "Windows", freeKeys, {altKey('2')}},
        {"windows--show-play", "Show Play", "Windows", freeKeys, {altKey('3')}},
        {"windows--show-timeline", "Show", "Windows", freeKeys, {altKey('4')}},
        {"windows--show-mixer", "Show Mixer", "Windows", freeKeys, {altKey('5')}},
        {"windows--show-context", "Show Context", "Windows", freeKeys, {altKey('6')}},
        {"windows--show-graph-in-split", "Split Graph", "Windows", freeKeys, {ctrlAltKey('1')}},
        {"windows--show-panel-in-split", "Split Panel", "Windows", freeKeys, {ctrlAltKey('2')}},
        {"windows--show-play-in-split", "Split Play", "Windows", freeKeys, {ctrlAltKey('3')}},
        {"windows--show-timeline-in-split", "Split Timeline", "Windows", freeKeys, {ctrlAltKey('4')}},
        {"windows--show-mixer-in-split", "Split Mixer ", "Windows", freeKeys, {ctrlAltKey('5')}},
        {"windows--show-context-in-split", "Split Context", "Windows", freeKeys, {ctrlAltKey('6')}},
        {"windows--toggle-properties", "Show Properties", "Windows", freeKeys, {ctrlShiftKey('p')}},
        {"windows--hide-utility-window", "Hide Utility Window", "Windows", freeKeys, {ctrlShiftKey('u')}},
        {"windows--toggle-mappings", "Toggle Mappings", "Windows", freeKeys, {ctrlKey('m')}},
        {"windows--toggle-midi-pool", "Toggle MIDI Pool", "Windows", freeKeys, {ctrlShiftKey('m')}},
        {"windows--toggle-audio-pool", "Toggle Audio Pool", "Windows", freeKeys, {ctrlShiftKey('a')}},
        {"windows--toggle-scales", "Toggle Scales", "Windows", freeKeys, {ctrlShiftKey('c')}},
        {"windows--toggle-console", "Toggle Console", "Windows", freeKeys, {ctrlShiftKey('o')}},
        {"windows--toggle-performance-parameters",
         "Toggle Parameters",
         "Windows",
         freeKeys,
         {ctrlShiftKey('x')}},
        {"windows--split-horizontally", "Split Horizontally", "Windows", freeKeys, {ctrlShiftKey('h')}},
        {"windows--split-vertically", "Split Vertically", "Windows", freeKeys, {ctrlShiftKey('v')}},
        {"windows--show-one-window", "Show One Window", "Windows", freeKeys, {ctrlShiftKey('b')}},
        {"windows--show-other-window", "Show Other Window", "Windows", freeKeys, {ctrlShiftKey('n')}},

        {"file--export", "Export", "File", freeKeys, {ctrlShiftKey('e')}},
        {"file--import", "Import", "File", freeKeys, {ctrlShiftKey('i')}},

        {"transport--play", "Play", "Transport", freeKeys, {}},
        {"transport--stop", "Stop", "Transport", freeKeys, {}},
        {"transport--play-or-stop",
         "Play or Stop",
         "Transport",
         freeKeys,
         {{juce::KeyPress::spaceKey, none}, {juce::KeyPress::playKey, none}}},
        {"transport--play-from-beginning", "Play from Beginning", "Transport", freeKeys, {}},
        {"transport--rewind", "Rewind", "Transport", freeKeys, {}},
        {"transport--stop-and-rewind", "Stop and Rewind", "Transport", freeKeys, {}},
        {"transport--toggle-loop", "Toggle Loop", "Transport", freeKeys, {ctrlShiftKey('l')}},
        {"transport--toggle-metronome", "Toggle Metronome", "Transport", freeKeys, {}},
        {"transport--toggle-ext-sync", "Toggle External Sync", "Transport", freeKeys, {}},
        {"transport--toggle-int-sync", "Toggle Internal Sync", "Transport", freeKeys, {}},
        {"transport--toggle-recording",
         "Toggle Recording",
         "Transport",
         freeKeys,
         {{juce::KeyPress::F9Key, none}}},

        {"graph--start-or-complete-transaction",
         "Begin or End Transaction",
         "Graph",
         freeKeys,
         {ctrlKey('t')}},
        {"graph--toggle-object-palette", "Show Objects", "Graph", freeKeys, {ctrlKey('u')}},
        {"graph--reset", "Reset the Graph", "Graph", freeKeys, {ctrlShiftKey('!')}},
        {"graph--cable-edit-mode", "Enter Cable Edit Mode", "Graph", freeKeys, {}},
        {"graph--node-edit-mode", "Enter Node Edit Mode", "Graph", freeKeys, {}},
        {"graph--cable-auto-route", "Route Cable Automatically", "Graph", freeKeys, {}},

        {"view--zoom-in", "Zoom In", "View", freeKeys, {ctrlKey('+'), ctrlKey('=')}},
        {"view--zoom-out", "Zoom Out", "View", freeKeys, {ctrlKey('-')}},
        {"view--zoom-default", "Restore Default Zoom", "View", freeKeys, {ctrlKey('1')}},
        {"view--toggle-lock", "Toggle Lock", "View", freeKeys, {ctrlKey('e')}},
        {"view--toggle-snap-to-grid", "Toggle Snap to Grid", "View", freeKeys, {ctrlKey('g')}},

        {"dashboard--select-parent", "Select Parent", "Panel", freeKeys, {ctrlKey('k')}},
        {"dashboard--select-child", "Select Child", "Panel", freeKeys, {ctrlKey('j')}},
        {"dashboard--select-prev-sibling", "Select Prev Sibling", "Panel", freeKeys, {ctrlKey('[')}},
        {"dashboard--select-next-sibling", "Select Next Sibling", "Panel", freeKeys, {ctrlKey(']')}},

        {"mixer--toggle-sends", "Show Sends", "Mixer", freeKeys, {ctrlAltKey('s')}},
        {"mixer--toggle-io-routings", "Show IO Routings", "Mixer", freeKeys, {ctrlAltKey('i')}},
        {"mixer--toggle-channel-strips", "Show Channel Strips", "Mixer", freeKeys, {ctrlAltKey('c')}},
        {"mixer--toggle-master", "Show Master", "Mixer", freeKeys, {ctrlAltKey('m')}},
        {"mixer--add-new-track", "Add New Track", "Mixer", freeKeys, {ctrlKey('t')}},
        {"mixer--add-new-send", "Add New Send", "Mixer", freeKeys, {ctrlKey('e')}},
        {"mixer--toggle-plugin-palette", "Show Plug-ins", "Mixer", freeKeys, {ctrlKey('u')}},
        {"mixer--add-plugin", "Add Plug-in", "Mixer", freeKeys, {ctrlKey('l')}},
        {"mixer--toggle-track-mute", "Toggle Track Mute", "Mixer", freeKeys, {altKey('m')}},
        {"mixer--toggle-track-solo", "Toggle Track Solo", "Mixer", freeKeys, {altKey('s')}},

        {"debugger--toggle", "Start or Stop Debugger", "Debugger", freeKeys, {ctrlShiftKey('d')}},
        {"debugger--clear-console", "Clear Console", "Debugger", freeKeys, {}},
        {"debugger--clear-module-errors", "Clear Module Errors", "Debugger", freeKeys, {}},

        {"properties--toggle-pin", "Toggle Pin", "Windows", freeKeys, {ctrlKey('p')}},

        {"modules--bring-to-front", "Bring to Front", "Modules", freeKeys, {ctrlKey('f')}},
        {"modules--send-to-back", "Send to Back", "Modules", freeKeys, {ctrlKey('b')}},
        {"modules--locate-in-graph", "Locate in Graph", "Modules", freeKeys, {ctrlKey('l')}},
        {"modules--add-object-from-search",
         "Add Object From Search",
         "Modules",
         freeKeys,
         {{juce::KeyPress::tabKey, none}}},
        {"modules--add-mono-seq", "Add Mono Seq", "Modules", freeKeys, {altKey('m')}},
        {"modules--add-poly-seq", "Add Poly Seq", "Modules", freeKeys, {altKey('p')}},
        {"modules--add-grid-seq", "Add Grid Seq", "Modules", freeKeys, {altKey('g')}},
        {"modules--add-aux-seq", "Add Aux Seq", "Modules", freeKeys, {altKey('x')}},
        {"modules--add-arpeggiator", "Add Arpeggiator", "Modules", freeKeys, {altKey('y')}},
        {"modules--add-macro", "Add Macro", "Modules", freeKeys, {altKey('r')}},
        {"modules--add-data", "Add Data", "Modules", freeKeys, {altKey('d')}},
        {"modules--add-add", "Add Add", "Modules", freeKeys, {altKey('s')}},
        {"modules--add-multiply", "Add Multiply", "Modules", freeKeys, {altKey('t')}},
        {"modules--add-midi-input", "Add MIDI Input", "Modules", freeKeys, {shiftAltKey('i')}},
        {"modules--add-midi-output", "Add MIDI Output", "Modules", freeKeys, {shiftAltKey('o')}},
        {"modules--add-active-data-inlet", "Add Active Data Inlet", "Modules", freeKeys, {shiftAltKey('a')}},
        {"modules--add-data-inlet", "Add Data Inlet", "Modules", freeKeys, {shiftAltKey('s')}},
        {"modules--add-data-outlet", "Add Data Outlet", "Modules", freeKeys, {shiftAltKey('d')}},
        {"modules--add-midi-inlet", "Add MIDI Inlet", "Modules", freeKeys, {shiftAltKey('m')}},
        {"modules--add-midi-outlet", "Add MIDI Outlet", "Modules", freeKeys, {shiftAltKey('n')}},
        {"modules--add-lua-script", "Add Lua Script", "Modules", freeKeys, {shiftAltKey('l')}},
        {"modules--add-boolean-table", "Add Boolean Table", "Modules", freeKeys, {}},
        {"modules--add-checkbox", "Add Checkbox", "Modules", freeKeys, {altKey('c')}},
        {"modules--add-dropdown", "Add Dropdown", "Modules", freeKeys, {altKey('d')}},
        {"modules--add-grid", "Add Grid", "Modules", freeKeys, {}},
        {"modules--add-keyboard", "Add Keyboard", "Modules", freeKeys, {}},
        {"modules--add-led", "Add LED", "Modules", freeKeys, {altKey('l')}},
        {"modules--add-momentary-button", "Add Momentary Button", "Modules", freeKeys, {altKey('o')}},
        {"modules--add-numeric-table", "Add Numeric Table", "Modules", freeKeys, {}},
        {"modules--add-numeric-value", "Add Numeric Value", "Modules", freeKeys, {altKey('v')}},
        {"modules--add-panel-multi-line-text", "Add Panel Multi-Line Text", "Modules", freeKeys, {}},
        {"modules--add-panel-rect", "Add Panel Rect", "Modules", freeKeys, {}},
        {"modules--add-panel-single-line-text", "Add Panel Single-Line Text", "Modules", freeKeys, {}},
        {"modules--add-rotary", "Add Rotary", "Modules", freeKeys, {altKey('q')}},
        {"modules--add-slider", "Add Slider", "Modules", freeKeys, {altKey('z')}},
        {"modules--add-toggle-button", "Add Toggle Button", "Modules", freeKeys, {altKey('j')}},
        {"modules--add-xy-pad", "Add XY Pad", "Modules", freeKeys, {}},
        {"modules--add-graph-multi-line-text", "Add Graph Multi-Line Text", "Modules", freeKeys, {}},
        {"modules--add-graph-rect", "Add Graph Rect", "Modules", freeKeys, {}},
        {"modules--add-graph-single-line-text", "Add Graph Single-Line Text", "Modules", freeKeys, {}},

        {"arrangement--toggle-power", "Toggle Enablement", "Arrangement", freeKeys, {ctrlKey('0')}},
        {"arrangement--add-automation", "Add New Automation", "Arrangement", freeKeys, {altKey('a')}},
        {"arrangement--toggle-auto-scroll", "Toggle Auto-Scroll", "Arrangement", freeKeys, {altKey('f')}},
        {"arrangement--new-pattern", "New Pattern", "Arrangement", freeKeys, {ctrlKey('r')}},
        {"arrangement--convert-alias-to-new-pattern",
         "Convert Alias > New Ptrn",
         "Arrangement",
         freeKeys,
         {ctrlKey('w')}},
        {"arrangement--add-scene", "Add New Scene", "Arrangement", freeKeys, {ctrlKey('t')}},
        {"arrangement--set-content-as-stop", "Set Cell as Stop", "Arrangement", freeKeys, {altKey('s')}},
        {"arrangement--set-content-as-continue",
         "Set Cell as Continue",
         "Arrangement",
         freeKeys,
         {altKey('c')}},
        {"arrangement--set-content-as-restart",
         "Set Cell as Restart",
         "Arrangement",
         freeKeys,
         {altKey('r')}},
        {"arrangement--stop-all", "Stop All", "Arrangement", freeKeys, {}},
        {"arrangement--add-tempo", "Add Tempo", "Arrangement", freeKeys, {}},
        {"arrangement--add-time-sig", "Add Time Signature", "Arrangement", freeKeys, {}},

        {"mapping--new-mapping", "Add Mapping", "Mapping", freeKeys, {ctrlKey('/')}},
        {"mapping--toggle-auto-mapping",
         "Toggle Auto-Mapping",
         "Mapping",
         freeKeys,
         {{juce::KeyPress::F10Key, none}}},

        {"seq--toggle-patterns", "Toggle Patterns", "Sequencer Editor", freeKeys, {ctrlKey('u')}},
        {"seq--toggle-transforms", "Toggle Transforms", "Sequencer Editor", freeKeys, {ctrlKey('t')}},
        {"seq--select", "Select", "Sequencer Editor", freeKeys, {plainKey('s')}},
        {"seq--draw", "Draw", "Sequencer Editor", freeKeys, {plainKey('d')}},
        {"seq--erase", "Erase", "Sequencer Editor", freeKeys, {plainKey('e')}},
        {"seq--edit-selected", "Edit Selected", "Sequencer Editor", freeKeys, {shiftKey('s')}},
        {"seq--edit-dependencies", "Also Edit Dependencies", "Sequencer Editor", freeKeys, {shiftKey('d')}},
        {"seq--edit-all", "Edit All", "Sequencer Editor", freeKeys, {shiftKey('a')}},
        {"seq--insert", "Insert", "Sequencer Editor", freeKeys, {plainKey('i')}},
        {"seq--overwrite", "Overwrite", "Sequencer Editor", freeKeys, {plainKey('o')}},
        {"seq--show-velocity", "Show Velocity", "Sequencer Editor", freeKeys, {altKey('v')}},
        {"seq--show-octave", "Show Octave", "Sequencer Editor", freeKeys, {altKey('o')}},
        {"seq--show-gate", "Show Gate", "Sequencer Editor", freeKeys, {altKey('g')}},
        {"seq--show-multiply", "Show Multiply", "Sequencer Editor", freeKeys, {altKey('m')}},
        {"seq--show-divide", "Show Divide", "Sequencer Editor", freeKeys, {altKey('d')}},
        {"seq--show-speed", "Show Speed", "Sequencer Editor", freeKeys, {altKey('s')}},
        {"seq--show-count", "Show Count", "Sequencer Editor", freeKeys, {altKey('c')}},
        {"seq--show-probability", "Show Probability", "Sequencer Editor", freeKeys, {altKey('x')}},
        {"seq--show-aux-1", "Show Aux 1", "Sequencer Editor", freeKeys, {altKey('j')}},
        {"seq--show-aux-2", "Show Aux 2", "Sequencer Editor", freeKeys, {altKey('k')}},
        {"seq--show-aux-3", "Show Aux 3", "Sequencer Editor", freeKeys, {altKey('l')}},
        {"seq--show-add-velocity", "Show +Velocity", "Sequencer Editor", freeKeys, {altKey('a')}},
        {"seq--toggle-note-preview", "Toggle Note Preview", "Sequencer Editor", freeKeys, {}},
    };
    // Runs after the group loop, as in addCoreCommands. The rows go in as they stand, with no
    // check for keys used twice, so a new default has to be compared by hand with the other rows
    // of its group.
    addAll(shortcuts, defs, std::size(defs));
}

} // namespace keyboard
