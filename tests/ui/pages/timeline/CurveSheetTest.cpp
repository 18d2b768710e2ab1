/*
 * Checks which property sheet the sidebar shows as lanes are selected, deleted or the page is
 * chosen. The lane selection feeds the page's properties source, the sidebar's controller takes
 * its provider from that source, and the display builds the groups of rows. The tests look at
 * these stages separately, so a failure shows where the chain broke.
 */
#include "TimelineRig.h"

#include "arrangement/Curve.h"
#include "core/document/UiState.h"
#include "ui/sidebar/ArrPropertiesSource.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "ui/window/Sidebar.h"
#include "ui/window/SidebarContainer.h"
#include "widgets/properties/PropertiesDisplay.h"
#include "widgets/properties/PropertiesProvider.h"
#include "widgets/properties/PropertyEditor.h"

using timelinerig::TimelineRig;

namespace
{
class TimelineSheets : public editorrig::WindowTest
{
protected:
    PropertiesDisplayController& sidebar() { return rig.editor().getSidebarContainer().getController(); }
    PropertiesDisplay& display() { return rig.editor().getSidebarContainer().getSidebar().getDisplay(); }

    TimelineRig rig;
};
} // namespace

TEST_F(TimelineSheets, ACurvesLaneShowsItsSheetInTheSidebarUntilTheCurveGoes)
{
    // The sidebar's properties have to be visible for the groups to be looked up in the display
    // further down.
    rig.editor().getUiState().setPropertiesVisible(true);
    auto& curve = rig.addCurve();
    curve.setName("Cutoff");
    auto& lane = rig.curveLane(curve);
    // Starts without a selected lane, so the sheet found below is the result of the press.
    rig.laneSelection().clear();

    // A press in the lane selects it; the page's source is what the sidebar follows from then on.
    const juce::Point<int> inLane(rig.body().getClipArea().getX() + 300,
                                  rig.body().getClipArea().getY() + lane.getY() + 2);
    // The handlers are called directly, so the page and the body each get their own event for the
    // same press.
    rig.page().mouseDown(timelinerig::mouseAt(rig.page(), inLane, inLane));
    rig.click(inLane);
    EXPECT_EQ(sidebar().getSource(), &rig.page().getPropertiesSource());
    EXPECT_EQ(rig.page().getPropertiesSource().getCurve(), &curve);
    ASSERT_NE(sidebar().getProvider(), nullptr);
    EXPECT_EQ(sidebar().getProvider()->getPropertiesTitle(), "Automation Curve");

    auto* general = display().findGroup("General");
    ASSERT_NE(general, nullptr);
    std::vector<juce::String> rows;
    for (int i = 0; i < general->getNumProperties(); ++i)
        rows.push_back(general->getProperty(i)->getName());
    // Compares names and order together, so a row that is added, renamed or moved fails here.
    EXPECT_EQ(rows, (std::vector<juce::String>{"Name", "Colour", "Enabled"}));

    // Deleting the lane has to remove both the provider and the rows, or the sheet would go on
    // describing a curve that is gone.
    rig.operations().deleteLanes({&lane.getLane()});
    EXPECT_EQ(sidebar().getProvider(), nullptr);
    EXPECT_EQ(display().findGroup("General"), nullptr);
}

TEST_F(TimelineSheets, TwoLanesOrASequencerOfAnotherKindShowNothing)
{
    auto& curve = rig.addCurve();
    auto& sequencer = rig.addSequencer();
    rig.page().pageShown();
    auto& source = rig.page().getPropertiesSource();

    rig.laneSelection().select(rig.lanes().findLane(1, curve.getId()), true);
    EXPECT_EQ(source.getCurve(), &curve);
    // The flag false adds to the selection and true replaces it. Two lanes are selected now, and
    // the source offers no sheet for more than one.
    rig.laneSelection().select(rig.lanes().findSequencerLane(sequencer.getId()), false);
    EXPECT_EQ(source.getProvider(), nullptr);

    // Replacing the selection leaves the sequencer's lane alone, and the source follows it again.
    rig.laneSelection().select(rig.lanes().findSequencerLane(sequencer.getId()), true);
    EXPECT_EQ(source.getOperator(), &sequencer);
}

TEST_F(TimelineSheets, ChoosingThePagePointsTheSidebarAtIt)
{
    // Cleared first, so that the source found afterwards must have been set by choosing the page.
    sidebar().setSource(nullptr);
    rig.editor().getPages().pageChosen(4);
    EXPECT_EQ(sidebar().getSource(), &rig.page().getPropertiesSource());
}
