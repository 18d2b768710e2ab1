/*
 * Shows the shortcut table as a tree: a hidden root, a row per group, and under it a row per
 * command with a chip for each key. Sub-items exist only while their parent is open and are
 * matched against the filter by refresh(). Key edits go into the shared table and are then
 * announced with broadcast(); the rows listen to it and bring their chips and widths up to date,
 * so an edit without a broadcast leaves the display stale. The add button, a double click and the
 * Return key all lead to the dialog that captures a new key. The table is held by reference
 * throughout and must outlive the editor.
 */
#include "ui/options/ShortcutEditor.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Shortcuts.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/controls/KeyMapDisplay.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/TextBadges.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/RYNTreeView.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/popup/HoverBox.h"

namespace comp
{
namespace
{
constexpr int removeKeyMessage = 543;

// Made once, on first use. Chips are measured and drawn with this same font, and the row width is
// computed from it too, so the three stay in step.
juce::Font chipFont()
{
    static const juce::Font font =
        FontHolder::getInstance()->getRegularFont().withHeight(fontSizeForStep(-4));
    return font;
}

juce::String keyText(const juce::KeyPress& key)
{
    return key.getTextDescription().toUpperCase();
}

// A snapshot in the table's order, which stays valid while the table is changed.
std::vector<juce::KeyPress> keysOf(const keyboard::Shortcuts& shortcuts, const juce::String& id)
{
    std::vector<juce::KeyPress> keys;
    for (int i = 0; i < shortcuts.getNumKeys(id); ++i)
        keys.push_back(shortcuts.getKeyPress(id, i));
    return keys;
}

// A match on the group's name passes all its commands. The key description is searched too, so a
// command can be found by typing its key.
bool commandPasses(const keyboard::Shortcuts& shortcuts, int group, const juce::String& id,
                   const juce::String& filter)
{
    return filter.isEmpty() || shortcuts.getGroupName(group).containsIgnoreCase(filter) ||
           shortcuts.getDescription(id).containsIgnoreCase(filter) ||
           shortcuts.getKeyDescription(id).containsIgnoreCase(filter);
}

// Follows the same rules as commandPasses(), so a group that is shown for a filter has at least
// one row when opened, and a group whose commands all fail disappears unless its own name matches.
bool groupPasses(const keyboard::Shortcuts& shortcuts, int group, const juce::String& filter)
{
    if (filter.isEmpty() || shortcuts.getGroupName(group).containsIgnoreCase(filter))
        return true;
    for (int i = 0; i < shortcuts.getNumCommandsInGroup(group); ++i)
        if (commandPasses(shortcuts, group, shortcuts.getCommandInGroup(group, i), filter))
            return true;
    return false;
}

void paintRow(juce::Graphics& g, juce::TreeViewItem& item, const juce::String& text, const juce::Font& font,
              int width, int height)
{
    // The background goes first because the text is drawn over it. Focus on any child of the tree
    // counts as focus of the tree.
    if (item.isSelected())
    {
        auto* tree = item.getOwnerView();
        drawListRowBackground(g, juce::Rectangle<int>(0, 0, width, height).toFloat(),
                              tree != nullptr && tree->hasKeyboardFocus(true));
    }
    g.setColour(getStyleColour(5));
    g.setFont(font);
    g.drawText(text, 3, 0, width, height, juce::Justification::centredLeft, true);
}

/** Deletes sub-items that should go and creates missing ones, keeping the order of `wanted`. */
template <typename Item, typename Key, typename MakeItem>
void syncSubItems(juce::TreeViewItem& parent, const std::vector<std::pair<Key, bool>>& wanted,
                  const std::function<Key(Item&)>& keyOf, MakeItem makeItem)
{
    // The position counts the shown items so far and is where a missing one is inserted. With B
    // and C in the tree and A shown, B hidden, C shown wanted, A is inserted at 0, B is removed,
    // and C is found and kept. Kept items retain their openness and selection. This relies on the
    // existing items already being in the wanted order; items whose key is not listed at all are
    // left alone.
    int position = 0;
    for (const auto& [key, shown] : wanted)
    {
        Item* existing = nullptr;
        int existingIndex = -1;
        for (int i = 0; i < parent.getNumSubItems(); ++i)
            if (auto* item = dynamic_cast<Item*>(parent.getSubItem(i));
                item != nullptr && keyOf(*item) == key)
            {
                existing = item;
                existingIndex = i;
                break;
            }

        if (!shown)
        {
            // The tree item is deleted here, so no pointer to it may be used later.
            if (existing != nullptr)
                parent.removeSubItem(existingIndex, true);
            continue;
        }
        // The parent takes ownership of the released item.
        if (existing == nullptr)
            parent.addSubItem(makeItem(key).release(), position);
        ++position;
    }
}
} // namespace

//==============================================================================
class KeyPressComponent : public juce::Component, private mivo::PushButton::Listener
{
public:
    // Whether the key can be removed is asked once, here. A chip that survives a rebuild keeps
    // that answer, together with the close button that depends on it.
    KeyPressComponent(keyboard::Shortcuts& shortcutsToUse, const juce::String& commandId,
                      juce::KeyPress keyToShow, juce::TreeViewItem& itemToUse)
        : shortcuts(shortcutsToUse), id(commandId), key(keyToShow), text(keyText(keyToShow)),
          notRemovable(!shortcutsToUse.canRemoveKey(commandId, keyToShow)), item(itemToUse)
    {
        // The chip lets clicks through to the row beneath, while its close button still receives
        // them.
        setInterceptsMouseClicks(false, true);
        if (!notRemovable)
        {
            closeButton = component::makeCloseButton();
            // Keyboard focus stays where it was when the button is clicked, so the editor's keys
            // go on working.
            closeButton->setWantsKeyboardFocus(false);
            closeButton->addListener(this);
            addAndMakeVisible(*closeButton);
        }
    }

