/*
 * Checks the labels shown over the graph canvas: one label per key until the next clear, a timer
 * that rests when there are none, tilt and side set by the key's first number, and dots after long
 * texts. Each test takes the labels from a canvas over an empty patch, adds to them directly and
 * reads the list back at once, so no test waits for a delay to run out.
 */
#include "ui/pages/graph/RackLabels.h"
#include "foundation/resources/FontHolder.h"
#include "patch/Patch.h"
#include "patch/cables/CableConfig.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/RackSettings.h"
#include "support/HistoryHandler.h"
#include "ui/window/EditorRig.h"

#include <gtest/gtest.h>

namespace
{

/** A canvas over an empty patch: labels need nothing more. */
class RackLabelsTest : public editorrig::WindowTest
{
protected:
    // Declared in order of need: the selections take the patch, the services refer to what stands
    // above them and the canvas takes the services. Members are destroyed bottom to top, so the
    // canvas goes first.
    Patch patch{nullptr, nullptr};
    RackSettings settings;
    OperatorSelection selection{patch};
    SelectedCables selectedCables{patch.getCableDisposer()};
    testsupport::HistoryHandler actions;
    patch::CableChangeEvents cableEvents;
    RackContext services{patch, settings, selection, selectedCables, actions, cableEvents};
    RackInsertPoint insertPoint;
    Rack rack{services, insertPoint};
};

} // namespace

TEST_F(RackLabelsTest, OneLabelPerKeyUntilTheNextClear)
{
    auto& labels = rack.getLabels();
    const Rack::ContextualLabels::Key key{0, 7, 1, "gate"};
    labels.add(key, {40100, 40100}, 800);
    // The key is already taken, so the new place and the zero delay are ignored and the first
    // label keeps waiting. The third add differs only in its first number, which makes it a second
    // label.
    labels.add(key, {40300, 40300}, 0);
    labels.add({2, 7, 1, "gate"}, {40100, 40130}, 800);
    EXPECT_EQ(labels.getLabels().size(), 2u);
    EXPECT_EQ(labels.getNumPending(), 2);

    labels.clear();
    EXPECT_TRUE(labels.getLabels().empty());
    labels.add(key, {40100, 40100}, 800);
    EXPECT_EQ(labels.getLabels().size(), 1u);
}

TEST_F(RackLabelsTest, TheTimerRunsOnlyWhileALabelWaitsOrIsShown)
{
    auto& labels = rack.getLabels();
    EXPECT_FALSE(labels.isTicking());
    labels.add({0, 7, 1, "gate"}, {40100, 40100}, 800);
    EXPECT_TRUE(labels.isTicking());
    labels.clear();
    EXPECT_FALSE(labels.isTicking());
}

TEST_F(RackLabelsTest, TheKindSetsTiltAndSideAndLongTextsAreCut)
{
    auto& labels = rack.getLabels();
    const juce::Point<int> anchor(40100, 40100);
    const auto long64 = juce::String::repeatedString("x", 64);
    labels.add({0, 1, 1, "above"}, anchor, 0);
    labels.add({1, 1, 1, "below"}, anchor, 0);
    labels.add({2, 1, 1, long64}, anchor, 0);

    for (auto* label : labels.getLabels())
    {
        if (label->getText() == "above")
        {
            // Minus pi / 6, a tilt of 30 degrees; the third kind tilts as far the other way.
            EXPECT_FLOAT_EQ(label->getAngle(), -0.5235987901687622f);
            EXPECT_LT(label->getCanvasPosition().y, anchor.y);
        }
        else if (label->getText() == "below")
        {
            EXPECT_FLOAT_EQ(label->getAngle(), 0.0f);
            // The box's corner (4, 4) lands 4 pixels below the anchor.
            EXPECT_EQ(label->getCanvasPosition(), anchor - juce::Point<int>(4, 0));
            // Untilted at zoom 1: the text in the UI's bold face two steps up, with 8 pixels round it.
            const auto font = FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(2));
            EXPECT_FLOAT_EQ(label->getBoundingBox().getWidth(), font.getStringWidthFloat("below") + 16.0f);
            EXPECT_FLOAT_EQ(label->getBoundingBox().getHeight(), font.getHeight() + 16.0f);
        }
        else
        {
            EXPECT_EQ(label->getText(), long64 + "...");
            EXPECT_FLOAT_EQ(label->getAngle(), 0.5235987901687622f);
            EXPECT_GE(label->getCanvasPosition().y, anchor.y - 4);
        }
    }
}

TEST_F(RackLabelsTest, AnyBroadcastToTheCanvasWipesTheLabels)
{
    auto& labels = rack.getLabels();
    labels.add({0, 1, 1, "in"}, {40100, 40100}, 800);
    // Fading has nothing to do with labels; any change of settings that reaches the canvas will
    // do.
    settings.setFade(true);
    EXPECT_TRUE(labels.getLabels().empty());
}
