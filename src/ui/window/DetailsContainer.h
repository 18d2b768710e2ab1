#pragma once

#include "ui/window/ParametersContainer.h"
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
    The console along the bottom of the window's content, shown while the
    UiState says so, with the parameters container above it. The console's
    height lives in the layout's group "console"; dragging the divider below 30
    pixels hides the console. Message thread.
*/
class DetailsContainer : public juce::Component, public Broadcaster::Listener, public SplitterBar::Listener
{
public:
    static constexpr int defaultHeight = 160;
    static constexpr int minimumHeight = 100;
    static constexpr int hideBelow = 30;
    /** The pages keep at least this much above the console. */
    static constexpr int pagesRoom = 130;

    DetailsContainer(Dictionary& layout, UiState& state, std::unique_ptr<juce::Component> console,
                     std::unique_ptr<ParametersContainer> parameters);
    ~DetailsContainer() override;

    juce::Component& getConsole() noexcept { return *console; }
    ParametersContainer& getParameters() noexcept { return *parameters; }
    SplitterBar& getBar() noexcept { return *bar; }
    const SplitterLayout& getLayout() const noexcept { return layout; }

    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;
    void broadcasterChanged(Broadcaster&) override;
    void splitterDragStarted(SplitterBar*) override {}
    void splitterDragged(SplitterBar*, int requestedHeight) override;
    void splitterDragEnded(SplitterBar*) override {}

private:
    void showOrHideConsole();
    void layOut();

    Dictionary& group;
    UiState& state;
    SplitterLayout layout;
    std::unique_ptr<juce::Component> console;
    std::unique_ptr<ParametersContainer> parameters;
    std::unique_ptr<SplitterBar> bar;

    JUCE_DECLARE_NON_COPYABLE(DetailsContainer)
};

} // namespace ui
