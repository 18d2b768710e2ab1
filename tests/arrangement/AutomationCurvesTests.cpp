/*
 * Checks the document section that owns the automation curves, from creating and naming them to
 * saving, loading and removing them. A curve is a chain of segments, each with a start value, a
 * curvature and a length in ticks, and a loaded chain must end with a segment of length 0. Loading
 * clamps single values but refuses a broken chain as a whole. Removal is reported through the
 * section's disposer, while changes of a curve's name or colour go out as the curve's own
 * broadcasts.
 */
#include "ArrangementTestSupport.h"

#include "arrangement/AutomationCurves.h"
#include "core/document/DocumentSections.h"
#include "foundation/notification/AsyncButler.h"
#include "foundation/settings/ColourPalette.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <vector>

using arrange::AutomationCurves;
using arrange::Curve;
using arrange::CurveSegment;
using namespace arrangeTest;

namespace
{

// Registers itself for its own lifetime, so it must be declared after the section it listens to
// and be destroyed before it.
struct CurveDisposals : AutomationCurves::CurveDisposer::Listener
{
    explicit CurveDisposals(AutomationCurves& c) : curves(c) { curves.getDisposer().addListener(this); }
    ~CurveDisposals() override { curves.getDisposer().removeListener(this); }
    // Reads the id from the curve, which works because the disposer reports before the curve is
    // deleted.
    void disposing(Curve* curve) override { ids.push_back(curve->getId()); }

    AutomationCurves& curves;
    std::vector<int> ids;
};

class AutomationCurvesTest : public ::testing::Test
{
protected:
    // Needs at least one curve, since save returns false for an empty section.
    juce::XmlElement saved()
    {
        juce::XmlElement element("AutomationCurves");
        EXPECT_TRUE(curves.save(element));
        return element;
    }

    // The id must be free, as createCurve gives null for a taken one. The segments are appended
    // without a check of the chain, so a test can also build a curve with none.
    Curve& addCurve(int id, std::vector<CurveSegment> segments)
    {
        auto* curve = curves.createCurve(id, "c" + juce::String(id));
        for (const auto& s : segments)
            curve->insertSegment(-1, s.start, s.curvature, s.length);
        return *curve;
    }

    // Takes the numbers as text so that tests can pass values no number type could hold, such as
    // "abc" or "1e999".
    juce::String segmentXml(const juce::String& start, const juce::String& curvature,
                            const juce::String& length)
    {
        return "<CurveSegment><Start>" + start + "</Start><Curvature>" + curvature + "</Curvature><Length>" +
               length + "</Length></CurveSegment>";
    }

    zu::AsyncButler butler{nullptr};
    AutomationCurves curves{butler};
};

} // namespace

TEST_F(AutomationCurvesTest, LoadsTheFixtureAndSavesItBackUnchanged)
{
    const auto fixture = readFixture("curves.xml");
    ASSERT_NE(fixture, nullptr);
    BroadcastCounter broadcasts(curves);

    ASSERT_TRUE(curves.load(*fixture));
    // One broadcast for the whole load, not one for each of the two curves.
    EXPECT_EQ(broadcasts.count, 1);

    ASSERT_EQ(curves.getNumCurves(), 2);
    auto* first = curves.curveAt(0);
    EXPECT_EQ(first->getId(), 1);
    EXPECT_EQ(first->getName(), "Filter cutoff");
    EXPECT_EQ(first->getColour(), juce::Colour(0xff1976d2));
    ASSERT_EQ(first->getNumSegments(), 3);
    EXPECT_EQ(first->getSegment(1), (CurveSegment{1.0, 0.75, 1920}));
    // Curve 4 keeps the transparent default colour; loading does not replace it with the palette
    // colour of its id.
    EXPECT_EQ(curves.find(4)->getColour(), juce::Colour());
    EXPECT_FALSE(curves.find(4)->getPropertiesSettings().isGroupOpen("General"));
    EXPECT_EQ(curves.find(2), nullptr);

    const auto element = saved();
    // The false makes the order of attributes count as well.
    EXPECT_TRUE(element.isEquivalentTo(fixture.get(), false)) << element.toString();
}

