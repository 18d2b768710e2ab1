#pragma once

#include "widgets/controls/SearchComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace comp
{
class ShortcutEditor;
}
namespace keyboard
{
class Shortcuts;
}

namespace ui
{
/**
    The "Key Bindings" page: a search field over the key-binding tree and the
    two reset buttons. Typing filters once per turn of the message loop. The
    table outlives the page. Message thread.
*/
class KeyBindingsDialog : public juce::Component,
                          private SearchComponent::Listener,
                          private juce::Button::Listener,
                          private juce::AsyncUpdater
{
public:
    explicit KeyBindingsDialog(keyboard::Shortcuts& shortcuts);
    ~KeyBindingsDialog() override;

    SearchComponent& getSearch() noexcept { return *search; }
    comp::ShortcutEditor& getEditor() noexcept { return *shortcutEditor; }
    juce::TextButton& getSetAllButton() noexcept { return *setAllButton; }
    juce::TextButton& getSetSelectedButton() noexcept { return *setSelectedButton; }
    /** Filters now with the search text, as the pending update would. */
    void applyFilter() { handleAsyncUpdate(); }

    void resized() override;

private:
    void searchTextChanged(SearchComponent*, const juce::String&) override { triggerAsyncUpdate(); }
    void searchUpKeyPressed(SearchComponent*) override;
    void searchDownKeyPressed(SearchComponent*) override;
    void buttonClicked(juce::Button*) override;
    void handleAsyncUpdate() override;

    keyboard::Shortcuts& shortcuts;
    std::unique_ptr<SearchComponent> search;
    std::unique_ptr<comp::ShortcutEditor> shortcutEditor;
    std::unique_ptr<juce::TextButton> setAllButton, setSelectedButton;

    JUCE_DECLARE_NON_COPYABLE(KeyBindingsDialog)
};
} // namespace ui