    ~KeyPressComponent() override
    {
        if (closeButton != nullptr)
            closeButton->removeListener(this);
    }

    const juce::KeyPress& getKey() const noexcept { return key; }
    bool isRemovable() const noexcept { return !notRemovable; }
    // The 26 and 12 are repeated in Target::computeWidth(); change them together, or the row will
    // be wider or narrower than its chips.
    int getPreferredWidth() const { return chipFont().getStringWidth(text) + (notRemovable ? 12 : 26); }
    mivo::SvgPushButton* getCloseButton() const noexcept { return closeButton.get(); }

    void paint(juce::Graphics& g) override
    {
        const int w = getWidth(), h = getHeight();
        // Only a removable key gets the filled pill. At a height of 24 it is 18 high, starts at y
        // = 3 and has a corner radius of 9, which makes its ends half circles.
        if (!notRemovable)
        {
            g.setColour(juce::Colour(0xff546e7a));
            g.fillRoundedRectangle(juce::Rectangle<int>(0, 3, w, h - 6).toFloat(), (float)(h - 6) / 2.0f);
        }
        g.setColour(getStyleColour(5));
        g.setFont(chipFont());
        // A removable chip gives up 16 pixels of its width for the close button that resized()
        // places at the right edge.
        g.drawText(
            text, notRemovable ? juce::Rectangle<int>(2, 0, w - 4, h) : juce::Rectangle<int>(2, 0, w - 16, h),
            juce::Justification::centred, false);
    }

    void resized() override
    {
        if (closeButton != nullptr)
            closeButton->setBounds(getWidth() - 16, (getHeight() - 14) / 2, 14, 14);
    }

    // Second half of a click on the close button, run from the message loop after the button's own
    // callback has returned.
    void handleCommandMessage(int message) override
    {
        if (message != removeKeyMessage)
            return;
        // The broadcast rebuilds the row's chips and deletes this one: nothing may follow it.
        auto& table = shortcuts;
        table.removeKey(id, key);
        table.broadcast();
    }

private:
    // Removing the key at once would delete this chip and its button while the button is still
    // calling its listener, so the removal is posted instead. If the chip is deleted before the
    // message arrives, JUCE drops it.
    void pushButtonClicked(mivo::PushButton*) override
    {
        item.setSelected(true, true, juce::sendNotification);
        postCommandMessage(removeKeyMessage);
    }