TEST_F(AutomationCurvesTest, ANewCurveTakesTheFreeIdAndNameAndThePaletteColourOfItsId)
{
    EXPECT_EQ(curves.freeId(), 1);
    EXPECT_EQ(curves.uniqueName(), "automation curve");

    auto* curve = curves.createCurve(curves.freeId(), curves.uniqueName());
    ASSERT_NE(curve, nullptr);
    // Entry 8 belongs to id 1: (1 * 5701 + 6571) % 42 = 12272 % 42 = 8.
    EXPECT_EQ(curve->getColour(), colourPalette::get(8));
    EXPECT_TRUE(curve->isEnabled());
    EXPECT_TRUE(curve->getPropertiesSettings().isGroupOpen("General"));
    EXPECT_EQ(curve->getNumSegments(), 0);

    // Leaves a gap at id 2, which freeId must fill instead of going on from the highest id. The
    // name takes the suffix (2), so the next free one is (3).
    curves.createCurve(3, "automation curve (2)");
    EXPECT_EQ(curves.freeId(), 2);
    EXPECT_EQ(curves.uniqueName(), "automation curve (3)");

    EXPECT_EQ(curves.createCurve(3, "taken"), nullptr);
    // The refused call must not have renamed the curve that holds the id.
    EXPECT_EQ(curves.find(3)->getName(), "automation curve (2)");
    EXPECT_EQ(curves.getNumCurves(), 2);
}

TEST_F(AutomationCurvesTest, SavingWithoutCurvesWritesNoElementAndLoadingThatLeavesTheSectionEmpty)
{
    juce::XmlElement element("AutomationCurves");
    EXPECT_FALSE(curves.save(element));

    DocumentSections sections;
    sections.add("AutomationCurves", curves);
    juce::XmlElement program("Program");
    sections.save(program);
    EXPECT_EQ(program.getNumChildElements(), 0);

    // Gives the load something to remove: a program without the element has to empty the section,
    // not leave it as it was.
    addCurve(2, {{0.5, 0.5, 0}});
    EXPECT_TRUE(sections.load(program));
    EXPECT_EQ(curves.getNumCurves(), 0);
}

TEST_F(AutomationCurvesTest, LoadingClampsSegmentValuesIntoTheirRanges)
{
    struct Case
    {
        const char* start;
        const char* curvature;
        const char* length;
        CurveSegment expected;
    };
    // Starts and curvatures are held within 0 to 1 and lengths at 0 or more. "1e999" reads as
    // infinity and ends at 1, while not-a-number, empty and non-numeric text become 0. A length
    // too long for 64 bits stops at the largest value.
    const Case cases[] = {
        {"1.7", "0.5", "-4", {1.0, 0.5, 0}},
        {"-0.5", "2", "0", {0.0, 1.0, 0}},
        {"1e999", "-1e999", "0", {1.0, 0.0, 0}},
        {"nan", "NaN", "0", {0.0, 0.0, 0}},
        {"", "", "", {0.0, 0.0, 0}},
        {"abc", "0.25", "99999999999999999999999", {0.0, 0.25, std::numeric_limits<std::int64_t>::max()}},
    };

    for (const auto& c : cases)
    {
        // A trailing zero-length segment keeps the curve valid whatever the case's length is.
        const auto text = "<AutomationCurves><Curve Id='1'>" + segmentXml(c.start, c.curvature, c.length) +
                          segmentXml("0", "0", "0") + "</Curve></AutomationCurves>";
        // A section of its own for each case, so that no curve is carried over.
        AutomationCurves loaded(butler);
        ASSERT_TRUE(loaded.load(*parse(text))) << text;
        EXPECT_EQ(loaded.find(1)->getSegment(0), c.expected) << text;
    }
}

