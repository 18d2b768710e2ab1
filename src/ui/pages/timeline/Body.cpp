/*
 * Lays out the timeline's ruler, lanes, scroll bar and caret, and converts between ticks and
 * pixels for them. The horizontal position lives in the zoom object; a change there refills the
 * shared VisibleTime, which the lanes and the ruler read. The vertical position lives in the
 * scroll bar and moves the lane components. Components are created and dropped as lanes,
 * sequencers and curves come and go, and raw pointers to them are cleared first. Mouse events go
 * to one current tool, while a frame callback follows the host's time signature and the playing
 * position.
 */
#include "ui/pages/timeline/Body.h"

#include "arrangement/ArrLanes.h"
#include "arrangement/ArrLanesSelection.h"
#include "arrangement/AutomationCurves.h"
#include "core/PluginCore.h"
#include "core/WrapperType.h"
#include "core/document/DocumentState.h"
#include "core/transport/TransportInfoSource.h"
#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Shortcuts.h"
#include "patch/Patch.h"
#include "patch/settings/ArrangerSettings.h"
#include "patch/settings/TransportSettings.h"
#include "sequencers/StepSequencerOperator.h"
#include "timing/time/Metre.h"
#include "timing/time/MusicalTime.h"
#include "ui/pages/timeline/ArrCaret.h"
#include "ui/pages/timeline/AutomationCurveLaneComp.h"
#include "ui/pages/timeline/ClipArea.h"
#include "ui/pages/timeline/ClipEdits.h"
#include "ui/pages/timeline/ClipTransfer.h"
#include "ui/pages/timeline/DropHelper.h"
#include "ui/pages/timeline/PlayingPosition.h"
#include "ui/pages/timeline/RulerComp.h"
#include "ui/pages/timeline/StepSeqLaneComp.h"
#include "widgets/buttons/MouseSourceFilter.h"
#include "widgets/lookandfeel/Theme.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int quantizeDivisions[] = {3840, 1920, 1280, 960, 640, 480, 320, 240, 160, 120, 80, 60, 40, 30, 1};

/** A wheel step too small for one pixel still moves one pixel its way. */
double wheelStep(float delta)
{
    // Vertical scrolling keeps whole pixels only: scrolling down from 100 by 0.4 gives 100.4, cut
    // back to 100, and the view would stick. Raising 0.4 to 1 gets it to 101. A step of zero stays
    // zero.
    double d = (double)delta * Body::wheelPixels;
    if (d != 0.0 && std::abs(d) < 1.0)
        d = d < 0.0 ? -1.0 : 1.0;
    return d;
}
} // namespace

//==============================================================================
Body::Layout::Layout(ArrangerSettings& a, TransportSettings& t)
    : arranger(a), transport(t), loopEnabled(a.isLoopEnabled()), internalSync(t.isInternalSync())
{
    arranger.addListener(this);
    transport.addListener(this);
}

Body::Layout::~Layout()
{
    arranger.removeListener(this);
    transport.removeListener(this);
}

void Body::Layout::broadcasterChanged(Broadcaster&)
{
    const bool loop = arranger.isLoopEnabled(), sync = transport.isInternalSync();

    // Both settings objects also announce changes that do not concern the layout; these end here.
    // The new values are stored before the broadcast so that listeners read them.
    if (loop == loopEnabled && sync == internalSync)
        return;

    loopEnabled = loop;
    internalSync = sync;
    broadcast();
}

//==============================================================================
Body::Tip::Tip()
    : nameFont(FontHolder::getInstance()->getRegularFont()),
      valueFont(FontHolder::getInstance()->getBoldFont())
{
    setColour(juce::BubbleComponent::backgroundColourId, juce::Colour(0xf02a87ba));
    setColour(juce::BubbleComponent::outlineColourId, juce::Colour(0xff2a87ba));
    // The tip can lie under the pointer, so it must not take mouse events from what it describes.
    setInterceptsMouseClicks(false, false);
    setAlwaysOnTop(true);
}

