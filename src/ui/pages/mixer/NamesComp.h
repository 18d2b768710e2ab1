#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"
#include "ui/pages/mixer/MixerFrame.h"
#include "ui/pages/mixer/PerTrackRow.h"
#include "widgets/buttons/PushButton.h"

#include <memory>

class LanesLayout;
class MouseSourceFilter;
class NameComp;
class TrackDragOverlay;
namespace mivo
{
class SvgPushButton;
}

/**
    The top row of the mixer body: a name cell per track, then the button that
    adds a track. Selects tracks (Shift adds, Ctrl toggles on release),
    reorders them by dragging (one undo step), resizes them by dragging within
    3 px of a column's right edge (all selected tracks by the same amount,
    24 to 360 px, no undo step, the document marked modified) and opens the
    track and empty-area menus. Only the pointer the body's filter tracks
    drives it. Message thread.
*/
class NamesComp : public juce::Component,
                  private Broadcaster::Listener,
                  private Disposer<mixer::Track*>::Listener,
                  private mivo::PushButton::Listener
{
public:
    static constexpr int edgeReach = 3;
    static constexpr int minimumWidth = 24;
    static constexpr int maximumWidth = 360;

    /** The mouse states; each operation does nothing by default. */
    class State
    {
    public:
        explicit State(NamesComp& names) : names(names) {}
        virtual ~State() = default;
        virtual void mouseMove(const juce::MouseEvent&) {}
        virtual void mouseDown(const juce::MouseEvent&) {}
        virtual void mouseDrag(const juce::MouseEvent&) {}
        virtual void mouseUp(const juce::MouseEvent&) {}

    protected:
        NamesComp& names;
    };
    class HoverState;
    class PreDragState;
    class DragState;
    class ResizeState;

    NamesComp(const MixerFrame::Services& services, MouseSourceFilter& mouseSource, LanesLayout& layout,
              TrackDragOverlay& overlay, MixerFrame::Controller& controller, MixerFrame::Cursor& cursor);
    ~NamesComp() override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void resized() override { layOutCells(); }

    /** Makes the cell and focus listener of every track that has none. */
    void updateNames();
    void layOutCells();

    /** Adds a track named "Track n", selects it alone and shows it. */
    void addNewTrack();
    /** The empty-area menu's choice: 1 new track, 2 paste. */
    void handleNamesMenuResult(int result);

    /** The track whose right edge lies within 3 px of x; null when none. */
    mixer::Track* findEdge(int x) const;
    /** The track whose column holds x; null when none. */
    mixer::Track* findTrack(int x) const;
    /** Where a drop at x (overlay coordinates) inserts: the first track whose centre is right of x. */
    int insertionIndexAt(int x) const;

    NameComp* findCell(const mixer::Track* track) const;
    int getNumCells() const noexcept { return cells.size(); }
    mivo::SvgPushButton& getAddButton() noexcept { return *addButton; }
    State& getState() noexcept { return *state; }
    MixerFrame::Controller& getController() noexcept { return controller; }
    TrackDragOverlay& getOverlay() noexcept { return overlay; }
    LanesLayout& getLayout() noexcept { return layout; }
    const MixerFrame::Services& getServices() const noexcept { return services; }

    /** What the menus show; exposed so that tests can read the items without opening a popup. */
    juce::PopupMenu makeEmptyAreaMenu() const;
    juce::PopupMenu makeTrackMenu() const;

private:
    friend class HoverState;
    friend class PreDragState;
    friend class DragState;
    friend class ResizeState;

    void broadcasterChanged(Broadcaster& source) override;
    void disposing(mixer::Track* track) override;
    void pushButtonClicked(mivo::PushButton*) override { addNewTrack(); }
    void setState(std::unique_ptr<State> next);
    void updateTooltip();
    void showMenu(juce::PopupMenu menu, bool trackMenu);

    const MixerFrame::Services& services;
    MouseSourceFilter& mouseSource;
    LanesLayout& layout;
    PerTrackRow<NameComp> cells;
    TrackDragOverlay& overlay;
    MixerFrame::Controller& controller;
    std::unique_ptr<mivo::SvgPushButton> addButton;
    MixerFrame::Cursor& cursor;
    std::unique_ptr<State> state;
    std::unique_ptr<State> retired;

    JUCE_DECLARE_NON_COPYABLE(NamesComp)
};
