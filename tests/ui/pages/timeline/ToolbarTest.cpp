/*
 * Drives the arrange toolbar inside a complete editor rig and checks three ways it is wired up:
 * controls write to the arranger settings, undo writes back to both settings and controls, and the
 * settings reach the grid and ruler. The fixture covers the default rig, while the last test
 * builds a standalone one, where an extra loop button shifts the layout.
 */
#include "TimelineRig.h"

#include "foundation/settings/Shortcuts.h"
#include "patch/settings/ArrangerSettings.h"
#include "ui/pages/timeline/ArrToolbar.h"
#include "ui/pages/timeline/RulerComp.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/controls/RoundedDropDown.h"

using timelinerig::TimelineRig;

namespace
{
class TimelineToolbar : public editorrig::WindowTest
{
protected:
    // Casting to a reference throws if the page holds another kind of toolbar, so a wrong type
    // fails the test at once.
    ArrToolbar& toolbar() { return dynamic_cast<ArrToolbar&>(rig.page().getToolbar()); }
    ArrangerSettings& settings() { return rig.editor().getServices().arrangerSettings; }

    TimelineRig rig;
};
} // namespace

TEST_F(TimelineToolbar, OffersTheFifteenDivisions)
{
    const auto& items = toolbar().getQuantize().getItems();
    ASSERT_EQ(items.size(), 15u);
    juce::StringArray texts;
    for (int i = 0; i < 15; ++i)
    {
        EXPECT_EQ(items[(size_t)i].id, i);
        texts.add(items[(size_t)i].text);
    }
    // The ids equal the positions, so this order also fixes what a stored number means: 0 is "Bar"
    // and 6 is "1/8T".
    EXPECT_EQ(texts.joinIntoString(" "),
              "Bar 1/2 1/2T 1/4 1/4t 1/8 1/8T 1/16 1/16T 1/32 1/32T 1/64 1/64T 1/128 off");
}

TEST_F(TimelineToolbar, EachChangeIsOneUndoStepAndTheControlsShowUndo)
{
    auto& quantize = toolbar().getQuantize();
    quantize.setSelectedId(0, true); // already "Bar": nothing recorded
    EXPECT_FALSE(rig.history().undo());

    quantize.setSelectedId(6, true);
    EXPECT_EQ(settings().getQuantize(), 6);
    // An eighth is 480 ticks, and three triplet eighths share the 960 ticks of two plain ones,
    // which gives 320 each.
    EXPECT_EQ(rig.body().getGridDivision(), 320);
    rig.history().undo();
    EXPECT_EQ(settings().getQuantize(), 0);
    EXPECT_EQ(quantize.getSelectedId(), 0);

    toolbar().getFollowButton().setToggleState(true, true);
    // The button and the key each record a step of their own, so two undos lead back to off and
    // the third finds nothing.
    rig.page().keyPressed(timelinerig::keyOf(rig.editor(), "arrangement--toggle-auto-scroll"));
    EXPECT_FALSE(settings().isFollow());
    rig.history().undo();
    EXPECT_TRUE(toolbar().getFollowButton().getToggleState());
    rig.history().undo();
    EXPECT_FALSE(toolbar().getFollowButton().getToggleState());
    EXPECT_FALSE(rig.history().undo());
}

TEST_F(TimelineToolbar, TheFollowTooltipNamesTheCurrentKey)
{
    auto& shortcuts = rig.editor().getShortcuts();
    auto& follow = toolbar().getFollowButton();
    EXPECT_TRUE(follow.getTooltip().startsWith("%BOLD%Enable or disable auto-scroll"));
    EXPECT_TRUE(follow.getTooltip().endsWith("%SMALL%" +
                                             shortcuts.getKeyDescription("arrangement--toggle-auto-scroll")));

    shortcuts.clearKeys("arrangement--toggle-auto-scroll");
    shortcuts.broadcast();
    // With no key assigned the tooltip ends after its description, and the "%SMALL%" part is gone
    // altogether.
    EXPECT_EQ(follow.getTooltip(), "%BOLD%Enable or disable auto-scroll\n\n%NORMAL%If enabled, the view will "
                                   "automatically scroll to keep currently playing regions on screen.");
}

TEST_F(TimelineToolbar, ThePlugInHasNoLoopButtonAndPacksTheRestAtTheRight)
{
    EXPECT_EQ(toolbar().getLoopButton(), nullptr);
    const int w = toolbar().getWidth();
    // Laid out from the right edge: at a width of 1000 the group starts at 896 and the follow
    // button at 868, with 6 px between them.
    EXPECT_EQ(toolbar().getQuantizeGroup().getBounds(), juce::Rectangle<int>(w - 4 - 100, 4, 100, 22));
    EXPECT_EQ(toolbar().getFollowButton().getBounds(), juce::Rectangle<int>(w - 4 - 100 - 6 - 22, 4, 22, 22));
}

TEST(TimelineToolbarStandalone, TheLoopButtonSitsBetweenTheGroupAndFollow)
{
    TimelineRig rig(juce::AudioProcessor::wrapperType_Standalone);
    auto& toolbar = dynamic_cast<ArrToolbar&>(rig.page().getToolbar());
    ASSERT_NE(toolbar.getLoopButton(), nullptr);
    const int w = toolbar.getWidth();
    EXPECT_EQ(toolbar.getLoopButton()->getBounds(), juce::Rectangle<int>(w - 4 - 100 - 6 - 22, 4, 22, 22));
    // The loop button takes the place follow has in the plug-in, so follow ends 6 px to its left.
    EXPECT_EQ(toolbar.getFollowButton().getBounds().getRight(), w - 4 - 100 - 6 - 22 - 6);
    EXPECT_TRUE(toolbar.getLoopButton()->getTooltip().startsWith("Enable or disable the loop"));

    auto& settings = rig.editor().getServices().arrangerSettings;
    toolbar.getLoopButton()->setToggleState(true, true);
    EXPECT_TRUE(settings.isLoopEnabled());
    // Enabling the loop makes the ruler 8 px taller, and a single undo takes back both the button
    // state and that height.
    EXPECT_EQ(rig.body().getRuler().getHeight(), 100);
    rig.editorRig().getCore().getUndoHistory().undo();
    EXPECT_FALSE(toolbar.getLoopButton()->getToggleState());
    EXPECT_EQ(rig.body().getRuler().getHeight(), 92);
}
