/*
 * Feeds the timeline values that its own controls would not produce and checks that they fall back
 * to something usable. One test loads damaged arranger settings from XML. The others build a whole
 * editor, put an out-of-range quantize index or a lane of an unknown type into it, and then drive
 * the page with keys, clicks and painting.
 */
#include "TimelineRig.h"

#include "patch/settings/ArrangerSettings.h"
#include "ui/pages/timeline/ArrToolbar.h"
#include "widgets/controls/RoundedDropDown.h"

#include <cmath>

using timelinerig::TimelineRig;

namespace
{
// The three values are inserted as raw text, so a case can write "nan" or "inf" where a number
// belongs. Follow and the loop switch stay at 1 throughout.
std::unique_ptr<juce::XmlElement> arrangerSettings(const juce::String& quantize, const juce::String& start,
                                                   const juce::String& finish)
{
    return juce::parseXML("<ArrangerSettings><Quantize>" + quantize +
                          "</Quantize><Follow>1</Follow>"
                          "<Loop><Enabled>1</Enabled><Start>" +
                          start + "</Start><Finish>" + finish + "</Finish></Loop></ArrangerSettings>");
}
} // namespace

// Each field falls back on its own. Quantize 14 survives although its loop start is "nan", and a
// bad quantize leaves the range 2 to 4 intact. A range that is reversed, empty or not finite
// becomes 0 to 16.
TEST(TimelineSettingsLoad, QuantizeOutsideTheDivisionsAndBrokenLoopRangesReadTheDefaults)
{
    struct Case
    {
        const char *quantize, *start, *finish;
        int expectedQuantize;
        ArrangerSettings::Range expectedRange;
    };
    for (const auto& c : {Case{"99", "0", "8", 0, {0.0, 8.0}}, Case{"-1", "2", "4", 0, {2.0, 4.0}},
                          Case{"14", "nan", "8", 14, {0.0, 16.0}}, Case{"4", "8", "2", 4, {0.0, 16.0}},
                          Case{"3", "4", "4", 3, {0.0, 16.0}}, Case{"3", "0", "inf", 3, {0.0, 16.0}}})
    {
        SCOPED_TRACE(c.quantize + juce::String(" ") + c.start + " " + c.finish);
        ArrangerSettings settings;
        // A bad value does not fail the load; it still returns true, and the Follow flag beside it
        // is read.
        ASSERT_TRUE(settings.load(*arrangerSettings(c.quantize, c.start, c.finish)));
        EXPECT_EQ(settings.getQuantize(), c.expectedQuantize);
        EXPECT_EQ(settings.getLoopRange(), c.expectedRange);
        EXPECT_TRUE(settings.isFollow());
    }
}

TEST(TimelineHostile, AnOutOfRangeQuantizeInTheSectionIndexesNothing)
{
    TimelineRig rig;
    auto& settings = rig.editor().getServices().arrangerSettings;
    settings.setQuantize(99); // set directly, as no load would
    EXPECT_EQ(rig.body().getGridDivision(), 3840);
    rig.body().setCaretPosition(100, false);
    rig.page().keyPressed(juce::KeyPress(juce::KeyPress::rightKey));
    // The grid falls back to 3840 ticks, so the right key takes the caret from 100 to the next
    // grid line.
    EXPECT_EQ(rig.body().getCaretPosition(), 3840);
    auto& toolbar = dynamic_cast<ArrToolbar&>(rig.page().getToolbar());
    EXPECT_EQ(toolbar.getQuantize().getSelectedText(), "None");
}

TEST(TimelineHostile, ALaneOfAnUnknownTypeShowsNothingAndBreaksNothing)
{
    TimelineRig rig;
    rig.addCurve();
    auto lanes = juce::parseXML("<Lanes><Lane Type=\"7\" Id=\"3\"><Height>60</Height></Lane>"
                                "<Lane Type=\"1\" Id=\"1\"><Height>40</Height></Lane></Lanes>");
    // The lane made by addCurve() is removed first, so the loaded XML accounts for both lanes
    // counted below.
    rig.editor().getLanes().clear();
    ASSERT_TRUE(rig.editor().getLanes().load(*lanes));
    ASSERT_EQ(rig.lanes().size(), 2);

    const auto components = rig.body().getLaneComponents();
    ASSERT_EQ(components.size(), 1u);
    // The unknown lane gets no component but still occupies its 60 px, so the lane after it starts
    // at 60.
    EXPECT_EQ(rig.lanes().getLaneBounds(rig.lanes().getLane(1)).top, 60.0);
    EXPECT_EQ(components[0]->getY(), 60 - (int)rig.body().getScrollBar().getCurrentRangeStart());

    // Selecting, walking, switching and deleting the strange lane are harmless.
    const juce::Point<int> inStrange(rig.body().getClipArea().getX() + 50,
                                     rig.body().getClipArea().getY() + 20);
    rig.click(inStrange);
    rig.page().keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    rig.laneSelection().select(rig.lanes().getLane(0), true);
    rig.operations().togglePower();
    // Rendering to an image runs the paint code of the whole page with the strange lane present.
    rig.page().createComponentSnapshot(rig.page().getLocalBounds());
    rig.operations().deleteLanes({rig.lanes().getLane(0)});
    EXPECT_EQ(rig.lanes().size(), 1);
    // The unknown lane must survive a delete and undo like any other.
    rig.history().undo();
    EXPECT_EQ(rig.lanes().size(), 2);
}
