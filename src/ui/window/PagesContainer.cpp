/*
 * Arranges one or two panes as the UiState says and puts the right page into each. State changes,
 * resizing and bar drags all end in layOut(), which sets the pane bounds and then fetches the
 * pages through showPageIn(), handOut() and getOrCreatePage(). Pages are owned here and merely
 * lent to a pane, so one that is replaced loses its parent but lives on.
 */
#include "ui/window/PagesContainer.h"

#include "core/document/UiState.h"
#include "foundation/settings/Dictionary.h"
#include "patch/operators/OpenModule.h"
#include "ui/window/PaneLayout.h"

namespace ui
{
namespace
{
bool isPageId(int pageId)
{
    return pageId >= graphPage && pageId <= contextPage;
}
} // namespace

// Members are initialised in the order of the header: the group before the sizes read from it, the
// layouts before the bars that use them.
PagesContainer::PagesContainer(Dictionary& layout, UiState& uiState, OpenModule& openModule,
                               keyboard::Shortcuts& shortcuts, PageMakers pageMakers)
    : state(uiState), group(layout.getGroup("pages")),
      mainPane(std::make_unique<Page>(0, uiState, openModule, shortcuts)),
      splitPane(std::make_unique<Page>(1, uiState, openModule, shortcuts)),
      horizontalLayout(0, 1, readPaneSize(group, "horzSplitHeight", 0, minimumSplit), 1, minimumSplit),
      verticalLayout(1, 1, readPaneSize(group, "vertSplitWidth", 0, minimumSplit), 1, minimumSplit),
      horizontalBar(std::make_unique<SplitterBar>(horizontalLayout)),
      verticalBar(std::make_unique<SplitterBar>(verticalLayout)), makers(std::move(pageMakers))
{
    setInterceptsMouseClicks(false, true);
    addAndMakeVisible(*mainPane);
    // Made without a pane, so the graph page has no parent yet and its handedOut still runs when
    // it is first shown.
    getOrCreatePage(graphPage);

    mainPane->getBar().addListener(this);
    splitPane->getBar().addListener(this);
    state.addListener(this);

    // This first layout runs at zero size. The flag is raised after it so that the first split
    // layout with a real size does the fitting.
    layOut();
    lastSplitMode = state.getSplitMode();
    fitSplit = true;

    horizontalBar->addListener(this);
    verticalBar->addListener(this);
}

PagesContainer::~PagesContainer()
{
    horizontalBar->removeListener(this);
    verticalBar->removeListener(this);
    group.setInt("horzSplitHeight", horizontalLayout.getPosition());
    group.setInt("vertSplitWidth", verticalLayout.getPosition());
    mainPane->getBar().removeListener(this);
    splitPane->getBar().removeListener(this);
    state.removeListener(this);

    for (int id : {contextPage, timelinePage, mixerPage, playPage, panelPage, graphPage})
        pages[id - 1].reset();

    verticalBar.reset();
    horizontalBar.reset();
    splitPane.reset();
    mainPane.reset();
}

juce::Component* PagesContainer::findPage(int pageId) const
{
    return isPageId(pageId) ? pages[pageId - 1].get() : nullptr;
}

juce::Component* PagesContainer::getOrCreatePage(int pageId)
{
    if (!isPageId(pageId))
        return nullptr;

    auto& page = pages[pageId - 1];

    if (page == nullptr)
    {
        auto maker = makers.find(pageId);

        if (maker != makers.end() && maker->second.make)
            page = maker->second.make();

        if (page == nullptr)
        {
            // Not built in this window yet: the pane shows its background.
            page = std::make_unique<juce::Component>();
            page->setName("page " + juce::String(pageId));
        }
    }

    return page.get();
}

// A missing parent means the page is not in a pane yet; one that moves straight from one pane to
// the other still has a parent and gets no handedOut call.
juce::Component* PagesContainer::handOut(int pageId)
{
    auto* page = getOrCreatePage(pageId);

    if (page != nullptr && page->getParentComponent() == nullptr)
    {
        auto maker = makers.find(pageId);

        if (maker != makers.end() && maker->second.handedOut)
            maker->second.handedOut(*page);
    }

    return page;
}

void PagesContainer::showPageIn(Page& pane, int pageId)
{
    auto* page = handOut(pageId);

    if (page == nullptr || pane.getContent() == page)
        return;

    pane.setContent(page);
}

void PagesContainer::pageChosen(int pageId)
{
    auto* page = handOut(pageId);
    auto maker = makers.find(pageId);

    if (page != nullptr && maker != makers.end() && maker->second.chosen)
        maker->second.chosen(*page);
}

// Both maxima follow the container's size: a height of 500 allows a horizontal split position up
// to 440. A bar drag comes through here as well.
void PagesContainer::resized()
{
    horizontalLayout.setMaximum(getHeight() - minimumSplit);
    verticalLayout.setMaximum(getWidth() - minimumSplit);
    layOut();
}

void PagesContainer::broadcasterChanged(Broadcaster& source)
{
    if (&source != &state)
        return;

    if (state.getSplitMode() != lastSplitMode)
    {
        lastSplitMode = state.getSplitMode();
        fitSplit = true;
    }

    layOut();
}

void PagesContainer::splitterDragged(SplitterBar*, int)
{
    resized();
}

// Two panes are laid out only if their page ids differ, since a component can have just one
// parent; equal ids fall back to the single pane.
void PagesContainer::layOut()
{
    const int mode = state.getSplitMode();
    const int mainId = state.getPage(0);
    const int splitId = state.getPage(1);

    if (mode != oneWindow && mainId != splitId)
    {
        const bool horizontal = mode == splitHorizontally;
        auto& layout = horizontal ? horizontalLayout : verticalLayout;
        auto& bar = horizontal ? *horizontalBar : *verticalBar;
        removeChildComponent(horizontal ? verticalBar.get() : horizontalBar.get());

        const int extent = horizontal ? getHeight() : getWidth();

        // A size kept from a larger window would leave the main pane nothing: the first layout of a newly
        // opened split shares the room instead. Waits for a real size so that the stored one survives.
        if (fitSplit && extent > 0)
        {
            // With 400 of room a stored 700 becomes 200, while 390 stays.
            if (layout.getPosition() >= extent)
                layout.setPosition(extent / 2);
            fitSplit = false;
        }

        layout.setBounds(getLocalBounds());
        layout.layOut(splitPane.get(), &bar, mainPane.get());
        // If the pages trade places, the main pane drops its old page and takes the new one out of
        // the split pane; the next line then puts the dropped page into the split pane.
        showPageIn(*mainPane, mainId);
        showPageIn(*splitPane, splitId);
        addAndMakeVisible(*splitPane);
        addAndMakeVisible(bar);
        // The panes must not cover the bar; false leaves the keyboard focus where it is.
        bar.toFront(false);
    }
    else
    {
        removeChildComponent(horizontalBar.get());
        removeChildComponent(verticalBar.get());
        removeChildComponent(splitPane.get());
        mainPane->setBounds(getLocalBounds());
        showPageIn(*mainPane, mainId);

        // With the focus on the page, the keys it does not use reach Page::keyPressed(). JUCE
        // expects a component to be showing before it takes the focus.
        if (auto* page = mainPane->getContent(); page != nullptr && page->isShowing())
            page->grabKeyboardFocus();
    }
}

} // namespace ui