void Body::Tip::setRows(Rows newRows)
{
    rows = std::move(newRows);
    // The widest name and the widest value set the two columns. They are measured here because
    // both the size and the painting depend on them.
    nameWidth = valueWidth = 0.0f;

    for (const auto& [name, value] : rows)
    {
        nameWidth = std::max(nameWidth, nameFont.getStringWidthFloat(name));
        valueWidth = std::max(valueWidth, valueFont.getStringWidthFloat(value));
    }
}

void Body::Tip::getContentSize(int& width, int& height)
{
    // With columns of 40 and 30 the content is 90 wide: names start at 8, values at 52, and the
    // value column, 2 wider than its text, ends at 84.
    width = (int)(nameWidth + valueWidth + 20.0f);
    height = (int)(valueFont.getHeight() * (float)rows.size() + 14.0f);
}

void Body::Tip::paintContent(juce::Graphics& g, int, int)
{
    g.setColour(juce::Colour(0xfffefefe));
    const int r = (int)std::ceil(valueFont.getHeight());
    int y = 6;

    for (const auto& [name, value] : rows)
    {
        g.setFont(nameFont);
        g.drawText(name, 8, y, (int)std::ceil(nameWidth), r, juce::Justification::centredRight, false);
        g.setFont(valueFont);
        g.drawText(value, (int)nameWidth + 12, y, (int)std::ceil(valueWidth) + 2, r,
                   juce::Justification::centredLeft, false);
        y += r + 2;
    }
}

//==============================================================================
/** Lane components go with their sequencer or curve, whatever removes it, and come back with it. */
class Body::ModelWatch : public Patch::OpCollectionListener, public Disposer<arrange::Curve*>::Listener
{
public:
    explicit ModelWatch(Body& b) : body(b)
    {
        body.context.patch.addOpCollectionListener(this);
        body.context.curves.getDisposer().addListener(this);
    }

    ~ModelWatch() override
    {
        body.context.patch.removeOpCollectionListener(this);
        body.context.curves.getDisposer().removeListener(this);
    }

    // A lane may exist before its sequencer does, in which case it was skipped; the sync that runs
    // now gives it its component.
    void operatorAdded(Operator*) override { body.syncLaneComponents(); }
    void operatorRemoved(Operator* op) override { body.dropSequencer(op); }
    void disposing(arrange::Curve* curve) override { body.curveGoing(curve); }

private:
    Body& body;
};

//==============================================================================
Body::Body(const TimelineContext& c, Layout& lay, MouseSourceFilter& f)
    : context(c), filter(f), lanes(c.lanes), laneSelection(c.laneSelection),
      arrangerSettings(c.arrangerSettings), transportSettings(c.transportSettings), layout(lay),
      scrollBar(std::make_unique<juce::ScrollBar>(true)), visibleTime(std::make_unique<VisibleTime>()),
      clipArea(std::make_unique<ClipArea>()), ruler(std::make_unique<RulerComp>(*this, lay, *visibleTime)),
      caret(std::make_unique<ArrCaret>()),
      objectSelection(std::make_unique<arrange::ArrObjectSelection>(lanes)), transportInfo(&c.transportInfo)
{
    zoom.setZoom(defaultZoom, false);
    setWantsKeyboardFocus(true);
    readGridDivision();
    // The tools are indexed by ToolKind, so makeBodyTools has to return them in that order. One
    // tool is current from here on, and the mouse handlers rely on that without a test.
    tools = makeBodyTools(*this);
    currentTool = tools[(size_t)ToolKind::hover].get();
    currentTool->activate();

    addAndMakeVisible(*ruler);
    addAndMakeVisible(*clipArea);
    addAndMakeVisible(*scrollBar);
    scrollBar->setSingleStepSize(5.0);

    arrangerSettings.addListener(this);
    transportSettings.addListener(this);
    context.metre.addListener(this);
    // Read before the first rebuild, which needs it for the bars when the host sets the time.
    currentSignature = context.signatures.getSignature();
    rebuildTimeline();

    // Added after the ruler and the clip area so that it is drawn over them.
    addAndMakeVisible(*caret);
    placeCaret();

    context.document.addListener(this);
    context.frames.addListener(this);
    zoom.addListener(this);
    // The lane list is both a Broadcaster and a Disposer, each with its own addListener, so the
    // base has to be named.
    lanes.Broadcaster::addListener(this);
    lanes.Disposer<arrange::Lane*>::addListener(this);
    scrollBar->addListener(this);
    layout.addListener(this);
    modelWatch = std::make_unique<ModelWatch>(*this);
    syncLaneComponents();
}

