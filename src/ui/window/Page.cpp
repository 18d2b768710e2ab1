/*
 * Stacks a page bar over one borrowed page and turns key presses into changes of the shared
 * UiState. The key handling leaves the content alone: it sets the page, the split mode or the
 * window in the state, and the container that owns the panes answers by calling setContent().
 */
#include "ui/window/Page.h"

#include "core/document/UiState.h"
#include "foundation/settings/Shortcuts.h"
#include "patch/operators/OpenModule.h"

namespace ui
{
namespace
{
constexpr int otherSlot(int slot)
{
    return slot == 0 ? 1 : 0;
}
} // namespace

Page::Page(int paneSlot, UiState& uiState, OpenModule& open, keyboard::Shortcuts& keys)
    : slot(paneSlot), state(uiState), bar(paneSlot, uiState, open, keys), shortcuts(keys), openModule(open)
{
    addAndMakeVisible(bar);
}

Page::~Page() = default;

// A page added to the other pane gets that pane as its parent while content here still points to
// it; the parent check turns such a leftover pointer into null.
juce::Component* Page::getContent() const
{
    return content != nullptr && content->getParentComponent() == this ? content.getComponent() : nullptr;
}

void Page::setContent(juce::Component* page)
{
    if (auto* previous = getContent())
        removeChildComponent(previous);

    content = page;

    if (content != nullptr)
        addAndMakeVisible(*content);

    // Called by hand because the pane's own size has not changed, so the new page would otherwise
    // get no bounds.
    resized();
}

// The context page is refused while no module is open; the request then changes nothing.
void Page::setPage(int targetSlot, int page)
{
    if (page != contextPage || openModule.getModule() != nullptr)
        state.setPage(targetSlot, page);
}

bool Page::keyPressed(const juce::KeyPress& key)
{
    const bool split = state.getSplitMode() != oneWindow;

    // Escape takes the same branches as show-other-window below, while show-one-window takes them
    // the other way round.
    if (split && keyboard::isEscapeKey(key))
    {
        if (slot == 1)
            state.setSplitMode(oneWindow);
        else
            state.showOtherWindow();
        return true;
    }

    // The index gives the page id, i + 1, so both tables must keep the order from graph, 1, to
    // context, 6.
    static const char* const showCommands[6] = {"windows--show-graph", "windows--show-panel",
                                                "windows--show-play",  "windows--show-timeline",
                                                "windows--show-mixer", "windows--show-context"};
    static const char* const splitCommands[6] = {
        "windows--show-graph-in-split",    "windows--show-panel-in-split", "windows--show-play-in-split",
        "windows--show-timeline-in-split", "windows--show-mixer-in-split", "windows--show-context-in-split"};

    for (int i = 0; i < 6; ++i)
    {
        if (shortcuts.matches(showCommands[i], key))
        {
            setPage(slot, i + 1);
            return true;
        }
    }

    for (int i = 0; i < 6; ++i)
    {
        if (shortcuts.matches(splitCommands[i], key))
        {
            if (!split)
                state.setSplitMode(splitHorizontally);
            setPage(otherSlot(slot), i + 1);
            return true;
        }
    }

    if (shortcuts.matches("windows--split-horizontally", key))
    {
        state.setSplitMode(splitHorizontally);
        return true;
    }

    if (shortcuts.matches("windows--split-vertically", key))
    {
        state.setSplitMode(splitVertically);
        return true;
    }

    if (split && shortcuts.matches("windows--show-one-window", key))
    {
        if (slot == 1)
            state.showOtherWindow();
        else
            state.setSplitMode(oneWindow);
        return true;
    }

    if (split && shortcuts.matches("windows--show-other-window", key))
    {
        if (slot == 1)
            state.setSplitMode(oneWindow);
        else
            state.showOtherWindow();
        return true;
    }

    return false;
}

// The page starts one pixel below the bar. The clamps keep the bar within a very low pane and the
// page's height from going below zero.
void Page::resized()
{
    const int h = getHeight();
    bar.setBounds(0, 0, getWidth(), std::min(h, PanelBar::height));

    if (auto* page = getContent())
        page->setBounds(0, PanelBar::height + 1, getWidth(), std::max(0, h - PanelBar::height - 1));
}

} // namespace ui
