#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/layout/SplitterBar.h"
#include "widgets/layout/SplitterLayout.h"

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
class ParametersContainer : public juce::Component, public Broadcaster::Listener, public SplitterBar::Listener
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
    ~ParametersContainer() override;

    juce::Component& getPanel() noexcept { return *panel; }
    juce::Component& getPages() noexcept { return *pages; }
    SplitterBar& getBar() noexcept { return *bar; }
    const SplitterLayout& getLayout() const noexcept { return layout; }

    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;
    void broadcasterChanged(Broadcaster&) override;
    void splitterDragStarted(SplitterBar*) override {}
    void splitterDragged(SplitterBar*, int requestedWidth) override;
    void splitterDragEnded(SplitterBar*) override {}

private:
    void showOrHidePanel();
    void layOut();

    Dictionary& group;
    UiState& state;
    SplitterLayout layout;
    std::unique_ptr<juce::Component> panel, pages;
    std::unique_ptr<SplitterBar> bar;

    JUCE_DECLARE_NON_COPYABLE(ParametersContainer)
};

} // namespace ui
