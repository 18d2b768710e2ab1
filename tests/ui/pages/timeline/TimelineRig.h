/*
 * Provides the shared test rig for the timeline page, with helpers that add lanes and clips, find
 * their components and send mouse events. TimelineRig opens an editor, fetches its timeline page
 * and points the body at a FakeTransport that tests fill in. Lanes are added through the page's
 * own operations, while clips go straight into a sequencer's arrangement. A gesture is built from
 * press, drag and release in that order, with points in body coordinates such as pointIn returns.
 */
#pragma once

#include "arrangement/ArrLanes.h"
#include "arrangement/ArrLanesSelection.h"
#include "arrangement/AutomationCurves.h"
#include "arrangement/Lanes.h"
#include "core/transport/TransportInfoSource.h"
#include "foundation/undo/UndoHistory.h"
#include "patch/Patch.h"
#include "patch/clips/Arrangement.h"
#include "patterns/Patterns.h"
#include "sequencers/StepSequencerOperator.h"
#include "ui/pages/timeline/ArrangeFrame.h"
#include "ui/pages/timeline/ArrangeFrameOperations.h"
#include "ui/pages/timeline/AutomationCurveLaneComp.h"
#include "ui/pages/timeline/Body.h"
#include "ui/pages/timeline/ClipArea.h"
#include "ui/pages/timeline/StepSeqLaneComp.h"
#include "ui/window/EditorRig.h"
#include "ui/window/UIEditor.h"

#include <gtest/gtest.h>

namespace timelinerig
{
// Returns whatever the test last stored in info, so a change shows up the next time the body asks.
class FakeTransport : public transport::TransportInfoSource
{
public:
    Info info;
    Info getTransportInfo() const override { return info; }
};

// Both positions are relative to c, which is also the event's original component. The press point
// is passed separately so that handlers can work out the drag distance from it.
inline juce::MouseEvent mouseAt(juce::Component& c, juce::Point<int> at, juce::Point<int> pressedAt,
                                juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &c, &c, now, pressedAt.toFloat(), now, clicks, false);
}

/**
    The timeline page of a real editor window over a real processor core, laid
    out at 1000 by 600, with the body reading a transport the test sets.
*/
class TimelineRig
{
public:
    explicit TimelineRig(juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_VST)
        : rig(type)
    {
        frame = dynamic_cast<ArrangeFrame*>(rig.editor().getPages().getOrCreatePage(4));
        // This throws because the fatal ASSERT macros of GoogleTest cannot be used in a
        // constructor or in a function that returns a value.
        if (frame == nullptr)
            throw std::runtime_error("page 4 is not the timeline");
        frame->setBounds(0, 0, 1000, 600);
        body().setTransportSource(transport);
    }

    UIEditor& editor() { return rig.editor(); }
    ArrangeFrame& page() { return *frame; }
    Body& body() { return frame->getBody(); }
    ArrangeFrame::Operations& operations() { return frame->getOperations(); }
    arrange::ArrLanes& lanes() { return body().getLanes(); }
    arrange::ArrLanesSelection& laneSelection() { return body().getLaneSelection(); }
    UndoHistory& history() { return rig.getCore().getUndoHistory(); }
    editorrig::EditorRig& editorRig() { return rig; }

    /** A mono sequencer with its lane at the end, made through the page's command. */
    StepSequencerOperator& addSequencer()
    {
        const int before = lanes().size();
        operations().addSequencerLane(1);
        EXPECT_EQ(lanes().size(), before + 1);
        auto* lane = lanes().getLane(lanes().size() - 1);
        auto* op = dynamic_cast<StepSequencerOperator*>(editor().getPatch().findOperator(lane->getId()));
        if (op == nullptr)
            throw std::runtime_error("no sequencer");
        // addClip uses pattern 0 by default, so the sequencer must have one.
        if (!op->getPatterns()->contains(0))
            op->getPatterns()->addPattern(0);
        return *op;
    }

    arrange::Curve& addCurve()
    {
        operations().addAutomationLane();
        // The new lane is the last one, and its id is also the key of its curve.
        auto* lane = lanes().getLane(lanes().size() - 1);
        return *editor().getAutomationCurves().find(lane->getId());
    }

    void addClip(StepSequencerOperator& op, std::int64_t start, std::int64_t length, int pattern = 0)
    {
        auto& arrangement = op.getPatterns()->getArrangement();
        arrangement.addClip(arrange::ClipData{pattern, start, length});
        // The clip was added directly to the data, so listeners are told here; the lane components
        // can then catch up.
        arrangement.Broadcaster::broadcast();
    }

    // The lane is looked up by the operator's id on every call, so its index may change between
    // calls.
    StepSeqLaneComp& sequencerLane(StepSequencerOperator& op)
    {
        return *body().getLaneComponent(lanes().findSequencerLane(op.getId()))->asStepSeqLaneComp();
    }

    AutomationCurveLaneComp& curveLane(arrange::Curve& curve)
    {
        return *body().getLaneComponent(lanes().findLane(1, curve.getId()))->asCurveLaneComp();
    }

    /** The body point at a tick, in the middle of a lane component. */
    juce::Point<int> pointIn(LaneComp& lane, std::int64_t tick)
    {
        // tickToX gives 0 for ticks left of the view, so such points land on the clip area's left
        // edge.
        return {body().getClipArea().getX() + body().tickToX(tick),
                body().getClipArea().getY() + lane.getY() + lane.getHeight() / 2};
    }

    void press(juce::Point<int> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // A move without buttons comes first, as with a real pointer, so the body has seen the
        // position before the button goes down.
        body().mouseMove(mouseAt(body(), at, at, mods.withoutMouseButtons()));
        body().mouseDown(mouseAt(body(), at, at, mods));
    }

    void drag(juce::Point<int> from, juce::Point<int> to,
              juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        body().mouseDrag(mouseAt(body(), to, from, mods));
    }

    // The current point comes first and the press point second, the reverse of drag().
    void release(juce::Point<int> at, juce::Point<int> from,
                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        body().mouseUp(mouseAt(body(), at, from, mods));
    }

    void click(juce::Point<int> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        press(at, mods);
        release(at, at, mods);
    }

    // Declared before rig, so it is destroyed after the editor whose body reads from it.
    FakeTransport transport;

private:
    editorrig::EditorRig rig;
    ArrangeFrame* frame = nullptr;
};

/** The key press of a command's first default key. */
inline juce::KeyPress keyOf(UIEditor& editor, const juce::String& command)
{
    // Tests name the command rather than a key, so they keep working when its default key changes.
    return editor.getShortcuts().getKeyPress(command, 0);
}
} // namespace timelinerig
