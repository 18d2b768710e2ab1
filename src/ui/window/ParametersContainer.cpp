#include "ui/window/ParametersContainer.h"

#include "core/document/UiState.h"
#include "ui/window/PaneLayout.h"
#include "foundation/settings/Dictionary.h"
#include "foundation/settings/Shortcuts.h"

namespace ui
{

ParametersContainer::ParametersContainer(Dictionary& dictionary, UiState& uiState,
                                         std::unique_ptr<juce::Component> parametersPanel,
                                         std::unique_ptr<juce::Component> pagesComponent)
    : group(dictionary.getGroup("parameters")), state(uiState),
      layout(1, 1, readPaneSize(group, "width", defaultWidth, minimumWidth), 0, minimumWidth),
      panel(std::move(parametersPanel)), pages(std::move(pagesComponent)),
      bar(std::make_unique<SplitterBar>(layout))
{
    jassert(panel != nullptr && pages != nullptr);
    addAndMakeVisible(*pages);
    state.addListener(this);
    bar->addListener(this);
    showOrHidePanel();
}

ParametersContainer::~ParametersContainer()
{
    bar->removeListener(this);
    group.setInt("width", layout.getPosition());
    state.removeListener(this);
    bar.reset();
    pages.reset();
    panel.reset();
}

void ParametersContainer::showOrHidePanel()
{
    showPane(*this, state.isParametersVisible(), *bar, *panel);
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

    showOrHidePanel();
    layOut();
}

void ParametersContainer::splitterDragged(SplitterBar*, int requestedWidth)
{
    state.setParametersVisible(requestedWidth >= hideBelow);
    layOut();
}

bool ParametersContainer::keyPressed(const juce::KeyPress& key)
{
    if (!keyboard::isEscapeKey(key) || !state.isParametersVisible())
        return false;

    state.setParametersVisible(false);
    return true;
}

} // namespace ui