Body::~Body()
{
    // Callbacks are cut off before anything is taken apart, so that no notification reaches a
    // half-destroyed body.
    modelWatch.reset();
    scrollBar->removeListener(this);
    lanes.Disposer<arrange::Lane*>::removeListener(this);
    lanes.Broadcaster::removeListener(this);
    layout.removeListener(this);
    zoom.removeListener(this);
    context.frames.removeListener(this);
    context.document.removeListener(this);
    arrangerSettings.removeListener(this);
    transportSettings.removeListener(this);
    context.metre.removeListener(this);

    tip.reset();
    dropState.reset();
    currentTool = nullptr;
    tools.clear();
    hoveredLane = nullptr;
    pressedClip = nullptr;
    // Lane components go before the selection and the visible time: an automation lane removes
    // itself from the selection in its destructor and was given the visible time by reference.
    laneComponents.clear();
    playMarker.reset();
    objectSelection.reset();
    caret.reset();
    ruler.reset();
    clipArea.reset();
    visibleTime.reset();
    scrollBar.reset();
}

int Body::divisionForQuantize(int quantize) noexcept
{
    const int count = (int)(sizeof(quantizeDivisions) / sizeof(quantizeDivisions[0]));
    // A setting outside the table falls back to the first entry: 3 gives 960, while -1 or 15 gives
    // 3840.
    return quantizeDivisions[(quantize >= 0 && quantize < count) ? quantize : 0];
}

int Body::rulerHeight(bool standalone, bool loopEnabled, bool internalSync) noexcept
{
    if (standalone)
        return loopEnabled ? 100 : 92;
    return internalSync ? 68 : 36;
}

bool Body::isStandalone() const
{
    return isStandaloneWrapper();
}

int Body::tickToX(std::int64_t tick) const noexcept
{
    // Kept well inside the integer range, so that the width between two such
    // positions (far outside the view, from a hostile drop or paste) cannot wrap.
    constexpr long farthest = 1L << 29;
    // Zoom is ticks per pixel and the offset is in pixels: at zoom 10 and offset 20, tick 500 is
    // at 50 - 20 = 30. Negative ticks count as 0.
    const auto t = std::max<std::int64_t>(tick, 0);
    return (int)std::clamp(std::lround((double)t / zoom.getZoom() - zoom.getOffset()), -farthest, farthest);
}

std::int64_t Body::xToTick(int x) const noexcept
{
    // The position is cut to a whole pixel before it is scaled, so at zoom 10, offset 20.6 and x
    // 30 give pixel 50 and tick 500. Left of the timeline's start the result can be negative.
    return (std::int64_t)((double)(std::int64_t)(zoom.getOffset() + x) * zoom.getZoom());
}

std::int64_t Body::getCaretPosition() const noexcept
{
    return caret->getPosition();
}

bool Body::isFollowing() const
{
    // Following pauses while something is held, so that the view does not slide away under a drag.
    return arrangerSettings.isFollow() && heldCount == 0 && transportInfo->getTransportInfo().playing;
}

void Body::setCaretPosition(std::int64_t tick, bool ensureVisible)
{
    if (caret->setPosition(tick))
        placeCaret();

    // While the view follows playback, onFrame decides the offset, and scrolling to the caret
    // would fight with it.
    if (isFollowing() || !ensureVisible)
        return;

    const int cx = tickToX(caret->getPosition());
    double d;

    // The view scrolls no further than needed to leave a margin of 10. With a clip area of 800,
    // zoom 10 and offset 0, tick 20000 is at 2000; d is 790, so the offset becomes 1210 and the
    // caret lands at 790. A caret at 9 or less is brought to 10 instead.
    if (cx > 9)
    {
        d = clipArea->getWidth() - 10;
        if (cx + 1 <= d)
            return;
    }
    else
        d = 10;

    zoom.setOffset((double)caret->getPosition() / zoom.getZoom() - d, true);
}

