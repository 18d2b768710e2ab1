/*
 * Checks when a Checkbox changes its state and when it tells its listener. Code that sets the
 * state chooses whether to notify, while a mouse release or the Return key toggles the box and
 * does notify. The listener adds every callback to one list, so a later check in a test also
 * covers the steps before it.
 */
#include "GuiFixture.h"

#include "widgets/controls/Checkbox.h"

#include <vector>

namespace
{
struct CheckLog : Checkbox::Listener
{
    std::vector<bool> changes;
    void checkboxChanged(Checkbox&, bool checked) override { changes.push_back(checked); }
};

struct CheckboxFixture : GuiFixture
{
    CheckboxFixture()
    {
        box.setBounds(0, 0, 120, 20);
        box.addListener(&log);
    }

    Checkbox box{"Loop"};
    CheckLog log;
};
} // namespace

using CheckboxEvents = CheckboxFixture;

TEST_F(CheckboxEvents, TheProgramChoosesWhetherToNotifyAndTheUserAlwaysDoes)
{
    box.setChecked(true, false);
    EXPECT_TRUE(box.isChecked());
    EXPECT_TRUE(log.changes.empty());

    // Asks for a notification, but the box is already checked, and only a real change is reported.
    box.setChecked(true, true);
    EXPECT_TRUE(log.changes.empty()) << "unchanged";

    box.mouseUp(mouseEventAt(box, {5, 5}));
    EXPECT_FALSE(box.isChecked());
    // The braces make a list of one entry, false, so exactly one callback is expected.
    EXPECT_EQ(log.changes, std::vector<bool>{false});

    // The box is 120 pixels wide, so x 500 is a release outside it.
    box.mouseUp(mouseEventAt(box, {500, 5}));
    box.mouseUp(mouseEventAt(box, {5, 5}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(log.changes.size(), 1u) << "a release outside or of another button does nothing";
}

TEST_F(CheckboxEvents, OnlyReturnTogglesItNeverSpace)
{
    // False means the key was not used, so it stays free for a parent component.
    EXPECT_FALSE(box.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    // Shift is held to show that modifiers do not stop Return.
    EXPECT_TRUE(
        box.keyPressed(juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ(log.changes, std::vector<bool>{true});
}

TEST_F(CheckboxEvents, ReadOnlyAndDisabledBoxesIgnoreTheUser)
{
    box.setReadOnly(true);
    box.mouseUp(mouseEventAt(box, {5, 5}));
    EXPECT_FALSE(box.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));

    // Read-only is lifted before the box is disabled, so each state is tested by itself.
    box.setReadOnly(false);
    box.setEnabled(false);
    box.mouseUp(mouseEventAt(box, {5, 5}));
    EXPECT_FALSE(box.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));

    EXPECT_FALSE(box.isChecked());
    EXPECT_TRUE(log.changes.empty());
}
