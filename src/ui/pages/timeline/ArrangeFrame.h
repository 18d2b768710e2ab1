#pragma once

#include "ui/pages/timeline/TimelineContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ArrPropertiesSource;
class Body;

/**
    The timeline page (page 4 of the editor window): the toolbar across the
    top, and below it the lane headers at the left and the lane area (Body)
    beside them. The page's properties source ("timeline") shows the sheet of
    the one selected lane's curve or sequencer; a press anywhere on the page,
    and every showing of the page, points the sidebar at it. Keys that the
    page's focused children leave go through the page's command table.

    Made by the editor window the first time page 4 is shown and kept for the
    window's life, over the context it is handed (whose lanes view and lane
    selection belong to the processor core and outlive it). Message thread.
*/
class ArrangeFrame : public juce::Component
{
public:
    class Operations;

    static constexpr int toolbarHeight = 30;
    static constexpr int headerWidth = 164;

    explicit ArrangeFrame(TimelineContext context);
    ~ArrangeFrame() override;

    /** Points the sidebar at the page's source; the window calls it whenever it shows the page. */
    void pageShown();

    ArrPropertiesSource& getPropertiesSource() noexcept { return *source; }
    Operations& getOperations() noexcept { return *operations; }
    Body& getBody() noexcept;
    juce::Component& getToolbar() noexcept;
    juce::Component& getHeader() noexcept;
    juce::Component& getContent() noexcept;

    void mouseDown(const juce::MouseEvent&) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

private:
    class Inner;
    class Content;

    const TimelineContext context;
    std::unique_ptr<ArrPropertiesSource> source;
    std::unique_ptr<Operations> operations;
    std::unique_ptr<Inner> inner;

    JUCE_DECLARE_NON_COPYABLE(ArrangeFrame)
};
