#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/pages/timeline/ArrangeFrameOperations.h"
#include "ui/pages/timeline/Body.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The column left of the lane area. Its upper part lines up with the ruler
    rows and holds the time-signature and tempo panels, whose buttons open the
    metre dialogs at the caret's bar; below the ruler's height comes the list
    of lane headers, each level with its lane in the body and scrolled with
    it. The list selects, resizes, reorders, deletes and adds lanes.

    Made by the timeline page with the body, its layout switches and the
    page's operations, all of which outlive it. Message thread.
*/
class Header : public juce::Component, private Broadcaster::Listener
{
public:
    class MeterPanels;
    class Content;
    class LaneHeader;
    class NameWatcher;
    class ColourWatcher;

    Header(Body& body, Body::Layout& layout, ArrangeFrame::Operations& operations);
    ~Header() override;

    MeterPanels& getMeterPanels() const noexcept { return *meterPanels; }
    Content& getContent() const noexcept { return *content; }

    /** The ruler's height for the program and the switches now: where the lane list starts, less 1. */
    int getRulerHeight() const noexcept;

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    void broadcasterChanged(Broadcaster&) override;

    Body::Layout& layout;
    std::unique_ptr<MeterPanels> meterPanels;
    std::unique_ptr<Content> content;

    JUCE_DECLARE_NON_COPYABLE(Header)
};

/** Tells when a lane's name may have changed; the name is read from getName. */
class Header::NameWatcher : public Broadcaster
{
public:
    virtual juce::String getName() const = 0;
};

/** Tells when a lane's colour may have changed; the colour is read from getColour. */
class Header::ColourWatcher : public Broadcaster
{
public:
    virtual juce::Colour getColour() const = 0;
};