TEST_F(AutomationCurvesTest, ACurveThatBreaksTheSegmentChainRefusesTheLoadAndLeavesNoCurves)
{
    const juce::String good = "<Curve Id='1'>" + segmentXml("0.5", "0.5", "0") + "</Curve>";
    // The first curve has no segment and the second ends with length 960 instead of 0. In the
    // third, the segments of curve 1 become 0, 960, so a chain that was valid by itself is broken
    // by the addition.
    const juce::String cases[] = {
        "<Curve Id='2'/>", "<Curve Id='2'>" + segmentXml("0.5", "0.5", "960") + "</Curve>",
        "<Curve Id='1'>" + segmentXml("0.5", "0.5", "960") + "</Curve>", // adds to the good curve 1
    };

    for (const auto& bad : cases)
    {
        AutomationCurves loaded(butler);
        // Declared after the section, so that it leaves the disposer's listeners before the
        // section is destroyed.
        CurveDisposals disposals(loaded);
        BroadcastCounter broadcasts(loaded);

        EXPECT_FALSE(loaded.load(*parse("<AutomationCurves>" + good + bad + "</AutomationCurves>"))) << bad;
        EXPECT_EQ(loaded.getNumCurves(), 0) << bad;
        // Curve 1 had already been made when the bad one turned up, so dropping it goes through
        // the disposer.
        EXPECT_FALSE(disposals.ids.empty()) << bad;
        EXPECT_EQ(broadcasts.count, 0) << bad;
    }
}

TEST_F(AutomationCurvesTest, ASecondCurveWithALoadedIdAddsToTheFirst)
{
    ASSERT_TRUE(curves.load(*parse("<AutomationCurves>"
                                   "<Curve Id='3'><Name>first</Name><Colour>ff000010</Colour>" +
                                   segmentXml("0.1", "0.5", "0") +
                                   "<OpenPropertyGroups><El>A</El></OpenPropertyGroups></Curve>"
                                   "<Curve Id='3'><Name>second</Name><Colour>ff000020</Colour>" +
                                   segmentXml("0.2", "0.5", "0") +
                                   "<OpenPropertyGroups><El>B</El></OpenPropertyGroups></Curve>"
                                   "</AutomationCurves>")));

    ASSERT_EQ(curves.getNumCurves(), 1);
    auto* curve = curves.find(3);
    // The name comes from the first element and the colour from the second, while the segments of
    // both are joined.
    EXPECT_EQ(curve->getName(), "first");
    EXPECT_EQ(curve->getColour(), juce::Colour(0xff000020));
    EXPECT_EQ(curve->getNumSegments(), 2);
    // The open groups are replaced, not merged: the second list holds only B, so A counts as
    // closed.
    EXPECT_FALSE(curve->getPropertiesSettings().isGroupOpen("A"));
    EXPECT_TRUE(curve->getPropertiesSettings().isGroupOpen("B"));
}

TEST_F(AutomationCurvesTest, TheEnabledFlagIsNotSavedAndSignalsItsChangesAsynchronously)
{
    auto& curve = addCurve(1, {{0.5, 0.5, 0}});
    const auto before = curve.getChangeCount();

    // The second call finds the flag already off, so the change count rises by one, not two.
    curve.setEnabled(false);
    curve.setEnabled(false);
    EXPECT_FALSE(curve.isEnabled());
    EXPECT_EQ(curve.getChangeCount(), before + 1);

    AutomationCurves reloaded(butler);
    ASSERT_TRUE(reloaded.load(saved()));
    // The flag was off when the curve was saved; the reloaded curve is enabled because the XML
    // does not carry it.
    EXPECT_TRUE(reloaded.find(1)->isEnabled());
}

TEST_F(AutomationCurvesTest, ClearAndRemovalTellTheDisposerFirstAndDoNotBroadcast)
{
    addCurve(5, {{0.5, 0.5, 0}});
    addCurve(2, {{0.5, 0.5, 0}});
    addCurve(9, {{0.5, 0.5, 0}});
    CurveDisposals disposals(curves);
    BroadcastCounter broadcasts(curves);

    curves.removeCurve(9);
    // The id is no longer there, so the repeated removal does nothing and reports nothing.
    curves.removeCurve(9);
    EXPECT_EQ(disposals.ids, std::vector<int>{9});

    curves.clear();
    // After the 9 removed above, clear reports 2 before 5: by rising id, not in the order of
    // creation.
    EXPECT_EQ(disposals.ids, (std::vector<int>{9, 2, 5}));
    EXPECT_EQ(curves.getNumCurves(), 0);
    EXPECT_EQ(broadcasts.count, 0);

    curves.setDefault();
    // The section's default is to hold no curves at all.
    EXPECT_EQ(curves.getNumCurves(), 0);
}

