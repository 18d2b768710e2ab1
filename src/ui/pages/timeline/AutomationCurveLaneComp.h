#pragma once

#include "ui/pages/timeline/LaneComp.h"
#include "widgets/controls/CurveView.h"

#include <memory>
#include <set>

namespace arrange
{
class ArrObjectSelection;
class Curve;
} // namespace arrange

/**
    An automation lane: a CurveView over the lane's curve, following the
    body's time axis and the selected elements of this curve, editable while
    the curve is enabled. When the curve gains or loses segments, its elements
    leave the selection (their indices moved). The curve must outlive the
    component (the body deletes it when the curve goes). Message thread.
*/
class AutomationCurveLaneComp : public LaneComp, public CurveView::Model
{
public:
    AutomationCurveLaneComp(arrange::Lane& lane, Body& body, VisibleTime& visibleTime, arrange::Curve& curve);
    ~AutomationCurveLaneComp() override;

    arrange::Curve& getCurve() const noexcept { return curve; }
    CurveView& getCurveView() noexcept { return *view; }

    AutomationCurveLaneComp* asCurveLaneComp() override { return this; }
    const AutomationCurveLaneComp* asCurveLaneComp() const override { return this; }
    void showMenu() override;

    int getNumSegments() override;
    CurveView::Segment getSegment(int index) override;

    void broadcasterChanged(Broadcaster& source) override;
    void resized() override;

private:
    std::set<CurveView::Target> selectedTargets() const;

    arrange::Curve& curve;
    arrange::ArrObjectSelection& selection;
    std::unique_ptr<CurveView> view;
    int segmentCount = 0;

    JUCE_DECLARE_NON_COPYABLE(AutomationCurveLaneComp)
};
