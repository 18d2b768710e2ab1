#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/window/Page.h"
#include "ui/window/PanelBar.h"
#include "widgets/layout/SplitterBar.h"
#include "widgets/layout/SplitterLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

class Dictionary;

namespace keyboard
{
class Shortcuts;
}

namespace ui
{
class OpenModule;
class UiState;

/**
    How the window's subsystems hand their pages in, by page id (1 graph to 6
    context): make builds the page the first time it is needed; chosen runs on
    every click of its page button (the page points the properties sidebar at
    its own source); handedOut runs when the page is about to go into a pane
    while it has no parent (the mixer resets its meters). A page without a maker
    is an empty placeholder.
*/
struct PageMaker
{
    std::function<std::unique_ptr<juce::Component>()> make;
    std::function<void(juce::Component&)> chosen;
    std::function<void(juce::Component&)> handedOut;
};

using PageMakers = std::map<int, PageMaker>;

/**
    The centre of the editor window: one page, or two side by side or one above
    the other, as the UiState says. Owns the pages (made on first use, the graph
    page at once, kept for the container's life: moving a page between panes
    moves the same object), the two panes and the split bars. The split sizes
    live in the layout's group "pages". Message thread.
*/
class PagesContainer : public juce::Component,
                       public Broadcaster::Listener,
                       public PanelBar::Listener,
                       public SplitterBar::Listener
{
public:
    static constexpr int minimumSplit = 60;

    PagesContainer(Dictionary& layout, UiState& state, OpenModule& openModule, keyboard::Shortcuts& shortcuts,
                   PageMakers makers);
    ~PagesContainer() override;

    /** The page of the id, made now when it does not exist yet; null for ids outside 1 to 6. */
    juce::Component* getOrCreatePage(int pageId);
    /** The page of the id when it has been made, else null. */
    juce::Component* findPage(int pageId) const;

    /** Shows the page of the id in the pane; ids outside 1 to 6 change nothing. */
    void showPageIn(Page& pane, int pageId);

    Page& getMainPane() noexcept { return *mainPane; }
    Page& getSplitPane() noexcept { return *splitPane; }
    SplitterBar& getHorizontalBar() noexcept { return *horizontalBar; }
    SplitterBar& getVerticalBar() noexcept { return *verticalBar; }
    const SplitterLayout& getHorizontalLayout() const noexcept { return horizontalLayout; }
    const SplitterLayout& getVerticalLayout() const noexcept { return verticalLayout; }

    void resized() override;
    void broadcasterChanged(Broadcaster& source) override;
    void pageChosen(int pageId) override;
    void splitterDragStarted(SplitterBar*) override {}
    void splitterDragged(SplitterBar*, int) override;
    void splitterDragEnded(SplitterBar*) override {}

private:
    void layOut();
    juce::Component* handOut(int pageId);

    UiState& state;
    Dictionary& group;
    std::unique_ptr<Page> mainPane, splitPane;
    SplitterLayout horizontalLayout, verticalLayout;
    std::unique_ptr<SplitterBar> horizontalBar, verticalBar;
    PageMakers makers;
    std::unique_ptr<juce::Component> pages[6];
    int lastSplitMode = 0;
    bool fitSplit = false;

    JUCE_DECLARE_NON_COPYABLE(PagesContainer)
};

} // namespace ui
