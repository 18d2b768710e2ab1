#pragma once

#include "foundation/notification/Broadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AutomationCurveLaneComp;
class Body;
class StepSeqLaneComp;
class VisibleTime;

namespace arrange
{
class EnablementProxy;
class Lane;
} // namespace arrange

/**
    One lane of the timeline body: the lane background with its bar lines and,
    in the subclasses, the clips of a sequencer or the curve of an automation
    lane. Lane components take no mouse input: the body's tools ask them what
    lies under the pointer. Made, placed and deleted by the body; the lane,
    the body and its visible time outlive it. Message thread.
*/
class LaneComp : public juce::Component, public Broadcaster::Listener
{
public:
    LaneComp(arrange::Lane& lane, Body& body, VisibleTime& visibleTime);
    ~LaneComp() override;

    arrange::Lane& getLane() const noexcept { return lane; }
    Body& getBody() const noexcept { return body; }
    /** Null for a lane of a type that has no switch. */
    arrange::EnablementProxy* getEnablement() const noexcept { return enablement.get(); }
    /** What the switch says; true without one. */
    bool isLaneEnabled() const;

    /** Repaints when the visible time or the switch changed. */
    void broadcasterChanged(Broadcaster& source) override;
    virtual StepSeqLaneComp* asStepSeqLaneComp() { return nullptr; }
    virtual const StepSeqLaneComp* asStepSeqLaneComp() const { return nullptr; }
    virtual AutomationCurveLaneComp* asCurveLaneComp() { return nullptr; }
    virtual const AutomationCurveLaneComp* asCurveLaneComp() const { return nullptr; }
    /** The lane's context menu, for what the hover tool recorded in the body at the press. */
    virtual void showMenu() {}
    virtual void paintContents(juce::Graphics&) {}

    void paint(juce::Graphics& g) override;

protected:
    VisibleTime& visibleTime;
    juce::Font font;

private:
    arrange::Lane& lane;
    Body& body;
    std::unique_ptr<arrange::EnablementProxy> enablement;

    JUCE_DECLARE_NON_COPYABLE(LaneComp)
};