    keyboard::Shortcuts& shortcuts;
    juce::String id;
    juce::KeyPress key;
    juce::String text;
    bool notRemovable;
    std::unique_ptr<mivo::SvgPushButton> closeButton;
    // The row this chip belongs to; it is selected on a click and must outlive the chip.
    juce::TreeViewItem& item;
};

//==============================================================================
class ShortcutEditor::TargetComponent : public juce::Component,
                                        private mivo::PushButton::Listener,
                                        private Broadcaster::Listener
{
public:
    TargetComponent(keyboard::Shortcuts& shortcutsToUse, const juce::String& commandId,
                    ShortcutEditor& ownerToUse, juce::TreeViewItem& itemToUse)
        : id(commandId), shortcuts(shortcutsToUse), owner(ownerToUse), item(itemToUse)
    {
        // Clicks between the chips and the button fall through to the row.
        setInterceptsMouseClicks(false, true);
        // A command that cannot be assigned still shows the keys it has, but gets no add button.
        if (shortcuts.isAssignable(id))
        {
            addButton = component::makeAddButton();
            addButton->addListener(this);
            addAndMakeVisible(*addButton);
        }
        rebuildChips();
        shortcuts.addListener(this);
    }

    ~TargetComponent() override
    {
        // Unregistered first, so that no broadcast can rebuild chips during destruction.
        shortcuts.removeListener(this);
        if (addButton != nullptr)
            addButton->removeListener(this);
    }

    const std::vector<std::unique_ptr<KeyPressComponent>>& getChips() const noexcept { return chips; }
    mivo::SvgPushButton* getAddButton() const noexcept { return addButton.get(); }

    // Chips run left to right with gaps of 4, then the add button. Chips 56 and 66 wide start at
    // chipsX and chipsX + 60, and the button at chipsX + 130.
    void resized() override
    {
        int x = chipsX;
        const int h = getHeight();
        for (auto& chip : chips)
        {
            chip->setBounds(x, 0, chip->getPreferredWidth(), h);
            x = chip->getRight() + 4;
        }
        if (addButton != nullptr)
            addButton->setBounds(x, (h - 20) / 2, 20, 20);
    }

private:
    // Works by difference: chips whose key is gone are deleted, those still assigned stay as they
    // are, and new keys are added at the end. Deleting a chip here is why a chip must not touch
    // itself after its broadcast.
    void rebuildChips()
    {
        const auto keys = keysOf(shortcuts, id);
        chips.erase(
            std::remove_if(chips.begin(), chips.end(),
                           [&](const std::unique_ptr<KeyPressComponent>& chip)
                           { return std::find(keys.begin(), keys.end(), chip->getKey()) == keys.end(); }),
            chips.end());
        for (const auto& key : keys)
        {
            const bool shown =
                std::any_of(chips.begin(), chips.end(), [&](auto& chip) { return chip->getKey() == key; });
            if (!shown)
            {
                chips.push_back(std::make_unique<KeyPressComponent>(shortcuts, id, key, item));
                addAndMakeVisible(*chips.back());
            }
        }
        // The row's size has not changed, so JUCE would not lay out the new set of chips by
        // itself.
        resized();
    }

    void broadcasterChanged(Broadcaster&) override { rebuildChips(); }

    void pushButtonClicked(mivo::PushButton*) override
    {
        // Selects this row alone, so the selection shows which command the dialog is for.
        item.setSelected(true, true, juce::sendNotification);
        owner.showNewShortcutDialog(id);
    }

    juce::String id;
    keyboard::Shortcuts& shortcuts;
    std::vector<std::unique_ptr<KeyPressComponent>> chips;
    std::unique_ptr<mivo::SvgPushButton> addButton;
    ShortcutEditor& owner;
    juce::TreeViewItem& item;
};

//==============================================================================
class ShortcutEditor::Target : public juce::TreeViewItem, private Broadcaster::Listener
{
public:
    Target(const juce::String& commandId, keyboard::Shortcuts& shortcutsToUse, ShortcutEditor& ownerToUse)
        : id(commandId), shortcuts(shortcutsToUse), font(FontHolder::getInstance()->getRegularFont()),
          owner(ownerToUse)
    {
        // Cached because the tree asks for the width through a const getter; broadcasterChanged()
        // keeps it current.
        width = computeWidth();
        shortcuts.addListener(this);
    }

    ~Target() override { shortcuts.removeListener(this); }

