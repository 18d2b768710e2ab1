#pragma once

#include "foundation/notification/Broadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class HoverBox;
class RYNTreeView;
namespace keyboard
{
class Shortcuts;
}

namespace comp
{
/**
    The tree of the key-binding table: one row per group, and under it one row
    per command with its keys drawn as chips (a removable one with a close
    button) and an add button for assignable commands. A filter narrows the
    tree to the groups and commands that contain its text in their names,
    descriptions or key texts. Every change goes straight into the table,
    followed by one broadcast of it. The table outlives the editor. Message thread.
*/
class ShortcutEditor : public juce::Component
{
public:
    class Root;
    class Target;
    class TargetComponent;

    /** Left edge of a command row's first key chip. */
    static constexpr int chipsX = 148;
    static constexpr int rowHeight = 22;

    explicit ShortcutEditor(keyboard::Shortcuts& shortcuts);
    ~ShortcutEditor() override;

    void setFilter(const juce::String& text);
    void selectPreviousRow();
    void selectNextRow();
    /** The selected command rows' ids in tree order; group rows are skipped. */
    std::vector<juce::String> getSelectedCommandIds() const;
    /** Opens the key capture for an assignable command (nothing for another). */
    void showNewShortcutDialog(const juce::String& commandId);
    /** The component of a command's row while the tree shows it (its key chips and add button), else null. */
    juce::Component* getRowComponent(const juce::String& commandId) const;
    /** The capture dialog shown now, or null. */
    juce::Component* getNewShortcutDialog() const;

    RYNTreeView& getTree() noexcept { return *tree; }
    keyboard::Shortcuts& getShortcuts() noexcept { return shortcuts; }

    bool keyPressed(const juce::KeyPress& key) override;
    void paint(juce::Graphics&) override;
    void resized() override;

private:
    keyboard::Shortcuts& shortcuts;
    std::unique_ptr<Root> root;
    std::unique_ptr<RYNTreeView> tree;
    juce::Component::SafePointer<HoverBox> hoverBox;

    JUCE_DECLARE_NON_COPYABLE(ShortcutEditor)
};

/** The capture dialog's instructions for a command: "Press the key ... to the "group > description"
 * function.". */
juce::String newShortcutInstructions(const keyboard::Shortcuts&, const juce::String& commandId);
/** The conflict text for a key: empty when no command has it, else the heading and "group > description"
 * lines. */
juce::String shortcutConflictText(const keyboard::Shortcuts&, const juce::KeyPress& key);
} // namespace comp
