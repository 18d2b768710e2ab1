/*
 * Builds a CollapsiblePane from the stored panel width and the UiState's visibility flag.
 */
#include "ui/window/ParametersContainer.h"

#include "core/document/UiState.h"
#include "foundation/settings/Dictionary.h"
#include "ui/window/PaneLayout.h"

namespace ui
{

// A missing or non-numeric width starts the panel at 240, and a stored 50 is raised to 90. The
// lambdas hold the state by reference, so it must outlive the pane.
ParametersContainer::ParametersContainer(Dictionary& dictionary, UiState& state,
                                         std::unique_ptr<juce::Component> parametersPanel,
                                         std::unique_ptr<juce::Component> pages)
    : CollapsiblePane(
          SplitterLayout(1, 1,
                         readPaneSize(dictionary.getGroup("parameters"), "width", defaultWidth, minimumWidth),
                         0, minimumWidth),
          {hideBelow, pagesRoom},
          {state, [&state] { return state.isParametersVisible(); },
           [&state](bool visible) { state.setParametersVisible(visible); }},
          dictionary.getGroup("parameters"), "width", std::move(parametersPanel), std::move(pages))
{
}

} // namespace ui