    const juce::String& getCommandId() const noexcept { return id; }
    bool mightContainSubItems() override { return false; }
    int getItemHeight() const override { return rowHeight; }
    int getItemWidth() const override { return width; }
    juce::String getUniqueName() const override { return id; }
    // Lets the tree handle mouse events on the row's component, so selecting and double clicking
    // work there as on the rest of the row.
    bool customComponentUsesTreeViewMouseHandler() const override { return true; }

    // The tree owns the result and may create and drop it as the row scrolls in and out of view.
    // Nothing lasting may be kept in it; the chips are built from the table each time.
    std::unique_ptr<juce::Component> createItemComponent() override
    {
        return std::make_unique<TargetComponent>(shortcuts, id, owner, *this);
    }

    void paintItem(juce::Graphics& g, int w, int h) override
    {
        paintRow(g, *this, shortcuts.getDescription(id), font, w, h);
    }

    void itemDoubleClicked(const juce::MouseEvent&) override { owner.showNewShortcutDialog(id); }

private:
    // Adds up what TargetComponent::resized() will lay out. Two removable keys with texts 30 and
    // 40 wide give chipsX + 56 + 66 + 4 + 26 = chipsX + 152; the last 26 covers the gap of 4, the
    // add button of 20 and 2 to spare. A command without keys gets a fixed width.
    int computeWidth() const
    {
        const auto keys = keysOf(shortcuts, id);
        if (keys.empty())
            return 174;
        int w = chipsX;
        for (size_t i = 0; i < keys.size(); ++i)
            w += chipFont().getStringWidth(keyText(keys[i])) +
                 (shortcuts.canRemoveKey(id, keys[i]) ? 26 : 12) + (i > 0 ? 4 : 0);
        return w + 26;
    }

    void broadcasterChanged(Broadcaster&) override
    {
        const int fresh = computeWidth();
        // The tree is laid out again only for a real change of width, since every row hears every
        // broadcast.
        if (fresh != width)
        {
            width = fresh;
            treeHasChanged();
        }
    }

    juce::String id;
    keyboard::Shortcuts& shortcuts;
    juce::Font font;
    int width = 174;
    ShortcutEditor& owner;
};

//==============================================================================
class Group : public juce::TreeViewItem
{
public:
    Group(int groupIndex, keyboard::Shortcuts& shortcutsToUse, juce::Font groupFont,
          ShortcutEditor& ownerToUse)
        : index(groupIndex), shortcuts(shortcutsToUse), font(groupFont),
          name(shortcutsToUse.getGroupName(groupIndex)), owner(ownerToUse)
    {
    }

    const juce::String& getName() const noexcept { return name; }
    // Only stores the text; refresh() must follow for the rows to change.
    void setFilter(const juce::String& text) { filter = text; }
    bool mightContainSubItems() override { return true; }
    int getItemHeight() const override { return ShortcutEditor::rowHeight; }
    int getItemWidth() const override { return font.getStringWidth(name) + 6; }
    juce::String getUniqueName() const override { return name; }
    void paintItem(juce::Graphics& g, int w, int h) override { paintRow(g, *this, name, font, w, h); }

    // A closed group keeps no command items. They are deleted on closing and built anew from the
    // table and the current filter on opening.
    void itemOpennessChanged(bool isNowOpen) override
    {
        if (isNowOpen)
            refresh();
        else
            clearSubItems();
    }

    void refresh()
    {
        // Nothing to update while closed: opening the group calls this again with whatever filter
        // is stored by then.
        if (!isOpen())
            return;
        std::vector<std::pair<juce::String, bool>> wanted;
        // When the group's own name matches, all its commands stay visible, even those that do not
        // contain the text.
        const bool groupMatches = filter.isEmpty() || name.containsIgnoreCase(filter);
        for (int i = 0; i < shortcuts.getNumCommandsInGroup(index); ++i)
        {
            const auto id = shortcuts.getCommandInGroup(index, i);
            // Commands that fail the filter are listed too, marked as not shown, because
            // syncSubItems() removes only what it is told about.
            wanted.emplace_back(id, groupMatches || commandPasses(shortcuts, index, id, filter));
        }
        syncSubItems<ShortcutEditor::Target, juce::String>(
            *this, wanted, [](ShortcutEditor::Target& t) { return t.getCommandId(); },
            [this](const juce::String& id)
            { return std::make_unique<ShortcutEditor::Target>(id, shortcuts, owner); });
    }

private:
    int index;
    keyboard::Shortcuts& shortcuts;
    juce::Font font;
    juce::String name;
    juce::String filter;
    ShortcutEditor& owner;
};

//==============================================================================
class ShortcutEditor::Root : public juce::TreeViewItem
{
public:
    Root(keyboard::Shortcuts& shortcutsToUse, ShortcutEditor& ownerToUse)
        : shortcuts(shortcutsToUse),
          font(FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(1))), owner(ownerToUse)
    {
    }

