#include "ui/window/DetailsContainer.h"

#include "core/document/UiState.h"
#include "ui/window/PaneLayout.h"
#include "foundation/settings/Dictionary.h"
#include "foundation/settings/Shortcuts.h"

namespace ui
{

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
    group.setInt("height", layout.getPosition());
    state.removeListener(this);
    bar.reset();
    parameters.reset();
    console.reset();
}

void DetailsContainer::showOrHideConsole()
{
    showPane(*this, state.isConsoleVisible(), *bar, *console);
}

void DetailsContainer::layOut()
{
    if (state.isConsoleVisible())
    {
        layout.setBounds(getLocalBounds());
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
