/*
 * Runs the undoable actions on automation curves and the loading of curve documents against a real
 * AutomationCurves collection. A test makes an action, performs and undoes it, and compares the
 * curve's text from describe() with the expected one. Listeners on the collection, its disposer or
 * a single curve count what is announced, and the registry shows which curves offer a sink
 * provider. Edits of segments do not broadcast by themselves; the notify actions wrapped around
 * them do. The last test loads documents at and just beyond the size limits.
 */
#include "ArrangementTestSupport.h"

#include "arrangement/AddNewCurveAction.h"
#include "arrangement/AutomationCurves.h"
#include "arrangement/CurveActions.h"
#include "arrangement/CurveSinkProvider.h"
#include "foundation/notification/AsyncButler.h"
#include "foundation/settings/ColourPalette.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/NotifyAction.h"
#include "mappings/base/SinkProviders.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using arrange::AutomationCurves;
using arrange::Curve;
using arrange::CurveSegment;
using namespace arrangeTest;

namespace
{

// Logs the ids of curves as the collection disposes of them. It unregisters in its destructor, so
// it has to be declared after the collection and go before it.
struct RemovedCurves : AutomationCurves::CurveDisposer::Listener
{
    explicit RemovedCurves(AutomationCurves& c) : curves(c) { curves.getDisposer().addListener(this); }
    ~RemovedCurves() override { curves.getDisposer().removeListener(this); }
    // Keeps the id and not the pointer, because the curve is on its way out when this is called.
    void disposing(Curve* curve) override { ids.push_back(curve->getId()); }

    AutomationCurves& curves;
    std::vector<int> ids;
};

/** Everything an action may change of a curve, as text. */
juce::String describe(const Curve& curve)
{
    // The open property groups are not part of the text, so a test that cares about them has to
    // check them separately.
    juce::String text =
        curve.getName() + " " + curve.getColour().toString() + (curve.isEnabled() ? " on" : " off");
    for (int i = 0; i < curve.getNumSegments(); ++i)
    {
        const auto s = curve.getSegment(i);
        // Whole numbers appear without decimals, so a segment of 1.0, 0.25 and 960 reads "[1 0.25
        // 960]"; the expected texts below depend on that.
        text << " [" << s.start << " " << s.curvature << " " << (juce::int64)s.length << "]";
    }
    return text;
}

// Starts each test with curve 3, "filter", which rises in a straight line from 0 to 1 over 960
// ticks and then falls to 0.5 over another 960.
class CurveActionsTest : public ::testing::Test
{
protected:
    CurveActionsTest()
    {
        // The registry is attached first, so curve 3 is entered in it on creation.
        curves.setSinkProviders(&registry);
        auto* curve = curves.createCurve(3, "filter");
        for (const CurveSegment s : {CurveSegment{0.0, 0.5, 960}, {1.0, 0.25, 960}, {0.5, 0.5, 0}})
            curve->insertSegment(-1, s.start, s.curvature, s.length);
    }

    // Detaching takes the remaining curves out of the registry while both still exist.
    ~CurveActionsTest() override { curves.setSinkProviders(nullptr); }

    // Looks the curve up on each call, because removing it and undoing that leaves a different
    // object under the same id. Curve 3 must exist, as the result of find() is not checked.
    Curve& curve() { return *curves.find(3); }

    zu::AsyncButler butler{nullptr};
    controller::SinkProviders registry;
    // Declared last, so it is destroyed first, while the butler and the registry it uses are still
    // there.
    AutomationCurves curves{butler};
};

} // namespace