void Body::placeCaret()
{
    const int x = tickToX(caret->getPosition());
    caret->setVisible(x >= 0 && x <= clipArea->getWidth());
    // The caret is a child of the body, not of the clip area, so that it also crosses the ruler;
    // hence the added x.
    caret->setBounds(clipArea->getX() + x, 0, 1, getHeight());
}

void Body::showTip(juce::Rectangle<int> target, Tip::Rows rows)
{
    if (rows.empty())
    {
        tip.reset();
        return;
    }

    if (tip == nullptr)
    {
        tip = std::make_unique<Tip>();
        // Added without being shown, since it has neither rows nor a place yet.
        addChildComponent(*tip);
    }

    // The rows come before setPosition, which asks for the content size to work out the bubble's
    // bounds.
    tip->setRows(std::move(rows));
    tip->setAllowedPlacement(
        target.getX() <= 80
            ? juce::BubbleComponent::right
            : (juce::BubbleComponent::above | juce::BubbleComponent::below | juce::BubbleComponent::right));
    tip->setPosition(target, 15, 10);
    tip->setVisible(true);
    tip->toFront(false);
}

void Body::autoScroll(int x, int y)
{
    if (x < 0 || x >= getWidth() || y < 0 || y >= getHeight())
        return;

    // The edges that count are those of the clip area, so the point is converted from the body's
    // coordinates.
    const auto p = clipArea->getLocalPoint(this, juce::Point<int>(x, y));

    // The outer 20 pixels on either side scroll: in a width of 800, x up to 19 goes left and x
    // from 780 goes right. The auto-repeat makes JUCE send further drags about every 30 ms, so
    // scrolling goes on while the pointer rests there.
    if (p.x <= 19)
    {
        zoom.setOffset(zoom.getOffset() - 10.0, true);
        beginDragAutoRepeat(30);
    }
    else if (p.x >= clipArea->getWidth() - 20)
    {
        zoom.setOffset(zoom.getOffset() + 10.0, true);
        beginDragAutoRepeat(30);
    }

    // Vertically, the pointer has to leave the clip area before anything scrolls.
    if (p.y < 0)
    {
        scrollBar->moveScrollbarInSteps(-1, juce::sendNotificationAsync);
        beginDragAutoRepeat(30);
    }
    else if (p.y >= clipArea->getHeight())
    {
        scrollBar->moveScrollbarInSteps(1, juce::sendNotificationAsync);
        beginDragAutoRepeat(30);
    }
}

std::map<int, metre::TimeSignature> Body::currentTimeSignatures() const
{
    // In these cases the document's own signatures apply. Otherwise the host's present signature
    // is used from bar 0 on, as if it held for the whole timeline.
    if (isStandalone() || transportSettings.isInternalSync())
        return context.metre.getTimeSignatures();

    return {{0, metre::TimeSignature(currentSignature.numerator, currentSignature.denominator)}};
}

void Body::rebuildTimeline()
{
    // The bars come first, because the visible time is then filled from them.
    barTimeline.rebuild(currentTimeSignatures());
    updateVisibleTime();
    placeCaret();
}

void Body::updateVisibleTime()
{
    const auto signatures = currentTimeSignatures();
    VisibleTime::View view;
    view.zoom = zoom.getZoom();
    view.offset = zoom.getOffset();
    view.width = getWidth();
    view.bars = &barTimeline;
    // The view holds the address of a local map, so it must not be kept beyond this call.
    view.signatures = &signatures;
    view.tempos = &context.metre.getTempos();
    visibleTime->fill(view);
    visibleTime->broadcast();
}

LaneComp* Body::getLaneComponent(const arrange::Lane* lane) const
{
    auto it = laneComponents.find(lane);
    return it != laneComponents.end() ? it->second.get() : nullptr;
}

std::vector<LaneComp*> Body::getLaneComponents() const
{
    std::vector<LaneComp*> found;
    // The map is ordered by pointer, so the lane list is walked to get the components in lane
    // order. Lanes without a component are left out.
    for (int i = 0; i < lanes.size(); ++i)
        if (auto* comp = getLaneComponent(lanes.getLane(i)))
            found.push_back(comp);
    return found;
}

