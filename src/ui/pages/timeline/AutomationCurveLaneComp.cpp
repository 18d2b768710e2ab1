/*
 * Shows one automation curve in its lane by serving as the model of a CurveView, which asks it for
 * segments. Changes arrive through broadcasterChanged: the curve redraws the view, the shared
 * object selection is filtered down to this curve, the time axis sets the visible range, and the
 * enablement decides whether the view can be edited. When the segment count changes, the lane also
 * writes back to the shared selection. Its menu acts on whatever the last press in the body hit.
 */
#include "ui/pages/timeline/AutomationCurveLaneComp.h"

#include "arrangement/ArrObjectSelection.h"
#include "arrangement/Curve.h"
#include "arrangement/EnablementProxy.h"
#include "foundation/files/ClipboardText.h"
#include "foundation/settings/Shortcuts.h"
#include "ui/pages/timeline/Body.h"
#include "ui/pages/timeline/ClipEdits.h"
#include "ui/pages/timeline/ClipTransfer.h"
#include "ui/pages/timeline/VisibleTime.h"

AutomationCurveLaneComp::AutomationCurveLaneComp(arrange::Lane& lane, Body& body, VisibleTime& time,
                                                 arrange::Curve& c)
    : LaneComp(lane, body, time), curve(c), selection(body.getObjectSelection()),
      view(std::make_unique<CurveView>(this))
{
    view->setSelection(selectedTargets());
    view->setVisibleRange(body.getZoom().getOffset(), body.getZoom().getZoom());
    // Clicks pass through the view to the components behind it, so that mouse handling stays with
    // the lane and the body's tools.
    view->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*view);
    view->setEditable(isLaneEnabled());
    // Recorded before listening starts, so that the first change has a count to be compared with.
    segmentCount = curve.getNumSegments();
    curve.Broadcaster::addListener(this);
    selection.addListener(this);
}

AutomationCurveLaneComp::~AutomationCurveLaneComp()
{
    curve.Broadcaster::removeListener(this);
    selection.removeListener(this);
    // The view holds this object as its model, so it goes while the model is still whole.
    view.reset();
}

int AutomationCurveLaneComp::getNumSegments()
{
    return curve.getNumSegments();
}

CurveView::Segment AutomationCurveLaneComp::getSegment(int index)
{
    const auto segment = curve.getSegment(index);
    return {segment.start, segment.curvature, (double)segment.length};
}

std::set<CurveView::Target> AutomationCurveLaneComp::selectedTargets() const
{
    std::set<CurveView::Target> targets;
    // The selection covers all lanes, so elements of other curves are passed over; their indices
    // would mean nothing in this view.
    for (const auto& element : selection.getCurveElements())
        if (element.curveId == curve.getId())
            targets.insert({element.kind, element.index});
    return targets;
}

void AutomationCurveLaneComp::broadcasterChanged(Broadcaster& source)
{
    if (&source == static_cast<Broadcaster*>(&curve))
    {
        view->update();

        // Elements are held by index, and an insertion or removal shifts them: after a segment is
        // inserted at 1, the old segment 3 is number 4. A change that keeps the count, such as
        // dragging a point, leaves the selection as it is.
        if (curve.getNumSegments() != segmentCount)
        {
            segmentCount = curve.getNumSegments();
            // Works on its own copy, so the set that the selection holds is not altered during the
            // walk. Only this curve's elements are dropped.
            auto keep = [this](arrange::ArrObjectSelection::CurveElements elements)
            {
                for (auto it = elements.begin(); it != elements.end();)
                    it = it->curveId == curve.getId() ? elements.erase(it) : std::next(it);
                return elements;
            };
            // The base has to be cleaned too, or the next combineWithBase would bring the stale
            // indices back. Clips and the elements of other curves are handed back as they were.
            selection.setBase(keep(selection.getBaseCurveElements()), selection.getBaseClips());
            selection.setSelection(keep(selection.getCurveElements()), selection.getClips());
        }
    }
    else if (&source == &selection)
        view->setSelection(selectedTargets());
    else if (&source == &visibleTime)
    {
        view->setVisibleRange(getBody().getZoom().getOffset(), getBody().getZoom().getZoom());
        repaint();
    }
    else if (&source == getEnablement())
        view->setEditable(isLaneEnabled());
}

void AutomationCurveLaneComp::resized()
{
    view->setBounds(getLocalBounds());
}

void AutomationCurveLaneComp::showMenu()
{
    auto& body = getBody();
    const auto& context = body.getContext();
    auto& shortcuts = context.shortcuts;
    const bool payload = clipboard::hasKind(context.clipboard, "ARRANGE//");
    const auto target = body.getPressedCurveTarget();
    juce::PopupMenu menu;

    // A handle or a segment can be cut, copied or deleted. A press anywhere else offers only
    // paste, under a header that shows the caret position.
    if (target.first == CurveView::Target::handle || target.first == CurveView::Target::segment)
    {
        keyboard::addMenuItem(menu, 1, "Cut", shortcuts.getKeyDescription("edit--cut"), true, false);
        keyboard::addMenuItem(menu, 2, "Copy", shortcuts.getKeyDescription("edit--copy"), true, false);
        keyboard::addMenuItem(menu, 3, "Paste", shortcuts.getKeyDescription("edit--paste"), payload, false);
        menu.addSeparator();
        keyboard::addMenuItem(menu, 4, "Delete", shortcuts.getKeyDescription("edit--delete"), true, false);
        // The press put the caret where the menu was opened; paste there even if it moves meanwhile.
        const auto clicked = body.getCaretPosition();
        // The menu answers later, when the lane may already have been deleted; the safe pointer is
        // then null. Dismissing the menu gives 0, which matches no item.
        juce::Component::SafePointer<AutomationCurveLaneComp> self(this);
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                           [self, clicked](int chosen)
                           {
                               if (self == nullptr)
                                   return;
                               auto& body = self->getBody();
                               if (chosen == 1)
                                   timeline::cutSelection(body);
                               else if (chosen == 2)
                                   timeline::copySelection(body);
                               else if (chosen == 3)
                                   timeline::pasteAt(body, clicked);
                               else if (chosen == 4)
                                   timeline::deleteSelection(body);
                           });
        return;
    }
    else
    {
        menu.addSectionHeader(body.getBarTimeline().formatPosition(body.getCaretPosition(), true));
        keyboard::addMenuItem(menu, 1, "Paste", shortcuts.getKeyDescription("edit--paste"), payload, false);
    }

    // As above, the position is taken now and not when the choice is made.
    const auto clicked = body.getCaretPosition();
    juce::Component::SafePointer<AutomationCurveLaneComp> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                       [self, clicked](int chosen)
                       {
                           if (self != nullptr && chosen == 1)
                               timeline::pasteAt(self->getBody(), clicked);
                       });
}