TEST_F(CurveActionsTest, EachCurveEditPerformsUndoesAndRedoes)
{
    // make builds the action from the collection, and after is the text of curve 3 once the action
    // has been performed.
    struct Case
    {
        const char* name;
        std::function<std::shared_ptr<AbstractAction>(AutomationCurves&)> make;
        const char* after;
    };
    const auto red = juce::Colours::red;
    const Case cases[] = {
        {"edit segment",
         [](AutomationCurves& c) {
             // The segment before the edit comes first and the new one second, followed by the
             // index; the first one matches what segment 1 holds at that time.
             return arrange::makeEditSegmentAction(c, 3, {1.0, 0.25, 960}, {0.75, 0.9, 480}, 1);
         },
         "filter ff75bcb2 on [0 0.5 960] [0.75 0.9 480] [0.5 0.5 0]"},
        {"insert segment",
         [](AutomationCurves& c) {
             // The new segment goes in front of the one now at index 1, which moves to index 2.
             return arrange::makeInsertSegmentAction(c, 3, {0.2, 0.5, 100}, 1);
         },
         "filter ff75bcb2 on [0 0.5 960] [0.2 0.5 100] [1 0.25 960] [0.5 0.5 0]"},
        {"append segment",
         [](AutomationCurves& c) {
             // Index -1 means the end: here it appends, and in the removal below it takes the last
             // segment.
             return arrange::makeInsertSegmentAction(c, 3, {0.1, 0.5, 0}, -1);
         },
         "filter ff75bcb2 on [0 0.5 960] [1 0.25 960] [0.5 0.5 0] [0.1 0.5 0]"},
        {"remove segment", [](AutomationCurves& c) { return arrange::makeRemoveSegmentAction(c, 3, 0); },
         "filter ff75bcb2 on [1 0.25 960] [0.5 0.5 0]"},
        {"remove last segment",
         [](AutomationCurves& c) { return arrange::makeRemoveSegmentAction(c, 3, -1); },
         "filter ff75bcb2 on [0 0.5 960] [1 0.25 960]"},
        {"rename",
         [](AutomationCurves& c) { return arrange::makeCurveRenameAction(c, 3, "filter", "cutoff"); },
         "cutoff ff75bcb2 on [0 0.5 960] [1 0.25 960] [0.5 0.5 0]"},
        {"colour",
         [red](AutomationCurves& c)
         { return arrange::makeColourCurveAction(c, 3, c.find(3)->getColour(), red); },
         "filter ffff0000 on [0 0.5 960] [1 0.25 960] [0.5 0.5 0]"},
        {"disable", [](AutomationCurves& c) { return arrange::makeCurveEnablementAction(c, 3, false); },
         "filter ff75bcb2 off [0 0.5 960] [1 0.25 960] [0.5 0.5 0]"},
    };

    // Fixes the colour that the expected texts contain. It has to happen before the starting text
    // is taken.
    curve().setColour(juce::Colour(0xff75bcb2));
    const auto before = describe(curve());

    for (const auto& c : cases)
    {
        // Made only when its turn comes, with the curve back in its starting state; the colour
        // action reads the current colour as the old one.
        const auto action = c.make(curves);
        ASSERT_TRUE(action->perform()) << c.name;
        EXPECT_EQ(describe(curve()), c.after) << c.name;
        ASSERT_TRUE(action->undo()) << c.name;
        EXPECT_EQ(describe(curve()), before) << c.name;
        // Redo is a second perform() on the same action object, so an action must not use up its
        // data the first time.
        ASSERT_TRUE(action->perform()) << c.name;
        EXPECT_EQ(describe(curve()), c.after) << c.name;
        // Leaves the curve as it was, because the cases share it and the expected texts all start
        // from the same state.
        ASSERT_TRUE(action->undo()) << c.name;
    }
}

TEST_F(CurveActionsTest, SegmentEditsNotifyThroughTheCurveNotifyActionOnly)
{
    BroadcastCounter broadcasts(curve());
    const auto bare = arrange::makeEditSegmentAction(curves, 3, {0.0, 0.5, 960}, {0.3, 0.5, 960}, 0);
    // This edit is not undone, so segment 0 starts at 0.3 from here on; the checks below look only
    // at broadcasts and the number of segments.
    ASSERT_TRUE(bare->perform());
    EXPECT_EQ(broadcasts.count, 0);

    const std::shared_ptr<AbstractAction> notified = arrange::makeCurveNotifyAction(
        curves, 3, arrange::makeInsertSegmentAction(curves, 3, {0.4, 0.5, 10}, 0));
    ASSERT_TRUE(notified->perform());
    ASSERT_TRUE(notified->undo());
    // One broadcast for perform() and one for undo(); the bare edit added none.
    EXPECT_EQ(broadcasts.count, 2);

    // A segment the curve does not have: refused, nothing changed, no broadcast.
    const auto outside = arrange::makeCurveNotifyAction(
        curves, 3, arrange::makeEditSegmentAction(curves, 3, {}, {0.3, 0.5, 960}, 7));
    // The curve has segments 0 to 2, so index 7 makes the inner action fail, and the wrapper
    // passes the failure on without broadcasting.
    EXPECT_FALSE(outside->perform());
    EXPECT_EQ(broadcasts.count, 2);
    EXPECT_EQ(curve().getNumSegments(), 3);
}

