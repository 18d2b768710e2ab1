#pragma once

#include "ui/pages/timeline/ArrangeFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

class ActionHandler;
class Operator;

namespace arrange
{
class Lane;
}

namespace ui
{
class UiState;
}

/**
    The timeline page's commands and lane operations: the key table of the
    page, adding sequencer and automation lanes, switching lanes on and off,
    deleting lanes with their curves and what refers to them, follow, and the
    cursor keys over lanes and the caret. Every document change is one
    undoable compound performed through the action handler, so one undo takes
    the whole edit back.

    Owned by the page; the body is set once the page's content exists.
    Listeners must unregister before it goes. Message thread.
*/
class ArrangeFrame::Operations
{
public:
    /** Told when a lane should be brought into view. */
    class Events
    {
    public:
        virtual ~Events() = default;
        virtual void revealLane(arrange::Lane* lane) = 0;
    };

    /** The context must outlive the operations. */
    explicit Operations(const TimelineContext& context);
    ~Operations();

    void setBody(Body* lanesArea) noexcept { body = lanesArea; }

    /** The page's key table, in order; true when the key was one of its commands and was taken. */
    bool keyPressed(const juce::KeyPress& key);

    /** A new step sequencer module (type 1 mono, 2 aux, 3 poly, 4 grid) following the timeline, with its
        lane, selected. */
    void addSequencerLane(int operatorType);
    /** A lane for a sequencer already in the patch, which from then on follows the timeline. */
    void addLaneForSequencer(Operator& sequencer);
    /** A new automation curve with its lane, selected. */
    void addAutomationLane();
    /** Every selected lane on when any is off, else every one off. */
    void togglePower();
    /** The lanes, with their curves, the mappings of those curves and the automation operators' references to
        them, in one undo step. */
    void deleteLanes(const std::vector<arrange::Lane*>& lanesToDelete);
    void setFollow(bool follow);
    /** Shift with the cursor keys: the clips and curve elements between the anchor and the new caret join
        what was selected when the range began. */
    void extendRangeSelection(std::int64_t oldCaret, std::int64_t newCaret);

    /** The tempo dialog for a 0-based bar, its top-left corner at the point in the body's coordinates. */
    void showTempoDialog(int bar, juce::Point<int> point);
    /** The time-signature dialog, likewise. */
    void showTimeSignatureDialog(int bar, juce::Point<int> point);

    void addListener(Events* listener);
    void removeListener(Events* listener);

private:
    void navigateLanes(bool up, bool extend);
    void moveCaret(bool left, bool extend);
    void reveal(arrange::Lane* lane);

    const TimelineContext& context;
    ui::UiState& uiState;
    ActionHandler& actions;
    arrange::ArrLanes& lanes;
    arrange::ArrLanesSelection& laneSelection;
    Body* body = nullptr;
    std::vector<Events*> listeners;
    int notifying = 0;
    bool compact = false;

    JUCE_DECLARE_NON_COPYABLE(Operations)
};
