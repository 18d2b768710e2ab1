/*
 * Builds a collapsible pane from the console and the parameters container, with its height kept in
 * the dictionary and its visibility in the UiState.
 */
#include "ui/window/DetailsContainer.h"

#include "core/document/UiState.h"
#include "foundation/settings/Dictionary.h"
#include "ui/window/PaneLayout.h"

namespace ui
{

// The parameters go in as the main component, which getParameters relies on for its cast. The
// lambdas hold state by reference, so it must outlive the container.
DetailsContainer::DetailsContainer(Dictionary& dictionary, UiState& state,
                                   std::unique_ptr<juce::Component> console,
                                   std::unique_ptr<ParametersContainer> parameters)
    : CollapsiblePane(
          SplitterLayout(0, 1,
                         readPaneSize(dictionary.getGroup("console"), "height", defaultHeight, minimumHeight),
                         1, minimumHeight),
          {hideBelow, pagesRoom},
          {state, [&state] { return state.isConsoleVisible(); },
           [&state](bool visible) { state.setConsoleVisible(visible); }},
          dictionary.getGroup("console"), "height", std::move(console), std::move(parameters))
{
}

} // namespace ui