TEST_F(CurveActionsTest, ANewCurveTakesTheFreeIdAFreeNameAndOneFlatSegment)
{
    RemovedCurves disposals(curves);
    BroadcastCounter broadcasts(curves);

    // The id and the name are fixed when the action is made, not when it is performed. Curve 3
    // exists, yet the free id is 1, so gaps below used ids are filled.
    const auto first = makeNotifyAction(
        curves, arrange::makeAddNewCurveAction(curves, curves.freeId(), curves.uniqueName()));
    ASSERT_TRUE(first->perform());
    const auto* made = curves.find(1);
    // Stops the test if the curve is missing, since the following lines use the pointer.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getName(), "automation curve");
    EXPECT_EQ(made->getColour(), colourPalette::get(8));
    EXPECT_TRUE(made->isEnabled());
    ASSERT_EQ(made->getNumSegments(), 1);
    EXPECT_EQ(made->getSegment(0), (CurveSegment{0.0, 0.5, 0}));
    EXPECT_NE(registry.find("curve-1"), nullptr);
    EXPECT_EQ(broadcasts.count, 1);

    // Made only after the first action has been performed; earlier, both would have been given id
    // 1 and the same name.
    const auto second = makeNotifyAction(
        curves, arrange::makeAddNewCurveAction(curves, curves.freeId(), curves.uniqueName()));
    ASSERT_TRUE(second->perform());
    EXPECT_EQ(curves.find(2)->getName(), "automation curve (2)");

    // Undone in reverse order, as an undo history would do, which is why the disposals read 2 and
    // then 1.
    ASSERT_TRUE(second->undo());
    ASSERT_TRUE(first->undo());
    EXPECT_EQ(curves.getNumCurves(), 1);
    EXPECT_EQ(disposals.ids, (std::vector<int>{2, 1}));
    EXPECT_EQ(registry.find("curve-1"), nullptr);
    // Two performs and two undos, with one broadcast each.
    EXPECT_EQ(broadcasts.count, 4);

    ASSERT_TRUE(first->perform());
    // The redo builds the curve anew with a single segment, not with one more than before.
    EXPECT_EQ(curves.find(1)->getNumSegments(), 1);
}

TEST_F(CurveActionsTest, ARemovedCurveComesBackWithItsColourOpenGroupsAndSegments)
{
    curve().setColour(juce::Colours::orange);
    // Sets one group closed and one open, so that a curve coming back with all groups in the same
    // state would fail one of the two checks.
    curve().getPropertiesSettings().closeGroup("General");
    curve().getPropertiesSettings().openGroup("Mapping");
    curve().setEnabled(false);
    const auto before = describe(curve());
    // Created after the setup, so both listeners see only what the action causes.
    RemovedCurves disposals(curves);
    BroadcastCounter broadcasts(curves);

    const auto action = makeNotifyAction(curves, arrange::makeRemoveCurveAction(curves, 3));
    ASSERT_TRUE(action->perform());
    EXPECT_EQ(curves.find(3), nullptr);
    EXPECT_EQ(disposals.ids, std::vector<int>{3});
    EXPECT_EQ(registry.find("curve-3"), nullptr);

    ASSERT_TRUE(action->undo());
    // Has to stop the test on failure, because curve() would dereference a null pointer.
    ASSERT_NE(curves.find(3), nullptr);
    // Replacing the one word in the old text checks that the name, colour and segments are
    // unchanged while the curve is enabled again.
    EXPECT_EQ(describe(curve()), before.replace(" off", " on")); // it comes back enabled
    EXPECT_FALSE(curve().getPropertiesSettings().isGroupOpen("General"));
    EXPECT_TRUE(curve().getPropertiesSettings().isGroupOpen("Mapping"));
    EXPECT_NE(registry.find("curve-3"), nullptr);
    EXPECT_EQ(broadcasts.count, 2);

    ASSERT_TRUE(action->perform());
    EXPECT_EQ(curves.getNumCurves(), 0);
}

