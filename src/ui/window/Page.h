#pragma once

#include "ui/window/PanelBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace keyboard
{
class Shortcuts;
}

namespace ui
{
class OpenModule;
class UiState;

/**
    One pane of the pages container: its page bar on top and the page shown
    below. The page is borrowed from the container, which moves it between the
    panes. Handles the page keys while the focus is inside the pane. Message
    thread.
*/
class Page : public juce::Component
{
public:
    Page(int slot, UiState& state, OpenModule& openModule, keyboard::Shortcuts& shortcuts);
    ~Page() override;

    int getSlot() const noexcept { return slot; }
    PanelBar& getBar() noexcept { return bar; }

    /** The page shown, or null; a page recorded here but since moved to the other pane counts as none. */
    juce::Component* getContent() const;
    /** Shows the page (taking it from wherever it was) in place of the previous one. */
    void setContent(juce::Component* page);

    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;

private:
    void setPage(int targetSlot, int page);

    const int slot;
    UiState& state;
    PanelBar bar;
    /** Cleared by the page's deletion, which the container does before it deletes the panes. */
    juce::Component::SafePointer<juce::Component> content;
    keyboard::Shortcuts& shortcuts;
    OpenModule& openModule;

    JUCE_DECLARE_NON_COPYABLE(Page)
};

} // namespace ui
