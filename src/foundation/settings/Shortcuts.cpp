/*
 * Holds the registered commands in a map by id and lists those ids in groups, which must be added
 * before the commands that name them. Lookups by id go through find, which gives null for an
 * unknown id. A command keeps its default keys beside its current ones, so edits touch only the
 * current list and the defaults can decide what may be removed or restored. Saving writes the text
 * made by describe, and loading turns that text back into key presses, so the two must stay in
 * step. The free functions at the end build menu and tooltip text and classify single key presses.
 */
#include "foundation/settings/Shortcuts.h"

#include "foundation/files/XmlHelpers.h"

#include <algorithm>

namespace keyboard
{
namespace
{
// JUCE's media keys have negative codes on Linux, so only the code 0 (no key) is refused.
bool isStorable(const juce::KeyPress& key)
{
    return key.getKeyCode() != 0;
}

// JUCE describes only keys with a positive code; the media keys get the names its
// description parser reads back, behind the modifiers written as for any other key.
juce::String describe(const juce::KeyPress& key)
{
    if (key.getKeyCode() > 0)
        return key.getTextDescription();

    const std::pair<int, const char*> mediaKeys[] = {{juce::KeyPress::playKey, "play"},
                                                     {juce::KeyPress::stopKey, "stop"},
                                                     {juce::KeyPress::fastForwardKey, "fast forward"},
                                                     {juce::KeyPress::rewindKey, "rewind"}};

    // Any letter serves to get the modifier text: with Ctrl held, 'A' gives "ctrl + A", dropping
    // the last character leaves "ctrl + ", and the name makes "ctrl + play". Without modifiers
    // only "play" remains.
    for (const auto& [code, name] : mediaKeys)
        if (key.getKeyCode() == code)
            return juce::KeyPress('A', key.getModifiers(), 0).getTextDescription().dropLastCharacters(1) +
                   name;

    // Reached for the code 0 and for negative codes outside the table, which have no text.
    return {};
}

// Takes its list by value, so the caller's own list stays untouched; the order of the remaining
// keys is kept.
std::vector<juce::KeyPress> storableOnly(std::vector<juce::KeyPress> keys)
{
    keys.erase(std::remove_if(keys.begin(), keys.end(), [](const auto& k) { return !isStorable(k); }),
               keys.end());
    return keys;
}

bool contains(const std::vector<juce::KeyPress>& keys, const juce::KeyPress& key)
{
    // KeyPress equality compares modifiers and key code, but a text character of 0 on either side
    // matches any other. Keys read back from text have none, so they still match a typed press
    // that carries one.
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool sameKeys(const std::vector<juce::KeyPress>& a, const std::vector<juce::KeyPress>& b)
{
    // The order of the keys counts. The sizes are compared first because std::equal would
    // otherwise read past the end of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

} // namespace

Shortcuts::~Shortcuts() = default;

bool Shortcuts::Command::isDefaultKey(const juce::KeyPress& key) const
{
    return contains(defaultKeys, key);
}

int Shortcuts::addGroup(const juce::String& name)
{
    groups.push_back({name, {}});
    // Groups are only ever appended, so an index handed out here keeps naming the same group.
    return (int)groups.size() - 1;
}

void Shortcuts::addCommand(const juce::String& id, const juce::String& label,
                           const std::vector<juce::KeyPress>& defaultKeys, int group, int kind)
{
    if (group < 0 || group >= (int)groups.size())
    {
        jassertfalse;
        return;
    }

    // The first registration wins: a second one with the same id changes neither label, kind, keys
    // nor the command's own group, even when it names another group.
    if (commands.find(id) == commands.end())
    {
        auto command = std::make_unique<Command>();
        command->label = label;
        command->kind = kind;
        command->active = true;
        command->group = group;
        command->defaultKeys = storableOnly(defaultKeys);
        // The current keys start as a copy of the filtered defaults, so a key dropped there can't
        // come back through resetToDefault.
        command->keys = command->defaultKeys;
        commands.emplace(id, std::move(command));
    }

    // Outside the check above, so one command can be listed in several groups while
    // getCommandGroup still reports its first.
    groups[(size_t)group].commands.add(id);
}

int Shortcuts::findGroup(const juce::String& name) const
{
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].name == name)
            return (int)i;
    return -1;
}

int Shortcuts::getNumGroups() const
{
    return (int)groups.size();
}

juce::String Shortcuts::getGroupName(int group) const
{
    return group >= 0 && group < (int)groups.size() ? groups[(size_t)group].name : juce::String();
}

int Shortcuts::getNumCommandsInGroup(int group) const
{
    return group >= 0 && group < (int)groups.size() ? groups[(size_t)group].commands.size() : 0;
}

juce::String Shortcuts::getCommandInGroup(int group, int index) const
{
    // Only the group needs a range check, since a JUCE StringArray returns an empty string for an
    // index it doesn't have.
    return group >= 0 && group < (int)groups.size() ? groups[(size_t)group].commands[index] : juce::String();
}

juce::String Shortcuts::getDescription(const juce::String& id) const
{
    const auto* command = find(id);
    // An unknown id stops a debug build here; a release build goes on and returns the fallback.
    // getNumKeys, matches and getKeyDescription accept unknown ids without this check.
    jassert(command != nullptr);
    return command != nullptr ? command->label : juce::String();
}

bool Shortcuts::isAssignable(const juce::String& id) const
{
    const auto* command = find(id);
    jassert(command != nullptr);
    return command != nullptr && command->kind != fixedKeys;
}

int Shortcuts::getCommandGroup(const juce::String& id) const
{
    const auto* command = find(id);
    jassert(command != nullptr);
    return command != nullptr ? command->group : -1;
}

juce::KeyPress Shortcuts::getKeyPress(const juce::String& id, int index) const
{
    const auto* command = find(id);
    jassert(command != nullptr);
    if (command == nullptr || index < 0 || index >= (int)command->keys.size())
        return {};
    return command->keys[(size_t)index];
}

int Shortcuts::getNumKeys(const juce::String& id) const
{
    const auto* command = find(id);
    return command != nullptr ? (int)command->keys.size() : 0;
}

bool Shortcuts::matches(const juce::String& id, const juce::KeyPress& key) const
{
    const auto* command = find(id);
    return command != nullptr && command->active && contains(command->keys, key);
}

juce::StringArray Shortcuts::getCommandsUsingKey(const juce::KeyPress& key) const
{
    juce::StringArray ids;
    // The id order comes from the map. The active flag isn't looked at, so a disabled command is
    // still reported as using the key, although matches would refuse it.
    for (const auto& [id, command] : commands)
        if (contains(command->keys, key))
            ids.add(id);
    return ids;
}

juce::String Shortcuts::getKeyDescription(const juce::String& id) const
{
    const auto* command = find(id);
    if (command == nullptr)
        return {};

    juce::StringArray texts;
    for (const auto& key : command->keys)
        texts.add(describe(key).toUpperCase());
    return texts.joinIntoString(", ");
}

void Shortcuts::addKey(const juce::String& id, const juce::KeyPress& key)
{
    auto* command = find(id);
    // The tests run left to right, so the null check must stay first. Only this command's list is
    // searched: the same key may already belong to another command, which getCommandsUsingKey can
    // tell.
    if (command == nullptr || command->kind == fixedKeys || !isStorable(key) || contains(command->keys, key))
        return;
    command->keys.push_back(key);
}

bool Shortcuts::canRemoveKey(const juce::String& id, const juce::KeyPress& key) const
{
    const auto* command = find(id);
    if (command == nullptr)
        return false;

    // The kind is a plain int, so a value outside the enum ends in the default branch and is
    // treated like fixedKeys.
    switch (command->kind)
    {
    case freeKeys:
        return true;
    case extendableKeys:
        // Says only that the key is no default, not that it is bound; for an unbound key removeKey
        // then finds nothing to erase.
        return !command->isDefaultKey(key);
    default:
        return false;
    }
}

void Shortcuts::removeKey(const juce::String& id, const juce::KeyPress& key)
{
    if (!canRemoveKey(id, key))
        return;

    // find can't return null here, because canRemoveKey has already answered false for an unknown
    // id.
    auto& keys = find(id)->keys;
    keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
}

void Shortcuts::clearKeys(const juce::String& id)
{
    auto* command = find(id);
    if (command == nullptr)
        return;

    if (command->kind == freeKeys)
    {
        command->keys.clear();
        return;
    }

    auto& keys = command->keys;
    // Only filters what is in the list: a default key that is missing isn't put back, which is the
    // work of resetToDefault.
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [command](const auto& k) { return !command->isDefaultKey(k); }),
               keys.end());
}

