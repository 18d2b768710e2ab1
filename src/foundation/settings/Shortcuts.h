#pragma once

#include "foundation/notification/Broadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace keyboard
{

/**
    The table of keyboard commands: textual ids ("file--save"), labels, groups
    and the key presses bound to each.

    The processor core fills it once while it starts; editor pages ask it
    whether a key press means a command, menus and tooltips show its keys, the
    key-binding editor changes them, and the bindings persist as "KeyBindings".
    The table decides nothing about what a command does.

    Message thread only; no lock. Changing keys does not broadcast: the editor
    calls broadcast() after each change so that menus and tooltips refresh.
*/
class Shortcuts : public Broadcaster
{
public:
    /** What the user may change about a command's keys. */
    enum Kind
    {
        fixedKeys = 0,      ///< the keys cannot be changed
        extendableKeys = 1, ///< the default keys stay; further keys may be added and removed
        freeKeys = 2        ///< any key may be added or removed, the defaults included
    };

    Shortcuts() = default;
    ~Shortcuts() override;

    //==============================================================================
    /** Appends a group with no commands and returns its index; names are not checked for duplicates. */
    int addGroup(const juce::String& name);

    /**
        Registers a command in a group; key presses with the key code 0 (no key) are
        dropped, while the media keys, negative on Linux, are kept. An id registered
        before keeps its first entry, yet is listed in the group again. An invalid
        group index registers nothing.
    */
    void addCommand(const juce::String& id, const juce::String& label,
                    const std::vector<juce::KeyPress>& defaultKeys, int group, int kind);

    /** Index of the first group of that name (case-sensitive), or -1. */
    int findGroup(const juce::String& name) const;

    //==============================================================================
    int getNumGroups() const;
    juce::String getGroupName(int group) const;
    int getNumCommandsInGroup(int group) const;
    juce::String getCommandInGroup(int group, int index) const;

    /** The label of a registered command (empty for an unknown id). */
    juce::String getDescription(const juce::String& id) const;

    /** Whether the user may change the keys at all (kind other than fixed). */
    bool isAssignable(const juce::String& id) const;

    /** The group index of a registered command (-1 for an unknown id). */
    int getCommandGroup(const juce::String& id) const;

    /** The current key at an index (an empty key press when there is none). */
    juce::KeyPress getKeyPress(const juce::String& id, int index) const;

    /** Number of current keys; 0 for an unknown id. */
    int getNumKeys(const juce::String& id) const;

    /** True when the command is registered, active and bound to the key press. */
    bool matches(const juce::String& id, const juce::KeyPress& key) const;

    /** Ids, in id order, of the commands bound to the key press. */
    juce::StringArray getCommandsUsingKey(const juce::KeyPress& key) const;

    /** The current keys as upper-case text joined with ", " ("CTRL + Y, CTRL + SHIFT + Z"); empty without
     * keys. */
    juce::String getKeyDescription(const juce::String& id) const;

    //==============================================================================
    /** Appends a key unless the command is fixed or already has it. */
    void addKey(const juce::String& id, const juce::KeyPress& key);

    /** Free commands: always; extendable ones: only keys that are not defaults; fixed ones: never. */
    bool canRemoveKey(const juce::String& id, const juce::KeyPress& key) const;

    /** Removes every occurrence of the key when canRemoveKey allows it. */
    void removeKey(const juce::String& id, const juce::KeyPress& key);

    /** Free commands lose every key; the others keep only their default keys. */
    void clearKeys(const juce::String& id);

    /** Makes the current keys a copy of the default keys. */
    void resetToDefault(const juce::String& id);

    /** Activates or deactivates a command; an inactive command matches no key. */
    void setEnabled(const juce::String& id, bool shouldBeEnabled);

    //==============================================================================
    /** Appends one "Binding" child per command, in id order, with one "Key" child per current key. */
    void writeToXml(juce::XmlElement& parent) const;

    /**
        Replaces the keys of every registered command that a "Binding" child names;
        unknown ids and keys that do not parse are ignored. Always returns true.
    */
    bool readFromXml(const juce::XmlElement& root);

private:
    struct Command
    {
        juce::String label;
        int kind = freeKeys;
        bool active = true;
        int group = 0;
        std::vector<juce::KeyPress> defaultKeys;
        std::vector<juce::KeyPress> keys;

        bool isDefaultKey(const juce::KeyPress& key) const;
    };

    struct Group
    {
        juce::String name;
        juce::StringArray commands;
    };

    Command* find(const juce::String& id);
    const Command* find(const juce::String& id) const;

    std::vector<Group> groups;
    std::map<juce::String, std::unique_ptr<Command>> commands;
};

/** text + "\n\n%SMALL%" + the key description when the command has keys; text unchanged otherwise. */
juce::String appendKeyDescription(const juce::String& text, const Shortcuts& shortcuts,
                                  const juce::String& id);

/** Adds a menu item that shows shortcutText (usually a command's key description) on its right. */
void addMenuItem(juce::PopupMenu& menu, int itemId, const juce::String& text,
                 const juce::String& shortcutText, bool enabled, bool ticked);

/** Key tests for the editors' own key handlers; modifiers are ignored by all of them. */
bool isUpKey(const juce::KeyPress& key);
bool isDownKey(const juce::KeyPress& key);
bool isLeftKey(const juce::KeyPress& key);
bool isRightKey(const juce::KeyPress& key);
bool isPageUpKey(const juce::KeyPress& key);
bool isPageDownKey(const juce::KeyPress& key);
bool isHomeKey(const juce::KeyPress& key);
bool isEndKey(const juce::KeyPress& key);
bool isReturnKey(const juce::KeyPress& key);
/** The delete key or the backspace key. */
bool isDeleteKey(const juce::KeyPress& key);
bool isEscapeKey(const juce::KeyPress& key);
bool isTabKey(const juce::KeyPress& key);
/** The key press's text character is an ASCII letter. */
bool isLetterKey(const juce::KeyPress& key);
/** The key press's text character is "0" to "9". */
bool isDigitKey(const juce::KeyPress& key);

} // namespace keyboard