void Body::syncLaneComponents()
{
    auto& patch = context.patch;
    auto& curves = context.curves;

    for (int i = 0; i < lanes.size(); ++i)
    {
        auto* lane = lanes.getLane(i);
        // An existing component is kept, so syncing repeatedly is harmless and pointers to it stay
        // valid.
        if (laneComponents.count(lane) != 0)
            continue;

        std::unique_ptr<LaneComp> comp;

        if (lane->getType() == arrange::Lane::automationLane)
        {
            if (auto* curve = curves.find(lane->getId()))
                comp = std::make_unique<AutomationCurveLaneComp>(*lane, *this, *visibleTime, *curve);
        }
        else if (lane->getType() == arrange::Lane::sequencerLane)
        {
            // The cast also gives null when no operator has this id; the lane then goes without a
            // component until a later sync.
            if (auto* sequencer = dynamic_cast<StepSequencerOperator*>(patch.findOperator(lane->getId())))
                comp = std::make_unique<StepSeqLaneComp>(*lane, *this, *visibleTime, *sequencer);
        }

        if (comp != nullptr)
        {
            clipArea->addAndMakeVisible(*comp);
            laneComponents[lane] = std::move(comp);
        }
    }

    // A curve removed while its lane stays (the lane goes in the same step) leaves nothing behind.
    for (auto it = laneComponents.begin(); it != laneComponents.end();)
    {
        auto* curveLane = it->second->asCurveLaneComp();
        // Comparing addresses catches both a curve that is gone and a different one that has taken
        // over the id.
        if (curveLane != nullptr && curves.find(it->first->getId()) != &curveLane->getCurve())
            it = eraseLaneComponent(it);
        else
            ++it;
    }

    placeLaneComponents();
    updateScrollRange();
}

Body::LaneComponents::iterator Body::eraseLaneComponent(LaneComponents::iterator it)
{
    // The hovered lane and the pressed clip are plain pointers into what is about to be deleted.
    // Erase through this method so that neither is left dangling; it returns the next position for
    // loops that erase as they go.
    if (hoveredLane == it->second.get())
        hoveredLane = nullptr;
    if (pressedClip != nullptr && pressedClip->getLane() == it->first)
        pressedClip = nullptr;
    return laneComponents.erase(it);
}

void Body::dropSequencer(Operator* op)
{
    for (auto it = laneComponents.begin(); it != laneComponents.end();)
    {
        auto* sequencerLane = it->second->asStepSeqLaneComp();
        // Only addresses are compared, so nothing is read from the operator that is being removed.
        if (sequencerLane != nullptr && (Operator*)&sequencerLane->getSequencer() == op)
            it = eraseLaneComponent(it);
        else
            ++it;
    }
}

void Body::curveGoing(arrange::Curve* curve)
{
    for (auto it = laneComponents.begin(); it != laneComponents.end();)
    {
        auto* curveLane = it->second->asCurveLaneComp();
        if (curveLane != nullptr && &curveLane->getCurve() == curve)
            it = eraseLaneComponent(it);
        else
            ++it;
    }
}

void Body::placeLaneComponents()
{
    const auto v = (int)scrollBar->getCurrentRangeStart();

    for (const auto& [lane, comp] : laneComponents)
    {
        // Lane bounds are in unscrolled coordinates: a lane at 240 with the view scrolled by 100
        // is placed at 140 in the clip area.
        const auto bounds = lanes.getLaneBounds(lane);
        comp->setBounds(0, (int)(bounds.top - v), clipArea->getWidth(), (int)bounds.height);
    }
}

void Body::updateScrollRange()
{
    // The limits are set first, because the scroll bar fits the current range into them. After
    // lanes are deleted, this pulls the view back within the shorter total height.
    scrollBar->setRangeLimits(0.0, lanes.getTotalHeight(), juce::sendNotificationAsync);
    scrollBar->setCurrentRange(scrollBar->getCurrentRangeStart(), clipArea->getHeight(),
                               juce::sendNotificationAsync);
}

void Body::resized()
{
    layOut();
}

void Body::layOut()
{
    const int w = getWidth(), h = getHeight();
    const int s = getLookAndFeel().getDefaultScrollbarWidth();
    const int r = rulerHeight(isStandalone(), layout.isLoopEnabled(), layout.isInternalSync());

    // In a standalone 600-pixel-high body without a loop the ruler takes 92, so the clip area
    // starts at 93 and is 507 high; one pixel stays free between them. The areas are sized first,
    // as the calls below read the clip area's size.
    scrollBar->setBounds(w - s, r, s, h - r);
    clipArea->setBounds(0, r + 1, w - s, h - r - 1);
    updateVisibleTime();
    ruler->setBounds(0, 0, w, r);
    placeLaneComponents();
    updateScrollRange();
    placeCaret();
}

