#pragma once

#include "ui/window/ParametersContainer.h"
#include "widgets/layout/CollapsiblePane.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Dictionary;

namespace ui
{
class UiState;

/**
    The console along the bottom of the window's content, shown while the
    UiState says so, with the parameters container above it. The console's
    height lives in the layout's group "console"; dragging the divider below 30
    pixels hides the console. Message thread.
*/
class DetailsContainer : public CollapsiblePane
{
public:
    static constexpr int defaultHeight = 160;
    static constexpr int minimumHeight = 100;
    static constexpr int hideBelow = 30;
    /** The pages keep at least this much above the console. */
    static constexpr int pagesRoom = 130;

    DetailsContainer(Dictionary& layout, UiState& state, std::unique_ptr<juce::Component> console,
                     std::unique_ptr<ParametersContainer> parameters);

    juce::Component& getConsole() noexcept { return getPane(); }
    ParametersContainer& getParameters() noexcept { return static_cast<ParametersContainer&>(getMain()); }

private:
    JUCE_DECLARE_NON_COPYABLE(DetailsContainer)
};

} // namespace ui
