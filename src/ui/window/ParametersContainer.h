#pragma once

#include "widgets/layout/CollapsiblePane.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Dictionary;

namespace ui
{
class UiState;

/**
    The pages with the host parameters panel along their left, shown while the
    UiState says so. The panel's width lives in the layout's group
    "parameters"; dragging the divider below 35 pixels hides the panel.
    Message thread.
*/
class ParametersContainer : public CollapsiblePane
{
public:
    static constexpr int defaultWidth = 240;
    static constexpr int minimumWidth = 90;
    static constexpr int hideBelow = 35;
    /** The pages keep at least this much beside the panel. */
    static constexpr int pagesRoom = 60;

    /** Owns the panel and the pages; either may be a placeholder until its maker is plugged in. */
    ParametersContainer(Dictionary& layout, UiState& state, std::unique_ptr<juce::Component> parametersPanel,
                        std::unique_ptr<juce::Component> pages);

    juce::Component& getPanel() noexcept { return getPane(); }
    juce::Component& getPages() noexcept { return getMain(); }

private:
    JUCE_DECLARE_NON_COPYABLE(ParametersContainer)
};

} // namespace ui
