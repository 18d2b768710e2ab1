/*
 * Checks the controller source that stands for one automation curve, from the tag that names it to
 * the source the provider creates. The provider looks the tag's id up in the curves section and
 * yields a source only if that curve exists. The source then follows its curve's name, and keeps
 * the last name and the id once the curve is removed.
 */
#include "ArrangementTestSupport.h"

#include "arrangement/AutomationCurveSource.h"
#include "arrangement/AutomationCurveSourceProvider.h"
#include "arrangement/AutomationCurves.h"
#include "foundation/notification/AsyncButler.h"
#include "mappings/base/SourceProviders.h"

#include <gtest/gtest.h>

using arrangeTest::BroadcastCounter;
using controller::makeAutomationCurveSourceTag;

namespace
{

class AutomationCurveSourceTest : public ::testing::Test
{
protected:
    // The id must be free: createCurve returns null for a taken one, and the result is
    // dereferenced here.
    arrange::Curve& addCurve(int id, const juce::String& name)
    {
        auto* curve = curves.createCurve(id, name);
        curve->insertSegment(-1, 0.5, 0.5, 0);
        return *curve;
    }

    // The order of these members matters: the curves are built on the butler and the provider on
    // the curves, so each is destroyed before what it refers to.
    zu::AsyncButler butler{nullptr};
    arrange::AutomationCurves curves{butler};
    controller::AutomationCurveSourceProvider provider{curves};
};

} // namespace

TEST_F(AutomationCurveSourceTest, ACurveOfTheSectionGivesANumericSourceNamedAfterIt)
{
    addCurve(4, "Cutoff");
    controller::SourceProviders registry;
    registry.add(provider);

    // The tag holds the id as text, together with the owner id under which the registry finds the
    // provider.
    const auto tag = makeAutomationCurveSourceTag(4);
    EXPECT_EQ(tag.getString("OwnerId"), "automationCurve");
    EXPECT_EQ(tag.getString("Id"), "4");
    ASSERT_EQ(registry.find("automationCurve"), &provider);

    auto source = provider.createSource(tag);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getTag(), tag);
    EXPECT_EQ(source->getKind(), controller::SourceKind::numeric);
    EXPECT_EQ(source->getDescription(true), "Automation Cutoff");
    EXPECT_EQ(source->getDescription(false), "Cutoff");
}

TEST_F(AutomationCurveSourceTest, ATagNamingNoCurveOfTheSectionYieldsNoSource)
{
    addCurve(1, "one");
    controller::Tag withoutId;
    withoutId.setString("OwnerId", "automationCurve");

    // An id without a curve and a tag without an id both end in null, not in an empty source.
    EXPECT_EQ(provider.createSource(makeAutomationCurveSourceTag(2)), nullptr);
    EXPECT_EQ(provider.createSource(withoutId), nullptr);
}

TEST_F(AutomationCurveSourceTest, ItMatchesOnlyValuesOfItsOwnCurve)
{
    addCurve(3, "three");
    auto source = provider.createSource(makeAutomationCurveSourceTag(3));
    ASSERT_NE(source, nullptr);

    EXPECT_TRUE(source->matchesAutomationCurve(3));
    EXPECT_FALSE(source->matchesAutomationCurve(4));
    // The same number 3 asked for as another kind of origin must not match.
    EXPECT_FALSE(source->matchesPluginParameter(3));
    EXPECT_FALSE(source->matchesInternal(3));
}

TEST_F(AutomationCurveSourceTest, ARenameOfItsCurveBroadcastsOnceAndOtherCurveChangesNothing)
{
    auto& curve = addCurve(1, "Cutoff");
    auto& other = addCurve(2, "Pan");
    auto source = provider.createSource(makeAutomationCurveSourceTag(1));
    ASSERT_NE(source, nullptr);
    BroadcastCounter broadcasts(*source);

    curve.setName("Resonance");
    EXPECT_EQ(broadcasts.count, 1);
    EXPECT_EQ(source->getDescription(false), "Resonance");

    // An equal name, a new colour and the renaming of another curve all leave the count at 1.
    curve.setName("Resonance");
    curve.setColour(juce::Colours::red);
    other.setName("Width");
    EXPECT_EQ(broadcasts.count, 1);
}

TEST_F(AutomationCurveSourceTest, ASourceOutlivingItsCurveKeepsItsNameAndIdAndDiesSafely)
{
    addCurve(5, "Drive");
    auto source = provider.createSource(makeAutomationCurveSourceTag(5));
    ASSERT_NE(source, nullptr);

    // The source is still held, so it has to let go of the curve and answer from what it
    // remembers.
    curves.removeCurve(5);
    EXPECT_EQ(static_cast<controller::AutomationCurveSource&>(*source).getCurve(), nullptr);
    EXPECT_EQ(source->getDescription(true), "Automation Drive");
    EXPECT_TRUE(source->matchesAutomationCurve(5));

    // The id is in use again when the source is destroyed, so its end meets a different curve
    // under its old id.
    addCurve(5, "Later");
    source.reset();
}