    void setFilter(const juce::String& text) { filter = text; }
    const juce::String& getFilter() const noexcept { return filter; }
    bool mightContainSubItems() override { return true; }

    void itemOpennessChanged(bool isNowOpen) override
    {
        if (isNowOpen)
            refresh();
        else
            clearSubItems();
    }

    // Decides only which groups are present. Groups that stay are not refreshed here, so their
    // rows still follow the old filter until ShortcutEditor::setFilter() visits them.
    void refresh()
    {
        if (!isOpen())
            return;
        std::vector<std::pair<juce::String, bool>> wanted;
        for (int group = 0; group < shortcuts.getNumGroups(); ++group)
            wanted.emplace_back(shortcuts.getGroupName(group), groupPasses(shortcuts, group, filter));

        syncSubItems<Group, juce::String>(
            *this, wanted, [](Group& g) { return g.getName(); },
            [this](const juce::String& name)
            {
                // The name is the key of a group item, so its index has to be looked up again.
                auto group = std::make_unique<Group>(shortcuts.findGroup(name), shortcuts, font, owner);
                // Must be set before the group joins the tree: groups are open by default, and an
                // open one fills in its rows as soon as it is added.
                group->setFilter(filter);
                return group;
            });
    }

private:
    keyboard::Shortcuts& shortcuts;
    juce::Font font;
    juce::String filter;
    ShortcutEditor& owner;
};

//==============================================================================
juce::String newShortcutInstructions(const keyboard::Shortcuts& shortcuts, const juce::String& commandId)
{
    return "Press the key or combination of keys that will be assigned to the \"" +
           shortcuts.getGroupName(shortcuts.getCommandGroup(commandId)) + " > " +
           shortcuts.getDescription(commandId) + "\" function.";
}

// Empty for an invalid key and for one that nobody uses, which clears the warning in the dialog.
juce::String shortcutConflictText(const keyboard::Shortcuts& shortcuts, const juce::KeyPress& key)
{
    if (!key.isValid())
        return {};
    const auto users = shortcuts.getCommandsUsingKey(key);
    if (users.isEmpty())
        return {};
    juce::String text("Key binding is already assigned to the following function(s):\n\n");
    for (const auto& id : users)
        text << shortcuts.getGroupName(shortcuts.getCommandGroup(id)) << " > " << shortcuts.getDescription(id)
             << "\n";
    return text;
}