TEST_F(CurveActionsTest, HostileDocumentsLoadWithinTheLimitsOrAreRefusedBeforeAnythingIsMade)
{
    // Built as elements, back to front: appending walks a child list, and
    // documents of 65,536 segments would take long to build that way.
    const auto segmentOf = [](const juce::String& start, const juce::String& length)
    {
        // The caller gets a bare pointer that has to be added to a parent element, which then owns
        // and deletes it.
        auto* segment = new juce::XmlElement("CurveSegment");
        segment->createNewChildElement("Start")->addTextElement(start);
        segment->createNewChildElement("Curvature")->addTextElement("0.5");
        segment->createNewChildElement("Length")->addTextElement(length);
        return segment;
    };
    const auto addSegment =
        [&](juce::XmlElement& curve, const juce::String& start, const juce::String& length)
    { curve.addChildElement(segmentOf(start, length)); };
    // Curve elements with ids 1..count (or all with id 1), each a chain of the given number of segments.
    const auto curvesOf = [&](int count, int segments, bool oneId = false)
    {
        auto document = std::make_unique<juce::XmlElement>("AutomationCurves");
        // Counting down and putting each curve in front gives ascending ids without walking the
        // list.
        for (int i = count; i >= 1; --i)
        {
            auto* curve = new juce::XmlElement("Curve");
            curve->setAttribute("Id", oneId ? 1 : i);
            // The segment of length 0 goes in first and is pushed to the end by the others, so it
            // closes the chain. With the segments - 1 of length 10 in front of it, the curve has
            // exactly the number asked for.
            curve->prependChildElement(segmentOf("0.5", "0"));
            for (int n = 1; n < segments; ++n)
                curve->prependChildElement(segmentOf("0.5", "10"));
            document->prependChildElement(curve);
        }
        return document;
    };

    auto extremes = std::make_unique<juce::XmlElement>("AutomationCurves");
    // The lowest id used here and the largest one a 32-bit int can hold.
    for (const auto id : {0, 2147483647})
    {
        auto* curve = extremes->createNewChildElement("Curve");
        curve->setAttribute("Id", id);
        addSegment(*curve, "NaN", "nan");
    }

    struct Case
    {
        const char* name;
        std::unique_ptr<juce::XmlElement> document;
        bool loads;
        int curves;
    };
    // The first four cases sit in pairs exactly at a limit and one above it. In the fifth, neither
    // element exceeds the segment limit alone, but both name the same curve.
    Case cases[] = {
        {"1,024 curves", curvesOf(AutomationCurves::maxCurves, 1), true, 1024},
        {"1,025 curves", curvesOf(AutomationCurves::maxCurves + 1, 1), false, 0},
        {"65,536 segments", curvesOf(1, AutomationCurves::maxSegmentsPerCurve), true, 1},
        {"65,537 segments", curvesOf(1, AutomationCurves::maxSegmentsPerCurve + 1), false, 0},
        {"65,537 segments over two elements of one id", curvesOf(2, 32769, true), false, 0},
        {"ids 0 and 2^31 - 1 with NaN segments", std::move(extremes), true, 2},
    };

    for (const auto& c : cases)
    {
        AutomationCurves loaded(butler);
        // Declared after the collection, so it unregisters from the disposer before that is
        // destroyed.
        RemovedCurves disposals(loaded);
        EXPECT_EQ(loaded.load(*c.document), c.loads) << c.name;
        EXPECT_EQ(loaded.getNumCurves(), c.curves) << c.name;
        if (!c.loads)
        {
            // Curves made and then dropped would have passed through the disposer, so an empty
            // list shows that none were created.
            EXPECT_TRUE(disposals.ids.empty()) << c.name << ": refused before any curve was made";
        }
        else if (c.curves == 2)
        {
            // A start and a length that are not numbers are both read as 0, while the valid
            // curvature of 0.5 is kept.
            EXPECT_EQ(loaded.find(2147483647)->getSegment(0), (CurveSegment{0.0, 0.5, 0}));
            EXPECT_EQ(loaded.find(0)->getSegment(0).start, 0.0);
        }
    }
}
