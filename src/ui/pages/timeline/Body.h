#pragma once

#include "arrangement/ArrObjectSelection.h"
#include "arrangement/Lane.h"
#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"
#include "patterns/ClipSet.h"
#include "timing/time/BarTimeline.h"
#include "timing/time/Signature.h"
#include "ui/pages/timeline/TimelineContext.h"
#include "ui/pages/timeline/VisibleTime.h"
#include "widgets/layout/ZoomScroll.h"
#include "widgets/perframe/PerFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class ArrangerSettings;
class LaneComp;
class MouseSourceFilter;
class Operator;
class TransportSettings;
class ArrCaret;
class ClipArea;
class ClipBlock;
class CompoundAction;
class DropHelper;
class Patch;
class StepSeqLaneComp;
class PlayingPosition;
class RulerComp;

namespace transport
{
class TransportInfoSource;
}

namespace arrange
{
class ArrLanes;
class ArrLanesSelection;
class Curve;
} // namespace arrange

/**
    The lane area of the timeline page: the ruler, the clip area with one lane
    component per lane and a vertical scroll bar, with the edit caret, the
    play-position marker and a read-out bubble over them.

    It owns the page's time axis (a ZoomScroll of ticks per pixel, 0.025 to
    960, and a pixel offset), the VisibleTime marks of the visible range, the
    bar timeline of the metre in use, the object selection and the mouse tools.
    Every mouse event goes to the current tool: the hover tool starts every
    press and may hand it to another tool, which then gets the drags and the
    release; after the release the hover tool is back.

    A document load puts the view back at zoom 48, offset 0 and the caret at
    tick 0. Message thread.
*/
class Body : public juce::Component,
             public juce::DragAndDropTarget,
             public PerFrame::Listener,
             public Broadcaster::Listener,
             public juce::ScrollBar::Listener,
             public Disposer<arrange::Lane*>::Listener
{
public:
    /** A mouse tool of the lane area; every operation does nothing unless overridden. */
    class Tool
    {
    public:
        virtual ~Tool() = default;
        virtual void activate() {}
        virtual void mouseDoubleClick(const juce::MouseEvent&) {}
        virtual void mouseDown(const juce::MouseEvent&) {}
        virtual void mouseUp(const juce::MouseEvent&) {}
        virtual void mouseDrag(const juce::MouseEvent&) {}
        virtual void mouseMove(const juce::MouseEvent&) {}
        virtual void mouseExit(const juce::MouseEvent&) {}
    };

    enum class ToolKind
    {
        hover = 0,
        preLasso,
        lasso,
        menu,
        curve,
        clip,
        clipSize,
        clipMove
    };

    /**
        The page's layout switches: the loop's "Enabled" of the arranger
        settings and "InternalSync" of the transport settings. Broadcasts only
        when one of them really changed, so the rows re-lay themselves out once
        per change. Both sections must outlive it.
    */
    class Layout : public Broadcaster, private Broadcaster::Listener
    {
    public:
        Layout(ArrangerSettings& arranger, TransportSettings& transport);
        ~Layout() override;

        bool isLoopEnabled() const noexcept { return loopEnabled; }
        bool isInternalSync() const noexcept { return internalSync; }

    private:
        void broadcasterChanged(Broadcaster&) override;

        ArrangerSettings& arranger;
        TransportSettings& transport;
        bool loopEnabled, internalSync;
    };

    /** A bubble of name and value rows pointing at a target. */
    class Tip : public juce::BubbleComponent
    {
    public:
        using Rows = std::vector<std::pair<juce::String, juce::String>>;

        Tip();
        void setRows(Rows newRows);
        const Rows& getRows() const noexcept { return rows; }

        void getContentSize(int& width, int& height) override;
        void paintContent(juce::Graphics& g, int width, int height) override;

    private:
        juce::Font nameFont, valueFont;
        Rows rows;
        float nameWidth = 0.0f, valueWidth = 0.0f;
    };

    static constexpr double minimumZoom = 0.025;
    static constexpr double maximumZoom = 960.0;
    static constexpr double defaultZoom = 48.0;
    static constexpr int wheelPixels = 160;
    static constexpr double followPoint = 0.85;
    static constexpr int markerWidth = 16;

    /** The context (with its lanes view and lane selection), the layout and the filter must outlive the
        body. */
    Body(const TimelineContext& context, Layout& layout, MouseSourceFilter& filter);
    ~Body() override;

    /** The caret division in ticks of an arranger "Quantize" index; an index outside 0..14 reads as 0. */
    static int divisionForQuantize(int quantize) noexcept;
    /** 100 or 92 in the standalone program (loop on or off), 68 or 36 in a plug-in (InternalSync on or off).
     */
    static int rulerHeight(bool standalone, bool loopEnabled, bool internalSync) noexcept;

    /** The lane-area x of a tick (negative ticks count as 0), rounded half away from zero. */
    int tickToX(std::int64_t tick) const noexcept;
    /** The tick under a lane-area x: truncate(truncate(offset + x) * zoom). */
    std::int64_t xToTick(int x) const noexcept;

    /** Moves the caret (restarting its blink when it moved); ensureVisible scrolls it 10 px inside. */
    void setCaretPosition(std::int64_t tick, bool ensureVisible);
    std::int64_t getCaretPosition() const noexcept;
    void placeCaret();

    /** Shows the bubble pointing at the target (body coordinates); empty rows remove it. */
    void showTip(juce::Rectangle<int> target, Tip::Rows rows);
    Tip* getTip() const noexcept { return tip.get(); }

    /** Scrolls while a dragging tool holds the pointer near an edge (body coordinates). */
    void autoScroll(int x, int y);

    /** Refills the visible time for the current view and broadcasts it. */
    void updateVisibleTime();
    /** The time signatures the grid follows: the metre's, or the host's one signature in a plug-in without
        internal sync. */
    std::map<int, metre::TimeSignature> currentTimeSignatures() const;
    void rebuildTimeline();

    void syncLaneComponents();
    void placeLaneComponents();
    void updateScrollRange();

    /** Where the play state comes from: the processor's transport unless replaced (tests drive their own);
        the source must outlive the body. */
    void setTransportSource(transport::TransportInfoSource& source) noexcept { transportInfo = &source; }

    /** Follow owns the view: "Follow" on, nothing held and the transport playing. */
    bool isFollowing() const;

    /** Makes the tool current and activates it; the caller forwards the event it is handling. */
    Tool& switchTool(ToolKind kind);
    Tool& getTool(ToolKind kind) const { return *tools[(size_t)kind]; }
    Tool& getCurrentTool() const noexcept { return *currentTool; }

    // The time axis and the shared models.
    ZoomScroll& getZoom() noexcept { return zoom; }
    const ZoomScroll& getZoom() const noexcept { return zoom; }
    VisibleTime& getVisibleTime() noexcept { return *visibleTime; }
    const metre::BarTimeline& getBarTimeline() const noexcept { return barTimeline; }
    int getGridDivision() const noexcept { return gridDivision; }
    arrange::ArrLanes& getLanes() noexcept { return lanes; }
    arrange::ArrLanesSelection& getLaneSelection() noexcept { return laneSelection; }
    arrange::ArrObjectSelection& getObjectSelection() noexcept { return *objectSelection; }
    const TimelineContext& getContext() const noexcept { return context; }
    ArrangerSettings& getArrangerSettings() noexcept { return arrangerSettings; }

    // The children.
    LaneComp* getLaneComponent(const arrange::Lane* lane) const;
    /** The lane components in lane order. */
    std::vector<LaneComp*> getLaneComponents() const;
    ClipArea& getClipArea() noexcept { return *clipArea; }
    juce::ScrollBar& getScrollBar() noexcept { return *scrollBar; }
    RulerComp& getRuler() noexcept { return *ruler; }
    ArrCaret& getCaret() noexcept { return *caret; }
    PlayingPosition* getPlayMarker() const noexcept { return playMarker.get(); }

    // What the hover tool recorded at the last press.
    LaneComp* getHoveredLane() const noexcept { return hoveredLane; }
    void setHoveredLane(LaneComp* lane) noexcept { hoveredLane = lane; }
    ClipBlock* getPressedClip() const noexcept { return pressedClip; }
    void setPressedClip(ClipBlock* block) noexcept { pressedClip = block; }
    std::pair<int, int> getPressedCurveTarget() const noexcept { return pressedTarget; } // kind, index
    void setPressedCurveTarget(int kind, int index) noexcept { pressedTarget = {kind, index}; }

    // The keyboard range selection's anchor.
    bool hasRangeAnchor() const noexcept { return anchorSet; }
    std::int64_t getRangeAnchor() const noexcept { return rangeAnchor; }
    void setRangeAnchor(std::int64_t tick) noexcept
    {
        rangeAnchor = tick;
        anchorSet = true;
    }
    void clearRangeAnchor() noexcept { anchorSet = false; }

    /** Presses and drags in progress; follow waits while any is. */
    int getHeldCount() const noexcept { return heldCount; }
    void hold() noexcept { ++heldCount; }
    void release() noexcept { heldCount = std::max(0, heldCount - 1); }

    /** The body's cursor, by the type the hover tool chose. */
    void setCursorType(juce::MouseCursor::StandardCursorType type)
    {
        cursorType = type;
        setMouseCursor(type);
    }
    juce::MouseCursor::StandardCursorType getCursorType() const noexcept { return cursorType; }

    /** Where, in content pixels, the clip move tool started dragging the selected clips. */
    int getDragOriginX() const noexcept { return dragOriginX; }
    void setDragOriginX(int x) noexcept { dragOriginX = x; }
    /** The state of cells dragged over the lanes, from entry to drop or exit; null otherwise. */
    DropHelper* getDropState() const noexcept { return dropState.get(); }

    /** Selects every clip block and every curve point of the lanes, replacing the selection. */
    void selectAll();

    // Clipboard, clip edits and clip transfer (ClipEdits.cpp, ClipTransfer.cpp), each one undo step.
    /** The "ARRANGE" clipboard pasted with its earliest clip or curve node at the position. */
    void pasteAt(std::int64_t position);
    /** Pastes the cells and curve stretches; returns whether anything was made. */
    bool pasteArrangeData(pattern::ClipSet data, bool intoHoveredLane);
    void deleteSelection();
    void convertAliasesToNewPatterns();
    void newPatternAt(StepSeqLaneComp& lane, std::int64_t position);
    void insertClipAt(StepSeqLaneComp& lane, int patternIndex, std::int64_t position);
    void replacePattern(StepSeqLaneComp& lane, int patternIndex);
    void replaceWithNewPattern(StepSeqLaneComp& lane);
    void selectClipsAt(StepSeqLaneComp& lane, const std::set<std::int64_t>& starts);
    std::int64_t defaultClipLength(int operatorId, std::int64_t position, std::int64_t wanted);
    /** The selected clips and curve stretches as cells and extracts. */
    pattern::ClipSet selectionToCells();
    void copySelection();
    void cutSelection();
    void duplicateSelection();
    std::vector<pattern::CellUpdate> completeDroppedCells(const std::vector<pattern::CellUpdate>& cells);
    void addClipsFromCells(Patch& patch, CompoundAction& compound,
                           const std::vector<pattern::CellUpdate>& cells);
    void selectPlacedClips(const std::vector<pattern::CellUpdate>& cells,
                           const arrange::ArrObjectSelection::CurveElements& elements);

    // juce::Component
    void mouseMove(const juce::MouseEvent&) override;
    void mouseEnter(const juce::MouseEvent&) override {}
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;
    void modifierKeysChanged(const juce::ModifierKeys&) override;

    // juce::DragAndDropTarget: launch-grid cells dropped as clips (DropHelper.cpp).
    bool isInterestedInDragSource(const SourceDetails&) override;
    void itemDragEnter(const SourceDetails&) override;
    void itemDragMove(const SourceDetails&) override;
    void itemDragExit(const SourceDetails&) override;
    void itemDropped(const SourceDetails&) override;

    void onFrame() override;
    void broadcasterChanged(Broadcaster& source) override;
    void disposing(arrange::Lane* lane) override;
    void scrollBarMoved(juce::ScrollBar*, double) override;

private:
    class ModelWatch;
    using LaneComponents = std::map<const arrange::Lane*, std::unique_ptr<LaneComp>>;

    LaneComponents::iterator eraseLaneComponent(LaneComponents::iterator it);
    void dropSequencer(Operator* op);
    void curveGoing(arrange::Curve* curve);
    void layOut();
    void zoomAroundCaret(double newZoom);
    void readGridDivision();
    void documentLoaded();
    bool isStandalone() const;

    const TimelineContext& context;
    MouseSourceFilter& filter;
    ZoomScroll zoom{minimumZoom, maximumZoom};
    arrange::ArrLanes& lanes;
    arrange::ArrLanesSelection& laneSelection;
    metre::BarTimeline barTimeline;
    ArrangerSettings& arrangerSettings;
    TransportSettings& transportSettings;
    Layout& layout;

    std::unique_ptr<juce::ScrollBar> scrollBar;
    std::unique_ptr<VisibleTime> visibleTime;
    std::unique_ptr<ClipArea> clipArea;
    std::unique_ptr<RulerComp> ruler;
    std::unique_ptr<ArrCaret> caret;
    std::unique_ptr<arrange::ArrObjectSelection> objectSelection;
    std::unique_ptr<PlayingPosition> playMarker;
    LaneComponents laneComponents;
    int gridDivision = 3840;
    LaneComp* hoveredLane = nullptr;
    ClipBlock* pressedClip = nullptr;
    std::pair<int, int> pressedTarget{0, -1};
    std::vector<std::unique_ptr<Tool>> tools;
    Tool* currentTool = nullptr;
    std::unique_ptr<Tip> tip;
    std::int64_t rangeAnchor = 0;
    bool anchorSet = false;
    int heldCount = 0;
    int dragOriginX = 0;
    std::unique_ptr<DropHelper> dropState;
    // The answer for the last drag description asked about: the container asks on every move.
    juce::String interestDescription;
    bool interested = false;
    juce::MouseCursor::StandardCursorType cursorType = juce::MouseCursor::NormalCursor;
    metre::Signature currentSignature;
    transport::TransportInfoSource* transportInfo;
    std::unique_ptr<ModelWatch> modelWatch;

    JUCE_DECLARE_NON_COPYABLE(Body)
};

/** The tools of a body, in ToolKind order. */
std::vector<std::unique_ptr<Body::Tool>> makeBodyTools(Body& body);
