#pragma once

#include "arrangement/Lane.h"
#include "foundation/notification/Disposer.h"
#include "ui/pages/timeline/Header.h"
#include "widgets/buttons/MouseSourceFilter.h"
#include "widgets/buttons/PushButton.h"

#include <map>
#include <memory>

class Operator;
class Patch;

namespace arrange
{
class ArrLanes;
class ArrLanesSelection;
class AutomationCurves;
class Curve;
class Lanes;
} // namespace arrange

namespace keyboard
{
class Shortcuts;
}

namespace mivo
{
class SvgPushButton;
}

/**
    The list of lane headers below the ruler's height, one per lane, placed
    and scrolled like the lanes in the body, with an add-lane button just
    below the last one.

    Presses go through four states. On a lane's lower edge (from 2 px above
    to 4 px below it) a drag resizes the selected lanes, or every lane with
    Shift, Ctrl or Alt, live and without an undo record (the document then
    counts as changed). On a header a press selects (Shift adds, Ctrl
    toggles), and a vertical drag of 5 px or more moves the selected lanes
    to the insert point shown, one undo step on every release. A release
    without a drag leaves only the pressed lane selected. "edit--delete"
    deletes the selected lanes and "edit--select-all" selects every lane.

    Made by the Header; the body, the operations and the models outlive it.
    Message thread.
*/
class Header::Content : public juce::Component,
                        private juce::ScrollBar::Listener,
                        private Disposer<arrange::Lane*>::Listener,
                        private Disposer<arrange::Curve*>::Listener,
                        private Broadcaster::Listener,
                        private mivo::PushButton::Listener,
                        public ArrangeFrame::Operations::Events
{
public:
    class State;
    class SelectionState;
    class DragSplitterState;
    class PreDragHeaderState;
    class DragHeaderState;

    /** What the add-lane menu's answer needs: the operations and the existing sequencers offered. */
    struct AddMenuCallbackData
    {
        ArrangeFrame::Operations* operations = nullptr;
        arrange::Lanes* lanes = nullptr; // to tell whether a module got its lane while the menu was open
        std::map<int, int> existingSequencers; // menu item id to operator id
    };

    enum AddMenuItem
    {
        addMonoItem = 1,
        addPolyItem,
        addGridItem,
        addAuxItem,
        addAutomationItem,
        firstExistingItem
    };

    Content(Body& body, ArrangeFrame::Operations& operations);
    ~Content() override;

    /** Makes the headers of lanes that have none, then places them. */
    void syncLaneHeaders();
    void layoutHeaders();

    /** The header of a lane, or null. */
    LaneHeader* getLaneHeader(const arrange::Lane* lane) const;
    mivo::SvgPushButton& getAddButton() const noexcept { return *addButton; }
    /** The insert point of a lane drag, shown only while one is under way. */
    juce::Component* getInsertPoint() const noexcept;

    /** The lane whose lower edge's zone holds the y, the first in lane order; null when none. */
    arrange::Lane* splitterAt(int y) const;
    /** The lane whose rows hold the y; null when none. */
    arrange::Lane* laneAt(int y) const;
    /** Where selected lanes dropped at the y would go: before the first lane whose middle is at or below it.
     */
    int insertIndexAt(int y) const;

    /** The add-lane menu, filling the data with the existing sequencers it offers. */
    juce::PopupMenu makeAddMenu(AddMenuCallbackData& data) const;
    /** Acts on the add-lane menu's answer (0: dismissed). */
    static void addMenuChosen(int result, const AddMenuCallbackData& data, Patch& patch);

    void revealLane(arrange::Lane* lane) override;

    void resized() override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    bool keyPressed(const juce::KeyPress&) override;

    // What the states and the lane headers work with.
    Body& getBody() const noexcept { return body; }
    ArrangeFrame::Operations& getOperations() const noexcept { return operations; }
    arrange::Lanes& getLaneSection() const noexcept { return laneSection; }
    arrange::ArrLanes& getLanes() const noexcept { return lanes; }
    arrange::ArrLanesSelection& getSelection() const noexcept { return selection; }
    juce::ScrollBar& getScrollBar() const noexcept { return scrollBar; }
    Patch& getPatch() const noexcept { return patch; }
    arrange::AutomationCurves& getCurves() const noexcept { return curves; }
    keyboard::Shortcuts& getShortcuts() const noexcept { return shortcuts; }
    /** The scroll bar's range start, truncated. */
    int scrollStart() const noexcept;
    void setState(State& state) noexcept { current = &state; }
    /** Hands a press on a header to the lane drag, starting it with the drag event. */
    void startLaneDrag(arrange::Lane& lane, const juce::MouseEvent& e);
    State& getSelectionState() const noexcept;
    State& getDragSplitterState() const noexcept;
    State& getPreDragHeaderState() const noexcept;
    State& getDragHeaderState() const noexcept;

private:
    void scrollBarMoved(juce::ScrollBar*, double) override { layoutHeaders(); }
    void disposing(arrange::Lane* lane) override;
    void disposing(arrange::Curve* curve) override;
    void broadcasterChanged(Broadcaster& source) override;
    /** A sequencer's header goes with its operator and comes back with it. */
    class ModelWatch;
    void pushButtonClicked(mivo::PushButton*) override;
    void dropHeaders(int type, int id);

    MouseSourceFilter filter;
    Body& body;
    ArrangeFrame::Operations& operations;
    arrange::Lanes& laneSection;
    arrange::ArrLanes& lanes;
    arrange::ArrLanesSelection& selection;
    juce::ScrollBar& scrollBar;
    std::map<const arrange::Lane*, std::unique_ptr<LaneHeader>> headers;
    std::unique_ptr<State> selectionState, dragSplitterState, preDragHeaderState, dragHeaderState;
    State* current = nullptr;
    Patch& patch;
    arrange::AutomationCurves& curves;
    std::unique_ptr<mivo::SvgPushButton> addButton;
    keyboard::Shortcuts& shortcuts;
    std::unique_ptr<ModelWatch> modelWatch;

    JUCE_DECLARE_NON_COPYABLE(Content)
};
