/*
 * Checks the small options panel of the graph against real settings and a real undo history. The
 * panel reaches the settings through the editor's action handler, so a change made in it becomes
 * an undo step, while a change of the settings from elsewhere comes back into the controls. The
 * fixture finds the controls by type among the panel's children and keeps plain pointers to them.
 */
#include "ui/pages/graph/OptionsDialog.h"
#include "RackRig.h"

#include "foundation/undo/UndoHistory.h"
#include "patch/settings/RackSettings.h"
#include "ui/window/EditorRig.h"
#include "widgets/controls/Checkbox.h"
#include "widgets/controls/RoundedDropDown.h"

#include <gtest/gtest.h>

namespace
{

/** The graph options panel over a real core's settings and undo history, as the graph toolbar shows it. */
class GraphOptionsTest : public rackrig::EditorTest
{
protected:
    void SetUp() override
    {
        rackrig::EditorTest::SetUp();
        // A skip in the base class ends its own SetUp() and not this one, and without the check
        // the lines below would use a rig that is not there.
        if (IsSkipped())
            return;
        dialog = rack::makeOptionsDialog(settings(), rig->editor().getActionHandler());
        dialog->setBounds(0, 0, 200, 122);
        // The panel comes back as a plain component, so its parts are told apart by type. Labels
        // are collected in child order, which the test of the texts relies on.
        for (auto* child : dialog->getChildren())
        {
            if (auto* d = dynamic_cast<RoundedDropDown*>(child))
                order = d;
            if (auto* c = dynamic_cast<Checkbox*>(child))
                fade = c;
            if (auto* l = dynamic_cast<juce::Label*>(child))
                labels.push_back(l);
        }
        ASSERT_NE(order, nullptr);
        ASSERT_NE(fade, nullptr);
    }

    void TearDown() override
    {
        // The panel works on settings that belong to the rig, so it goes first.
        dialog.reset();
        rackrig::EditorTest::TearDown();
    }

    RackSettings& settings() { return rig->editor().getRackSettings(); }

    int undoSteps() { return rackrig::countUndoSteps(rig->getCore().getUndoHistory()); }

    std::unique_ptr<juce::Component> dialog;
    // These pointers belong to the panel and dangle once it is reset.
    RoundedDropDown* order = nullptr;
    Checkbox* fade = nullptr;
    std::vector<juce::Label*> labels;
};

} // namespace

TEST_F(GraphOptionsTest, ShowsItsTitleOrderChoicesAndFadeBox)
{
    EXPECT_EQ(dialog->getWidth(), 200);
    EXPECT_EQ(dialog->getHeight(), 122);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->getText(), "Visual  Options");
    EXPECT_EQ(labels[1]->getText(), "Show Order:");
    const char* texts[] = {"None", "Setup Events", "Event Source", "Event Destination"};
    ASSERT_EQ(order->getItems().size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        // The ids double as the numeric values of the order mode, which the other test casts to
        // and from, so they must run from 0 without gaps.
        EXPECT_EQ(order->getItems()[(size_t)i].id, i);
        EXPECT_EQ(order->getItems()[(size_t)i].text, texts[i]);
    }
    EXPECT_EQ(order->getBounds(), juce::Rectangle<int>(8, 56, 184, 22));
    EXPECT_EQ(fade->getBounds(), juce::Rectangle<int>(8, 90, 184, 22));
}

TEST_F(GraphOptionsTest, EachChangeIsOneUndoStepAndTheDialogFollowsUndoWithoutRecording)
{
    const int before = undoSteps();
    // Choosing the value already set, with notification on, must not record a step.
    order->setSelectedId((int)settings().getShowOrderMode(), true);
    EXPECT_EQ(undoSteps(), before);

    order->setSelectedId(2, true);
    EXPECT_EQ(settings().getShowOrderMode(), RackSettings::ShowOrderMode::eventSource);
    EXPECT_EQ(undoSteps(), before + 1);
    rig->getCore().getUndoHistory().undo();
    // The undo goes through the settings, and the drop-down follows them back to id 0.
    EXPECT_EQ(settings().getShowOrderMode(), RackSettings::ShowOrderMode::none);
    EXPECT_EQ(order->getSelectedId(), 0);

    fade->setChecked(!fade->isChecked(), true);
    fade->setChecked(!fade->isChecked(), true);
    // The order's step was undone, so the count started from before again. The two toggles add one
    // step each and are not merged, although the second restores the first state.
    EXPECT_EQ(undoSteps(), before + 2);

    settings().setShowOrderMode(RackSettings::ShowOrderMode::eventDestination);
    EXPECT_EQ(order->getSelectedId(), 3);
}
