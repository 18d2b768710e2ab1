#pragma once

#include "widgets/perframe/PerFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ui
{

/**
    The editor window's body below the header bar: the status bar along the
    bottom and the sidebar container above it, a one-pixel line between them.
    Created empty; the window hands it its two children. Opaque. Message
    thread.
*/
class UiBody : public juce::Component
{
public:
    static constexpr int statusBarHeight = 22;

    UiBody();
    ~UiBody() override;

    void setContent(std::unique_ptr<juce::Component> sidebarContainer,
                    std::unique_ptr<juce::Component> statusBar);

    juce::Component* getSidebarContainer() const noexcept { return sidebarContainer.get(); }
    juce::Component* getStatusBar() const noexcept { return statusBar.get(); }

    void resized() override;
    void paint(juce::Graphics&) override;

private:
    std::unique_ptr<juce::Component> sidebarContainer, statusBar;

    JUCE_DECLARE_NON_COPYABLE(UiBody)
};

/**
    The lamp over the mappings button: lit for each frame in which an event
    from a mapped controller source arrived since the frame before. The mapping
    engine raises a flag on the audio thread; takeActivity reads and clears it
    in one step (ControllerMappings::takeActivity), so neither side blocks.
    Ignores the mouse. Message thread.
*/
class IndicatorComp : public juce::Component, public PerFrame::Listener
{
public:
    static constexpr juce::uint32 litColour = 0xff4caf50;
    static constexpr juce::uint32 darkColour = 0xff101010;

    /** Clears the flag (events before the lamp existed do not light it) and starts following the tick. */
    IndicatorComp(PerFrame& frameTick, std::function<bool()> takeActivity);
    ~IndicatorComp() override;

    bool isLit() const noexcept { return lit; }

    void onFrame() override;
    void paint(juce::Graphics&) override;

private:
    PerFrame& frameTick;
    std::function<bool()> takeActivity;
    bool lit = false;

    JUCE_DECLARE_NON_COPYABLE(IndicatorComp)
};

} // namespace ui