TEST_F(AutomationCurvesTest, CurveNameAndColourBroadcastOnlyWhenTheyChange)
{
    auto& curve = addCurve(1, {{0.5, 0.5, 0}});
    BroadcastCounter broadcasts(curve);

    curve.setName(curve.getName());
    curve.setColour(curve.getColour());
    // A new segment is no change of name or colour, so the curve's broadcaster stays silent here
    // too.
    curve.insertSegment(-1, 0.1, 0.5, 0);
    EXPECT_EQ(broadcasts.count, 0);

    curve.setName("renamed");
    curve.setColour(juce::Colours::blue);
    EXPECT_EQ(broadcasts.count, 2);
}

TEST_F(AutomationCurvesTest, FindSegmentMapsTicksOntoTheChain)
{
    auto& curve = addCurve(1, {{0.0, 0.5, 960}, {1.0, 0.5, 960}, {0.25, 0.5, 0}});

    // The segments cover ticks 0 to 959 and 960 to 1919, and the last starts at 1920 with no
    // length. It also answers for ticks past the end and for negative ones.
    const std::pair<std::int64_t, int> cases[] = {{0, 0},    {959, 0},   {960, 1}, {1919, 1},
                                                  {1920, 2}, {50000, 2}, {-5, 2}};
    for (const auto& [tick, index] : cases)
        EXPECT_EQ(curve.findSegment(tick), index) << tick;

    EXPECT_EQ(curve.getSegmentTick(0), 0);
    EXPECT_EQ(curve.getSegmentTick(2), 1920);
    // The delta is the next start minus this one, 1.0 - 0.0, and the direction is its sign:
    // segment 1 falls from 1.0 to 0.25. The last segment has no successor and gives 0.
    EXPECT_EQ(curve.getDelta(0), 1.0);
    EXPECT_EQ(curve.getDirection(1), -1.0);
    EXPECT_EQ(curve.getDirection(2), 0.0);
    // Without segments there is no index to give, hence -1.
    EXPECT_EQ(addCurve(2, {}).findSegment(0), -1);
}

TEST_F(AutomationCurvesTest, HugeLoadedLengthsPinTheTickSumsInsteadOfOverflowing)
{
    // The largest 64-bit signed value, so adding the second length to the first would overflow.
    const auto big = "9223372036854775807";
    ASSERT_TRUE(curves.load(*parse("<AutomationCurves><Curve Id='1'>" + segmentXml("0", "0.5", big) +
                                   segmentXml("1", "0.5", big) + segmentXml("0", "0.5", "0") +
                                   "</Curve></AutomationCurves>")));

    auto* curve = curves.find(1);
    const auto maxTick = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(curve->getSegmentTick(2), maxTick);
    // The first segment covers every tick below the maximum. The second starts and ends at the
    // pinned maximum, so it covers nothing, and the maximum itself falls to the last.
    EXPECT_EQ(curve->findSegment(maxTick - 1), 0);
    EXPECT_EQ(curve->findSegment(maxTick), 2);
}

TEST(CurveColour, DefaultColourFollowsThePaletteFormulaForEveryId)
{
    // The entries work out as 8 for id 1, 39 for id 2 and 19 for id 0.
    const std::pair<int, int> cases[] = {{1, 8}, {2, (2 * 5701 + 6571) % 42}, {0, 6571 % 42}};
    for (const auto& [id, entry] : cases)
        EXPECT_EQ(Curve::defaultColourForId(id), colourPalette::get(entry)) << id;

    // Ids the program never makes still give a palette colour, without overflow.
    EXPECT_EQ(Curve::defaultColourForId(INT_MAX), colourPalette::get((int)((INT_MAX * 5701LL + 6571) % 42)));
    // The sum is negative and a C++ remainder keeps the sign, so the entry asked for here is -1;
    // the palette lookup must accept entries below 0.
    EXPECT_EQ(Curve::defaultColourForId(INT_MIN), colourPalette::get((int)((INT_MIN * 5701LL + 6571) % 42)));
}