void Shortcuts::resetToDefault(const juce::String& id)
{
    auto* command = find(id);
    // The kind isn't consulted, so fixed commands are reset as well.
    if (command != nullptr && !sameKeys(command->keys, command->defaultKeys))
        command->keys = command->defaultKeys;
}

void Shortcuts::setEnabled(const juce::String& id, bool shouldBeEnabled)
{
    if (auto* command = find(id))
        command->active = shouldBeEnabled;
}

void Shortcuts::writeToXml(juce::XmlElement& parent) const
{
    for (const auto& [id, command] : commands)
    {
        // A command without keys still gets its element, so that loading can tell "all keys
        // removed" from "not mentioned", which leaves the current keys alone.
        auto* binding = parent.createNewChildElement("Binding");
        binding->setAttribute("Id", id);
        for (const auto& key : command->keys)
            xml::setText(*binding->createNewChildElement("Key"), describe(key));
    }
}

bool Shortcuts::readFromXml(const juce::XmlElement& root)
{
    for (const auto* binding : root.getChildWithTagNameIterator("Binding"))
    {
        auto* command = find(binding->getStringAttribute("Id"));
        if (command == nullptr)
            continue;

        // Cleared before reading, so the stored keys replace the current ones instead of adding to
        // them. If two elements name the same id, the later one wins.
        command->keys.clear();
        for (const auto* keyElement : binding->getChildWithTagNameIterator("Key"))
        {
            const auto key = juce::KeyPress::createFromDescription(xml::getText(*keyElement));
            // Text that yields no key gives the code 0 and is skipped, while the command's other
            // keys are still read.
            if (isStorable(key))
                command->keys.push_back(key);
        }
    }
    return true;
}