void Body::readGridDivision()
{
    gridDivision = divisionForQuantize(arrangerSettings.getQuantize());
}

void Body::documentLoaded()
{
    caret->setPosition(0);
    placeCaret();
    // Only the second zoom call passes true, so offset and zoom are announced together.
    zoom.setOffset(0.0, false);
    zoom.setZoom(defaultZoom, true);
    updateScrollRange();
}

void Body::broadcasterChanged(Broadcaster& source)
{
    // Sources are told apart by address. The casts pick the Broadcaster part, whose address may
    // differ from that of the whole object.
    if (&source == static_cast<Broadcaster*>(&lanes))
    {
        syncLaneComponents();
    }
    else if (&source == static_cast<Broadcaster*>(&context.metre) ||
             &source == static_cast<Broadcaster*>(&transportSettings))
        rebuildTimeline();
    else if (&source == static_cast<Broadcaster*>(&arrangerSettings))
        readGridDivision();
    else if (&source == static_cast<Broadcaster*>(&context.document))
        documentLoaded();
    else if (&source == &zoom)
    {
        // Lanes and ruler learn of the new zoom through the visible time; the caret does not use
        // that and has to be placed here.
        updateVisibleTime();
        placeCaret();
        repaint();
    }
    else if (&source == &layout)
        layOut();
}

void Body::disposing(arrange::Lane* lane)
{
    auto it = laneComponents.find(lane);

    if (it != laneComponents.end())
        eraseLaneComponent(it);

    placeLaneComponents();
    updateScrollRange();
}

void Body::scrollBarMoved(juce::ScrollBar*, double)
{
    placeLaneComponents();
}

Body::Tool& Body::switchTool(ToolKind kind)
{
    currentTool = tools[(size_t)kind].get();
    currentTool->activate();
    return *currentTool;
}

void Body::mouseMove(const juce::MouseEvent& e)
{
    // Events may come from child components, so they are converted; tools work in the body's
    // coordinates throughout.
    currentTool->mouseMove(e.getEventRelativeTo(this));
}

void Body::mouseExit(const juce::MouseEvent& e)
{
    currentTool->mouseExit(e.getEventRelativeTo(this));
}

void Body::mouseDoubleClick(const juce::MouseEvent& e)
{
    currentTool->mouseDoubleClick(e.getEventRelativeTo(this));
}

void Body::mouseDown(const juce::MouseEvent& e)
{
    // A press that the filter refuses gets no hold(), and mouseUp asks the filter before
    // release(), so the two stay paired.
    if (!filter.beginPress(e))
        return;

    currentTool->mouseDown(e.getEventRelativeTo(this));
    hold();
}

void Body::mouseDrag(const juce::MouseEvent& e)
{
    if (!filter.isTracked(e))
        return;

    currentTool->mouseDrag(e.getEventRelativeTo(this));
}

void Body::mouseUp(const juce::MouseEvent& e)
{
    if (!filter.endPress(e))
        return;

    const auto here = e.getEventRelativeTo(this);
    // The tool in use finishes first, then hovering takes over and is given a move at once, so
    // that it does not wait for the pointer to stir. The hold ends last.
    currentTool->mouseUp(here);
    switchTool(ToolKind::hover).mouseMove(here);
    release();
}

void Body::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const double dx = wheelStep(wheel.deltaX);
    if (dx != 0.0)
        zoom.setOffset(zoom.getOffset() + dx, true);

    const double dy = wheelStep(wheel.deltaY);
    // The start is kept whole because lanes are placed on whole pixels. The synchronous
    // notification moves them before this returns.
    if (dy != 0.0)
        scrollBar->setCurrentRangeStart((double)(int)((double)(int)scrollBar->getCurrentRangeStart() - dy),
                                        juce::sendNotificationSync);
}

void Body::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(4));
}

