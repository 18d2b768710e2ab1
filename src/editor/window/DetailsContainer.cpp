/*
 * Two nested split views: ParametersContainer sets a parameters panel beside the pages, and
 * DetailsContainer sets a console beside that whole container. Whether a pane shows is held in
 * UiState; drags and Escape write it there, and the state's broadcast adds or removes the pane and
 * lays out again. The pane's size lives in the splitter layout, is read from the settings on
 * construction and written back on destruction.
 */
#include "editor/window/DetailsContainer.h"

#include "editor/UiState.h"
#include "editor/window/PagesContainer.h"
#include "foundation/settings/Dictionary.h"
#include "foundation/settings/Shortcuts.h"

namespace ui
{
namespace
{
// Pane and splitter bar come and go as a pair. The bar is added last and so lies in front of the
// pane. Removing a child does not delete it; the container still owns both and can add them again.
void showChildren(juce::Component& parent, bool show, juce::Component& bar, juce::Component& pane)
{
    if (show)
    {
        parent.addAndMakeVisible(pane);
        parent.addAndMakeVisible(bar);
    }
    else
    {
        parent.removeChildComponent(&bar);
        parent.removeChildComponent(&pane);
    }
}
} // namespace

//==============================================================================
ParametersContainer::ParametersContainer(Dictionary& dictionary, UiState& uiState,
                                         std::unique_ptr<juce::Component> parametersPanel,
                                         std::unique_ptr<juce::Component> pagesComponent)
    : group(dictionary.getGroup("parameters")), state(uiState),
      layout(1, 1, readPaneSize(group, "width", defaultWidth, minimumWidth), 0, minimumWidth),
      panel(std::move(parametersPanel)), pages(std::move(pagesComponent)),
      bar(std::make_unique<SplitterBar>(layout))
{
    jassert(panel != nullptr && pages != nullptr);
    // The pages stay a child for the container's whole life; only the panel and its bar are added
    // and removed.
    addAndMakeVisible(*pages);
    state.addListener(this);
    bar->addListener(this);
    showOrHidePanel();
}

ParametersContainer::~ParametersContainer()
{
    bar->removeListener(this);
    // The width is taken from the layout, not from the panel's bounds, so it can be stored while
    // the panel is hidden.
    group.setInt("width", layout.getPosition());
    state.removeListener(this);
    // The children are destroyed while the container is still whole, because a JUCE component
    // detaches itself from its parent as it is deleted. The bar was built on the layout, so it
    // must go before the layout does.
    bar.reset();
    pages.reset();
    panel.reset();
}

void ParametersContainer::showOrHidePanel()
{
    showChildren(*this, state.isParametersVisible(), *bar, *panel);
}

void ParametersContainer::layOut()
{
    if (state.isParametersVisible())
    {
        layout.setBounds(getLocalBounds());
        layout.layOut(panel.get(), bar.get(), pages.get());
    }
    else
    {
        pages->setBounds(getLocalBounds());
    }
}

void ParametersContainer::resized()
{
    // Keeps the pages in sight whatever width was stored or dragged; only a real size sets the limit, so
    // the stored width survives the container's first, empty bounds.
    layout.setBounds(getLocalBounds());
    if (getWidth() > 0)
        layout.setMaximum(getWidth() - pagesRoom);
    layOut();
}

void ParametersContainer::broadcasterChanged(Broadcaster& source)
{
    if (&source != &state)
        return;

    // Children first, then bounds: a panel that has just appeared needs its place, and pages that
    // have lost their neighbour must fill the area.
    showOrHidePanel();
    layOut();
}

void ParametersContainer::splitterDragged(SplitterBar*, int requestedWidth)
{
    // The requested width decides, so one drag can hide the panel and, on the way back past
    // hideBelow, show it again. The layout call that follows is needed for drags that leave the
    // visibility as it was and only move the bar.
    state.setParametersVisible(requestedWidth >= hideBelow);
    layOut();
}

bool ParametersContainer::keyPressed(const juce::KeyPress& key)
{
    // Returning false lets JUCE offer the key to the parent. With both panes open, an Escape
    // arriving here closes the parameters; a later one passes through and closes the console in
    // DetailsContainer.
    if (!keyboard::isEscapeKey(key) || !state.isParametersVisible())
        return false;

    state.setParametersVisible(false);
    return true;
}

//==============================================================================
DetailsContainer::DetailsContainer(Dictionary& dictionary, UiState& uiState,
                                   std::unique_ptr<juce::Component> consoleComponent,
                                   std::unique_ptr<ParametersContainer> parametersContainer)
    : group(dictionary.getGroup("console")), state(uiState),
      layout(0, 1, readPaneSize(group, "height", defaultHeight, minimumHeight), 1, minimumHeight),
      console(std::move(consoleComponent)), parameters(std::move(parametersContainer)),
      bar(std::make_unique<SplitterBar>(layout))
{
    jassert(console != nullptr && parameters != nullptr);
    addAndMakeVisible(*parameters);
    state.addListener(this);
    bar->addListener(this);
    showOrHideConsole();
}

DetailsContainer::~DetailsContainer()
{
    bar->removeListener(this);
    // As with the panel's width, the layout keeps the height even when the console is not shown.
    group.setInt("height", layout.getPosition());
    state.removeListener(this);
    bar.reset();
    parameters.reset();
    console.reset();
}

void DetailsContainer::showOrHideConsole()
{
    showChildren(*this, state.isConsoleVisible(), *bar, *console);
}

void DetailsContainer::layOut()
{
    if (state.isConsoleVisible())
    {
        layout.setBounds(getLocalBounds());
        // The console is the sized pane here, and the parameters container takes the place the
        // pages have in the inner split.
        layout.layOut(console.get(), bar.get(), parameters.get());
    }
    else
    {
        parameters->setBounds(getLocalBounds());
    }
}

void DetailsContainer::resized()
{
    // The limit is applied after the bounds so that the very first layout already keeps a stored height
    // that is too large for the window from covering the pages.
    layout.setBounds(getLocalBounds());
    if (getHeight() > 0)
        layout.setMaximum(getHeight() - pagesRoom);
    layOut();
}

void DetailsContainer::broadcasterChanged(Broadcaster& source)
{
    if (&source != &state)
        return;

    showOrHideConsole();
    layOut();
}

void DetailsContainer::splitterDragged(SplitterBar*, int requestedHeight)
{
    // Works as in the inner split: below hideBelow the console goes, at or above it the console is
    // shown.
    state.setConsoleVisible(requestedHeight >= hideBelow);
    layOut();
}

bool DetailsContainer::keyPressed(const juce::KeyPress& key)
{
    if (!keyboard::isEscapeKey(key) || !state.isConsoleVisible())
        return false;

    state.setConsoleVisible(false);
    return true;
}

} // namespace ui
