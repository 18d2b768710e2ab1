/*
 * Checks how an automation curve offers itself as a target for controller mappings. Each curve has
 * a sink provider with the owner id "curve-" plus its number; the provider creates a sink from a
 * tag, and the sink switches the curve on and off. The collection enters the providers of its
 * curves in a registry while one is attached, and takes them out when a curve, the collection or
 * the attachment goes.
 */
#include "ArrangementTestSupport.h"

#include "arrangement/AutomationCurves.h"
#include "arrangement/CurveEnableSink.h"
#include "arrangement/CurveSinkProvider.h"
#include "foundation/notification/AsyncButler.h"
#include "mappings/base/SinkProviders.h"
#include "patch/dataflow/CallState.h"

#include <gtest/gtest.h>

using arrange::AutomationCurves;
using arrange::Curve;
using arrange::CurveEnableSink;
using arrangeTest::BroadcastCounter;

namespace
{

class CurveMappingTargetTest : public ::testing::Test
{
protected:
    // The id must not be in use, because createCurve() returns null in that case and the pointer
    // is used unchecked.
    Curve& addCurve(int id, const juce::String& name = "curve")
    {
        auto* curve = curves.createCurve(id, name);
        curve->insertSegment(-1, 0.5, 0.5, 0);
        return *curve;
    }

    zu::AsyncButler butler{nullptr};
    controller::SinkProviders registry;
    // Goes first on destruction, so it can still take its curves out of the registry declared
    // above it.
    AutomationCurves curves{butler};
};

} // namespace

TEST_F(CurveMappingTargetTest, TheProviderIsNamedAfterTheCurveAndFollowsItsRenames)
{
    auto& curve = addCurve(7, "Cutoff");
    auto& provider = curve.getSinkProvider();
    EXPECT_EQ(provider.getOwnerId(), "curve-7");
    EXPECT_EQ(provider.getName(), "Cutoff");

    BroadcastCounter broadcasts(provider);
    curve.setName("Resonance");
    EXPECT_EQ(provider.getName(), "Resonance");
    // The provider announces the rename itself and does so at once, with no dispatch by the
    // butler.
    EXPECT_EQ(broadcasts.count, 1);
}

TEST_F(CurveMappingTargetTest, TheEnabledSinkSwitchesTheCurveThroughTheBooleanResponseOnly)
{
    auto& curve = addCurve(3);
    const auto tag = arrange::makeCurveSinkTag(curve, "enabled");
    EXPECT_EQ(tag.getString("OwnerId"), "curve-3");
    EXPECT_EQ(tag.getString("Attribute"), "enabled");

    auto sink = curve.getSinkProvider().createSink(tag);
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink->getName(), "enabled");
    EXPECT_EQ(sink->getTag(), tag);
    EXPECT_TRUE(sink->supportsResponse(controller::ResponseType::boolean));
    EXPECT_FALSE(sink->supportsResponse(controller::ResponseType::numeric));
    EXPECT_FALSE(sink->supportsResponse(controller::ResponseType::action));
    EXPECT_FALSE(sink->supportsResponse(controller::ResponseType::trigger));

    // A cast to a reference throws if the sink lacks this interface, which fails the test.
    auto& response = dynamic_cast<controller::BooleanResponse&>(*sink);
    dataflow::CallState state(dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                              true, 0, 0);
    const auto changes = curve.getChangeCount();
    EXPECT_TRUE(response.hasState());
    EXPECT_TRUE(response.getState());

    response.setState(false, state);
    // The repeated call changes nothing and must not count as a change, so the counter below rises
    // by one and not by two.
    response.setState(false, state);
    EXPECT_FALSE(curve.isEnabled());
    EXPECT_FALSE(response.getState());
    EXPECT_EQ(curve.getChangeCount(), changes + 1);
}

TEST_F(CurveMappingTargetTest, CurvesAreInTheRegistryExactlyWhileTheyExist)
{
    addCurve(1);
    // Curve 1 already exists at this point, so attaching a registry has to enter existing curves
    // too.
    curves.setSinkProviders(&registry);
    EXPECT_NE(registry.find("curve-1"), nullptr);

    auto& second = addCurve(2);
    EXPECT_EQ(registry.find("curve-2"), &second.getSinkProvider());
    // The id is taken, so no curve is made, and the attempt must not disturb the entry of the
    // first one.
    EXPECT_EQ(curves.createCurve(2, "taken"), nullptr);
    EXPECT_EQ(registry.find("curve-2"), &second.getSinkProvider());

    curves.removeCurve(2);
    EXPECT_EQ(registry.find("curve-2"), nullptr);

    addCurve(5);
    // Curves 1 and 5 are left here, and clearing has to take out both.
    curves.clear();
    EXPECT_EQ(registry.size(), 0);

    // A refused load leaves nothing of what it had made in the registry.
    EXPECT_FALSE(
        curves.load(*arrangeTest::parse("<AutomationCurves><Curve Id='4'><CurveSegment>"
                                        "<Length>960</Length></CurveSegment></Curve></AutomationCurves>")));
    EXPECT_EQ(registry.size(), 0);

    {
        AutomationCurves other(butler);
        other.setSinkProviders(&registry);
        other.createCurve(9, "nine");
        // The outer collection is empty by now, so this one entry belongs to the inner collection,
        // whose destructor removes it at the end of the block.
        EXPECT_EQ(registry.size(), 1);
    }
    EXPECT_EQ(registry.size(), 0);

    addCurve(6);
    // Curve 6 lives on, but without a registry it must not stay listed in the old one.
    curves.setSinkProviders(nullptr);
    EXPECT_EQ(registry.size(), 0);
}