void Body::zoomAroundCaret(double newZoom)
{
    // A caret outside the view is held to the nearer edge: at 2000 in a width of 800, the zoom is
    // centred on 800.
    const int x = juce::jlimit(0, getWidth(), tickToX(caret->getPosition()));
    zoom.setZoomAround(newZoom, x, true);
}

void Body::selectAll()
{
    // Curves contribute their points only, unlike a range made with shift, which takes segments
    // too.
    arrange::ArrObjectSelection::CurveElements elements;
    arrange::ArrObjectSelection::ClipBlocks blocks;

    for (auto* comp : getLaneComponents())
    {
        if (auto* sequencerLane = comp->asStepSeqLaneComp())
            for (auto* block : sequencerLane->getBlocks())
                blocks.insert(block);
        else if (auto* curveLane = comp->asCurveLaneComp())
            for (int i = 0; i < curveLane->getCurve().getNumSegments(); ++i)
                elements.insert(
                    {curveLane->getCurve().getId(), arrange::ArrObjectSelection::CurveElement::point, i});
    }

    objectSelection->setSelection(elements, blocks);
}

bool Body::keyPressed(const juce::KeyPress& key)
{
    auto& shortcuts = context.shortcuts;

    if (shortcuts.matches("edit--delete", key))
        timeline::deleteSelection(*this);
    else if (shortcuts.matches("edit--copy", key))
        timeline::copySelection(*this);
    else if (shortcuts.matches("edit--cut", key))
        timeline::cutSelection(*this);
    else if (shortcuts.matches("edit--duplicate", key))
        timeline::duplicateSelection(*this);
    else if (shortcuts.matches("edit--select-all", key))
        selectAll();
    else if (shortcuts.matches("view--zoom-default", key))
        zoomAroundCaret(defaultZoom);
    else if (shortcuts.matches("view--zoom-in", key))
        zoomAroundCaret(zoom.getZoom() / 1.25);
    else if (shortcuts.matches("view--zoom-out", key))
        zoomAroundCaret(zoom.getZoom() * 1.25);
    else
        return false;

    return true;
}

void Body::onFrame()
{
    if (!isStandalone() && !transportSettings.isInternalSync())
    {
        // The host's signature is polled once a frame, and the bars are rebuilt only when one of
        // its three values differs from the stored copy.
        const auto signature = context.signatures.getSignature();

        if (signature.numerator != currentSignature.numerator ||
            signature.denominator != currentSignature.denominator || signature.bpm != currentSignature.bpm)
        {
            currentSignature = signature;
            barTimeline.rebuild(currentTimeSignatures());
            updateVisibleTime();
            placeCaret();
        }
    }

    const auto info = transportInfo->getTransportInfo();

    if (!info.playing)
    {
        playMarker.reset();
        return;
    }

    if (playMarker == nullptr)
    {
        playMarker = std::make_unique<PlayingPosition>();
        addAndMakeVisible(*playMarker);
    }

    const auto tick = metre::quartersToTicks(info.position);
    double x = (double)tick / zoom.getZoom() - zoom.getOffset();

    if (isFollowing())
    {
        // Playback left of the view puts the marker at the left edge; past the target, the view
        // moves so that the marker stays on it. With a target of 600, zoom 10 and offset 0, tick
        // 9000 is at 900, so the offset becomes 300. x is worked out again from the offset that
        // the zoom actually took.
        const double target = followPoint * getWidth();

        if (x < 0.0)
        {
            zoom.setOffset((double)tick / zoom.getZoom(), true);
            x = (double)tick / zoom.getZoom() - zoom.getOffset();
        }
        else if (x > target)
        {
            zoom.setOffset((double)tick / zoom.getZoom() - target, true);
            x = (double)tick / zoom.getZoom() - zoom.getOffset();
        }
    }

    // The marker is centred on the position. When it is more than 4 pixels outside the body it is
    // hidden but kept for the next frame; only stopping deletes it.
    const int left = (int)std::lround(x - markerWidth / 2.0);

    if (left < -4 || left > getWidth() + 4)
    {
        playMarker->setVisible(false);
        return;
    }

    playMarker->setBounds(left, 0, markerWidth, getHeight());
    playMarker->setVisible(true);
    playMarker->toFront(false);
}
