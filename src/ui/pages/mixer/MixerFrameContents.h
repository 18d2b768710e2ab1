#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/pages/mixer/MixerFrame.h"
#include "widgets/layout/SplitterBar.h"
#include "widgets/layout/SplitterLayout.h"

#include <memory>

class BodyComp;

/**
    The page below the toolbar: the plug-in browser pane on the left, a
    1-pixel splitter gap and the body of lanes. The browser is shown only when
    wanted and the contents are wider than 240 pixels; its width (at least
    240, at most width - 110) and visibility live in the "browser" settings.
    Dragging the splitter below 60 pixels hides the pane, back to 60 or more
    shows it again. Message thread.
*/
class MixerFrame::Contents : public juce::Component,
                             private Broadcaster::Listener,
                             private SplitterBar::Listener
{
public:
    static constexpr int minimumBrowserWidth = 240;
    static constexpr int bodyReserve = 110;
    static constexpr int hideBelow = 60;

    /** Reads "width" (default 240, raised to 240); takes the body and the browser pane. */
    Contents(Dictionary& browserSettings, Configuration& configuration, std::unique_ptr<BodyComp> body,
             std::unique_ptr<juce::Component> browser);
    /** Writes the splitter's wanted position back as "width". */
    ~Contents() override;

    void resized() override;

    BodyComp& getBody() noexcept { return *body; }
    juce::Component& getBrowser() noexcept { return *browser; }
    SplitterBar& getSplitter() noexcept { return *splitter; }
    const SplitterLayout& getLayout() const noexcept { return layout; }

private:
    void broadcasterChanged(Broadcaster&) override { resized(); }
    void splitterDragStarted(SplitterBar*) override {}
    void splitterDragged(SplitterBar*, int requestedPosition) override;
    void splitterDragEnded(SplitterBar*) override {}

    Dictionary& browserSettings;
    Configuration& configuration;
    SplitterLayout layout;
    std::unique_ptr<BodyComp> body;
    std::unique_ptr<juce::Component> browser;
    std::unique_ptr<SplitterBar> splitter;

    JUCE_DECLARE_NON_COPYABLE(Contents)
};