class NewShortcutDialog : public juce::Component,
                          private juce::Button::Listener,
                          private components::KeyMapDisplay::Listener
{
public:
    static constexpr int dialogWidth = 400;

    NewShortcutDialog(keyboard::Shortcuts& shortcutsToUse, const juce::String& commandId)
        : shortcuts(shortcutsToUse), id(commandId), heading(makeLabel("New Key Binding", 2)),
          instructions(std::make_unique<Paragraph>()), capture(std::make_unique<components::KeyMapDisplay>()),
          conflicts(std::make_unique<Paragraph>()), okButton(std::make_unique<juce::TextButton>("OK")),
          cancelButton(std::make_unique<juce::TextButton>("Cancel"))
    {
        instructions->setText(newShortcutInstructions(shortcuts, id));
        conflicts->setColour(getStyleColour(13));
        for (int flag = 0; flag < 4; ++flag)
            capture->setFlag(flag, true);
        capture->addListener(this);
        okButton->addListener(this);
        cancelButton->addListener(this);
        for (auto* child :
             std::initializer_list<juce::Component*>{heading.get(), instructions.get(), capture.get(),
                                                     conflicts.get(), okButton.get(), cancelButton.get()})
            addAndMakeVisible(child);
        // Settles the size within the constructor, because showNewShortcutDialog() reads the
        // bounds straight after creating the dialog.
        fit();
    }

    ~NewShortcutDialog() override
    {
        capture->removeListener(this);
        okButton->removeListener(this);
        cancelButton->removeListener(this);
    }

    components::KeyMapDisplay& getCapture() noexcept { return *capture; }
    juce::TextButton& getOkButton() noexcept { return *okButton; }
    juce::String getConflictText() const { return conflictText; }

    void paint(juce::Graphics& g) override { g.fillAll(getStyleColour(0)); }

    void resized() override
    {
        const int w = getWidth(), h = getHeight();
        heading->setBounds(8, 8, w - 16, 20);
        // Only the position is set for the two paragraphs, as fit() has already given them their
        // width and height.
        instructions->setTopLeftPosition(8, 40);
        const int b = instructions->getBottom();
        capture->setBounds(8, b + 8, w - 16, 24);
        conflicts->setTopLeftPosition(8, b + 48);
        okButton->setBounds(w - 148, h - 32, 64, 24);
        cancelButton->setBounds(w - 76, h - 32, 64, 24);
    }

private:
    void fit()
    {
        instructions->fitToWidth(dialogWidth - 16);
        conflicts->fitToWidth(dialogWidth - 16);
        // The 140 covers everything but the two texts. With instructions 40 high and no conflicts
        // the dialog is 180 high: the capture field runs from 88 to 112, the conflicts start at
        // 128 and the buttons at 148.
        setSize(dialogWidth, instructions->getHeight() + conflicts->getHeight() + 140);
        // setSize() lays nothing out when the size stays the same, though the paragraphs may have
        // changed.
        resized();
    }

    // Runs on each change of the captured key. The dialog grows or shrinks with the list of
    // commands that already use it.
    void keyPressChanged(const juce::KeyPress& key) override
    {
        conflictText = shortcutConflictText(shortcuts, key);
        conflicts->setText(conflictText);
        fit();
    }

    void buttonClicked(juce::Button* button) override
    {
        if (button == okButton.get())
        {
            const auto key = capture->getKeyPress();
            // Without a valid key OK does nothing and the dialog stays open.
            if (!key.isValid())
                return;
            // Conflicts only warn: the key is added even when other commands use it.
            shortcuts.addKey(id, key);
            shortcuts.broadcast();
            closeBox();
        }
        else if (button == cancelButton.get())
        {
            closeBox();
        }
    }

    void closeBox()
    {
        // The dialog keeps no pointer to its box, so it looks for it among its parents; outside a
        // box this does nothing.
        if (auto* box = findParentComponentOfClass<HoverBox>())
            closeModalComponent(box);
    }

    keyboard::Shortcuts& shortcuts;
    juce::String id;
    std::unique_ptr<juce::Label> heading;
    std::unique_ptr<Paragraph> instructions;
    std::unique_ptr<components::KeyMapDisplay> capture;
    std::unique_ptr<Paragraph> conflicts;
    std::unique_ptr<juce::TextButton> okButton, cancelButton;
    juce::String conflictText;
};

//==============================================================================
ShortcutEditor::ShortcutEditor(keyboard::Shortcuts& shortcutsToUse)
    : shortcuts(shortcutsToUse), root(std::make_unique<Root>(shortcutsToUse, *this)),
      tree(std::make_unique<RYNTreeView>())
{
    tree->setColour(juce::TreeView::backgroundColourId, getStyleColour(1));
    tree->setOpaque(false);
    tree->setRootItemVisible(false);
    // With this on, opening the root creates the groups and each group in turn creates its
    // commands, so the whole table is listed from the start.
    tree->setDefaultOpenness(true);
    tree->setMultiSelectEnabled(true);
    tree->setRootItem(root.get());
    root->setOpen(true);
    addAndMakeVisible(*tree);
}

ShortcutEditor::~ShortcutEditor()
{
    // The dialog's box goes first, while the editor it was shown for is still whole.
    if (auto* box = hoverBox.getComponent())
        delete box;
    // The tree does not own its root item, so it is detached before either is destroyed. The row
    // components refer to the items, which is why the tree goes before the root.
    tree->setRootItem(nullptr);
    tree.reset();
    root.reset();
}