Shortcuts::Command* Shortcuts::find(const juce::String& id)
{
    // The map owns each command through a unique_ptr and nothing here erases entries, so the
    // pointer stays valid while further commands are added.
    const auto it = commands.find(id);
    return it != commands.end() ? it->second.get() : nullptr;
}

const Shortcuts::Command* Shortcuts::find(const juce::String& id) const
{
    const auto it = commands.find(id);
    return it != commands.end() ? it->second.get() : nullptr;
}

//==============================================================================
juce::String appendKeyDescription(const juce::String& text, const Shortcuts& shortcuts,
                                  const juce::String& id)
{
    const auto description = shortcuts.getKeyDescription(id);
    return description.isEmpty() ? text : text + "\n\n%SMALL%" + description;
}

void addMenuItem(juce::PopupMenu& menu, int itemId, const juce::String& text,
                 const juce::String& shortcutText, bool enabled, bool ticked)
{
    juce::PopupMenu::Item item(text);
    // JUCE menus return 0 when nothing was chosen, so callers need a non-zero id to recognise this
    // item.
    item.itemID = itemId;
    item.isEnabled = enabled;
    item.isTicked = ticked;
    item.shortcutKeyDescription = shortcutText;
    menu.addItem(std::move(item));
}

bool isUpKey(const juce::KeyPress& key)
{
    // Compares the code alone rather than whole key presses, so Shift + Up still counts as Up; the
    // tests below work the same way.
    return key.getKeyCode() == juce::KeyPress::upKey;
}

bool isDownKey(const juce::KeyPress& key)
{
    return key.getKeyCode() == juce::KeyPress::downKey;
}

bool isLeftKey(const juce::KeyPress& key)
{
    return key.getKeyCode() == juce::KeyPress::leftKey;
}

bool isRightKey(const juce::KeyPress& key)
{
    return key.getKeyCode() == juce::KeyPress::rightKey;
}

bool isPageUpKey(const juce::KeyPress& key)
{
    return key.getKeyCode() == juce::KeyPress::pageUpKey;
}

bool isPageDownKey(const juce::KeyPress& key)
{
    return key.getKeyCode() == juce::KeyPress::pageDownKey;
}

bool isHomeKey(const juce::KeyPress& key)
{
    return key.getKeyCode() == juce::KeyPress::homeKey;
}

bool isEndKey(const juce::KeyPress& key)
{
    return key.getKeyCode() == juce::KeyPress::endKey;
}

bool isReturnKey(const juce::KeyPress& key)
{
    return key.getKeyCode() == juce::KeyPress::returnKey;
}

bool isDeleteKey(const juce::KeyPress& key)
{
    return key.getKeyCode() == juce::KeyPress::deleteKey || key.getKeyCode() == juce::KeyPress::backspaceKey;
}

bool isEscapeKey(const juce::KeyPress& key)
{
    return key.getKeyCode() == juce::KeyPress::escapeKey;
}

bool isTabKey(const juce::KeyPress& key)
{
    return key.getKeyCode() == juce::KeyPress::tabKey;
}

bool isLetterKey(const juce::KeyPress& key)
{
    // Looks at the character typed, not the key code: a KeyPress built from the code 'A' alone has
    // the text character 0 and is no letter here.
    const auto c = key.getTextCharacter();
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigitKey(const juce::KeyPress& key)
{
    const auto c = key.getTextCharacter();
    return c >= '0' && c <= '9';
}

} // namespace keyboard