// The root goes first, dropping groups that no longer match and creating those that do again. The
// loop then hands the text to all groups present; for the new ones this repeats what they have
// already done, and closed ones merely store it.
void ShortcutEditor::setFilter(const juce::String& text)
{
    root->setFilter(text);
    root->refresh();
    for (int i = 0; i < root->getNumSubItems(); ++i)
        if (auto* group = dynamic_cast<Group*>(root->getSubItem(i)))
        {
            group->setFilter(text);
            group->refresh();
        }
}

void ShortcutEditor::selectPreviousRow()
{
    tree->moveSelectedRow(-1);
}

void ShortcutEditor::selectNextRow()
{
    tree->moveSelectedRow(1);
}

// Selected group rows are skipped. Ids are returned rather than items, so the result stays usable
// if the tree changes.
std::vector<juce::String> ShortcutEditor::getSelectedCommandIds() const
{
    std::vector<juce::String> ids;
    for (int i = 0; i < tree->getNumSelectedItems(); ++i)
        if (auto* target = dynamic_cast<Target*>(tree->getSelectedItem(i)))
            ids.push_back(target->getCommandId());
    return ids;
}

void ShortcutEditor::showNewShortcutDialog(const juce::String& commandId)
{
    // Double click and Return arrive here for any command, so those that cannot be assigned are
    // turned away at this point.
    if (!shortcuts.isAssignable(commandId))
        return;

    auto* dialog = new NewShortcutDialog(shortcuts, commandId);
    const auto target = HoverBox::targetBounds(dialog->getBounds()).constrainedWithin(getLocalBounds());
    // At most one dialog is open: a box still showing is deleted before the new one takes its
    // place.
    if (auto* previous = hoverBox.getComponent())
        delete previous;
    hoverBox = HoverBox::show(dialog, this, target, false);
}

// Null when the command is filtered out, its group is closed, or its row has no component at the
// moment because it is scrolled out of view. The tree wraps each row's component in one of its
// own, hence the first child.
juce::Component* ShortcutEditor::getRowComponent(const juce::String& commandId) const
{
    for (int g = 0; g < root->getNumSubItems(); ++g)
        for (int i = 0; i < root->getSubItem(g)->getNumSubItems(); ++i)
            if (auto* target = dynamic_cast<Target*>(root->getSubItem(g)->getSubItem(i));
                target != nullptr && target->getCommandId() == commandId)
                if (auto* wrapper = tree->getItemComponent(target);
                    wrapper != nullptr && wrapper->getNumChildComponents() > 0)
                    return wrapper->getChildComponent(0);
    return nullptr;
}

juce::Component* ShortcutEditor::getNewShortcutDialog() const
{
    auto* box = hoverBox.getComponent();
    return box != nullptr ? box->getContent() : nullptr;
}

bool ShortcutEditor::keyPressed(const juce::KeyPress& key)
{
    // The key counts as handled even when no command is selected. All selected commands are
    // cleared first and announced with one broadcast.
    if (shortcuts.matches("edit--delete", key))
    {
        for (const auto& id : getSelectedCommandIds())
            shortcuts.clearKeys(id);
        shortcuts.broadcast();
        return true;
    }
    // Only the first selected item is considered; if that is a group, nothing opens, but the key
    // is still consumed.
    if (keyboard::isReturnKey(key))
    {
        if (tree->getNumSelectedItems() > 0)
            if (auto* target = dynamic_cast<Target*>(tree->getSelectedItem(0)))
                showNewShortcutDialog(target->getCommandId());
        return true;
    }
    if (shortcuts.matches("edit--select-all", key))
    {
        // A std::function, so that the lambda can call itself by name.
        std::function<void(juce::TreeViewItem&)> selectAll = [&](juce::TreeViewItem& item)
        {
            for (int i = 0; i < item.getNumSubItems(); ++i)
            {
                // The second argument keeps the items already selected; with true, each step would
                // undo the one before. Only existing items are reached, so commands in closed
                // groups or hidden by the filter stay unselected and a following delete leaves
                // their keys alone.
                item.getSubItem(i)->setSelected(true, false, juce::dontSendNotification);
                selectAll(*item.getSubItem(i));
            }
        };
        selectAll(*root);
        return true;
    }
    return false;
}

void ShortcutEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff202020));
}

void ShortcutEditor::resized()
{
    // The one pixel left free on each side shows the background from paint() as a border.
    tree->setBounds(getLocalBounds().reduced(1));
}
} // namespace comp
