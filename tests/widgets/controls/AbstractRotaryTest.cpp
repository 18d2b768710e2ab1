/*
 * Checks how an AbstractRotary turns drags, wheel events, keys and typed text into a value, and
 * which callbacks go out on the way. The fixture puts a knob of 100 x 100 pixels above a value box
 * and offers press, drag and release, which build a mouse event and pass it straight to the
 * rotary's handler. A listener records the callbacks as strings, and most gesture tests compare
 * that list as well as the value. Unless a test changes them, the range runs from 0 to 1 and
 * vertical drags are relative, so only the distance moved counts.
 */
#include "GuiFixture.h"

#include "widgets/controls/AbstractRotary.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
/** Two decimals out; a plain number in, nothing for anything else. */
class TwoDecimals : public LexicalConverter<double>
{
public:
    // Rounds to two decimals, so the text can hold less than the value does; reading the text back
    // can therefore change the value.
    juce::String toText(double value) const override { return juce::String(value, 2); }

    std::optional<double> fromText(juce::String text) const override
    {
        text = text.trim();
        if (text.isEmpty() || !text.containsOnly("0123456789.-"))
            return {};
        return text.getDoubleValue();
    }
};

struct RotaryLog : AbstractRotary::Listener
{
    std::vector<std::string> events;
    void rotaryDragStarted(AbstractRotary*) override { events.push_back("start"); }
    void rotaryValueChanged(AbstractRotary*, double v) override
    {
        // Four decimals, two more than the converter shows, so a value rounded by way of the box
        // can be told from one that was not.
        events.push_back("value " + juce::String(v, 4).toStdString());
    }
    void rotaryDragEnded(AbstractRotary*) override { events.push_back("end"); }
};

/** A vertical relative rotary on a 100 x 100 knob, the value box below it. */
struct RotaryFixture : GuiFixture
{
    RotaryFixture()
    {
        rotary.setBounds(0, 0, 100, 140);
        rotary.setKnobBounds({0, 0, 100, 100});
        rotary.setValueBoxBounds({0, 110, 100, 20});
        rotary.addListener(&log);
    }

    void press(juce::Point<int> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        rotary.mouseDown(mouseEventAt(rotary, at, mods));
    }
    void drag(juce::Point<int> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        rotary.mouseDrag(mouseEventAt(rotary, at, mods));
    }
    // The event carries no button flags, so the rotary has to end the gesture from what it
    // remembers of the press.
    void release(juce::Point<int> at) { rotary.mouseUp(mouseEventAt(rotary, at, {})); }

    // The rotary is built from this object's address, so the converter has to come first and be
    // destroyed last.
    TwoDecimals converter;
    AbstractRotary rotary{&converter};
    RotaryLog log;
};

const auto rotaryShiftLeft = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
} // namespace

TEST_F(RotaryFixture, ValuesAreClampedAndSnappedOnTheGridFromTheMinimumEvenWhenItLiesAboveTheMaximum)
{
    // With the minimum at 10 and the maximum at 0 the grid runs downwards: 10, 7, 4, 1.
    rotary.setMinimum(10.0, false);
    rotary.setMaximum(0.0, false);
    rotary.setInterval(3.0, false);

    struct Case
    {
        double in, out;
    };
    // 8 is two thirds of a step below 10 and goes to 7; 5.4 is 1.53 steps below and goes to 4. The
    // limits themselves stay reachable: -5 ends at 0, although 0 is not on the grid.
    for (const auto c : {Case{20.0, 10.0}, Case{-5.0, 0.0}, Case{8.0, 7.0}, Case{5.4, 4.0}})
    {
        rotary.setValue(c.in, false);
        EXPECT_DOUBLE_EQ(rotary.getValue(), c.out) << c.in;
    }
}

TEST_F(RotaryFixture, NegativeAndNaNIntervalsChangeNothing)
{
    rotary.setInterval(0.25, false);
    rotary.setInterval(-1.0, false);
    EXPECT_EQ(rotary.getInterval(), 0.25);
    // NaN makes every ordered comparison false, so a check for less than zero alone would let it
    // through.
    rotary.setInterval(std::numeric_limits<double>::quiet_NaN(), false);
    EXPECT_EQ(rotary.getInterval(), 0.25);
}

TEST_F(RotaryFixture, SettingTheSameValueCallsNoListenerAndASilentSetStillUpdatesTheBox)
{
    rotary.setValue(0.5, true);
    // Drops the callback of the first set, so that the list shows only what the repeated set does.
    log.events.clear();
    rotary.setValue(0.5, true);
    EXPECT_TRUE(log.events.empty());

    // The listener flag covers the listeners only: the box must follow every change, or it would
    // show an old value.
    rotary.setValue(0.25, false);
    EXPECT_TRUE(log.events.empty());
    ASSERT_NE(rotary.getValueBox(), nullptr);
    EXPECT_EQ(rotary.getValueBox()->getText(), "0.25");
}

TEST_F(RotaryFixture, RelativeDragsMoveTheRangeOver150PixelsAndFiftyTimesFinerWithShift)
{
    struct Case
    {
        juce::ModifierKeys mods;
        double expected;
    };
    // The drag goes up 75 pixels. At 150 pixels for the range that is 0.5; with Shift it is 75 /
    // 7500 = 0.01.
    for (const auto c : {Case{juce::ModifierKeys::leftButtonModifier, 0.5}, Case{rotaryShiftLeft, 0.01}})
    {
        // Relative drags add to the current value, so each case has to start from 0 again.
        rotary.setValue(0.0, false);
        press({50, 90}, c.mods);
        drag({50, 15}, c.mods);
        release({50, 15});
        EXPECT_NEAR(rotary.getValue(), c.expected, 1e-12);
    }
}

TEST_F(RotaryFixture, AnOvershootMustBeWalkedBackBeforeTheValueFalls)
{
    press({50, 90});
    // 300 pixels up are worth 2.0, and the rotary remembers that surplus while it reports 1.0. At
    // y -60 the distance is 150 pixels, exactly 1.0; at y -45 it is 135 pixels, which gives 0.9.
    drag({50, -210});
    EXPECT_EQ(rotary.getValue(), 1.0);
    drag({50, -60});
    EXPECT_EQ(rotary.getValue(), 1.0) << "back to the end of the range, not beyond";
    drag({50, -45});
    EXPECT_NEAR(rotary.getValue(), 0.9, 1e-12);
    release({50, -45});

    EXPECT_EQ(log.events.front(), "start");
    EXPECT_EQ(log.events.back(), "end");
}

TEST_F(RotaryFixture, APlainDragSnapsToTheIntervalWhateverTheSnapMode)
{
    rotary.setInterval(0.25, false);
    rotary.setSnapMode(0, false);
    press({50, 90});
    // 0.1333 is just over half an interval, so it snaps up to 0.25 and not down to 0.
    drag({50, 70}); // 20 px: 0.1333
    EXPECT_EQ(rotary.getValue(), 0.25);
    // Changes to the fine rate without moving, so the next 30 pixels count wholly at that rate.
    // The result near 0.1373 shows that the drag goes on from the unsnapped 0.1333; from the
    // snapped 0.25 it would be 0.254.
    drag({50, 70}, rotaryShiftLeft);
    drag({50, 40}, rotaryShiftLeft); // + 30 / 7500
    EXPECT_NEAR(rotary.getValue(), 0.1333 + 0.004, 1e-3) << "Shift uses the rotary's own (off) snap mode";
}

TEST_F(RotaryFixture, AbsoluteDragsFollowTheMouseInsideTheKnob)
{
    // In mode 1 the position decides: the value is the height above the knob's bottom edge at y
    // 100, so y 75 gives 0.25 and y 10 gives 0.9.
    rotary.setDragMode(1);
    press({50, 75});
    EXPECT_DOUBLE_EQ(rotary.getValue(), 0.25);
    drag({50, 10});
    EXPECT_DOUBLE_EQ(rotary.getValue(), 0.9);
    drag({50, 300});
    EXPECT_EQ(rotary.getValue(), 0.0);
}

TEST_F(RotaryFixture, APressOutsideTheKnobOrOnAHiddenKnobSendsNothingAndStartsNoDrag)
{
    rotary.setHitMargin(5);
    // The knob ends at x 100, so with a margin of 5 a press at 104 counts and one at 106 does not.
    press({104, 50});
    drag({104, 0});
    release({104, 0});
    EXPECT_EQ(log.events.front(), "start") << "inside the hit margin";
    log.events.clear();

    press({106, 50});
    drag({106, 0});
    release({106, 0});
    // Now the press is in the middle of the knob, so only the hidden knob can be what stops it.
    rotary.setKnobPainted(false);
    press({50, 50});
    drag({50, 0});
    release({50, 0});
    EXPECT_TRUE(log.events.empty());
}

TEST_F(RotaryFixture, ARightPressSendsNothingButHoldsThePointerUntilItsRelease)
{
    press({50, 50}, juce::ModifierKeys::rightButtonModifier);
    // The helper's default flags name the left button here, so it is the earlier right press, not
    // the flags of the drag, that keeps the value still.
    drag({50, 0});
    EXPECT_TRUE(log.events.empty());
    release({50, 0});
    press({50, 50});
    EXPECT_EQ(log.events.front(), "start");
}

TEST_F(RotaryFixture, CtrlClickAndDoubleClickResetWithAnEndButNoStart)
{
    rotary.setDefaultValue(0.3);
    rotary.setValue(0.9, false);
    press({50, 50}, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    // Checked before the release, so the end callback is known to come from the press itself.
    EXPECT_EQ(log.events, (std::vector<std::string>{"value 0.3000", "end"}));
    release({50, 50});

    rotary.setValue(0.9, false);
    log.events.clear();
    rotary.mouseDoubleClick(mouseEventAt(rotary, {50, 50}));
    EXPECT_EQ(log.events, (std::vector<std::string>{"value 0.3000", "end"}));
}

TEST_F(RotaryFixture, TheWheelMovesOneIntervalPerEventWhateverItsSize)
{
    rotary.setInterval(0.25, false);
    rotary.setValue(0.5, false);

    struct Case
    {
        float delta;
        double expected;
    };
    // Only the sign of the wheel movement counts when there is an interval: 0.001 already moves a
    // full 0.25, and 0 moves nothing. The value carries over from case to case, so their order
    // matters.
    for (const auto c : {Case{0.001f, 0.75}, Case{5.0f, 1.0}, Case{0.0f, 1.0}, Case{-0.3f, 0.75}})
    {
        rotary.mouseWheelMove(mouseEventAt(rotary, {50, 50}, {}), wheelBy(c.delta));
        EXPECT_EQ(rotary.getValue(), c.expected) << c.delta;
    }

    rotary.setInterval(0.0, false);
    rotary.setValue(0.5, false);
    // Without an interval the size counts: 40 x 0.75 is 30 pixels' worth of a 150-pixel drag, so
    // 0.2 is added to 0.5.
    rotary.mouseWheelMove(mouseEventAt(rotary, {50, 50}, {}), wheelBy(0.75f));
    EXPECT_NEAR(rotary.getValue(), 0.7, 1e-6) << "40 x 0.75 / 150 of the range";
}

TEST_F(RotaryFixture, ArrowKeysStepByTheIntervalOrFourPercent)
{
    EXPECT_TRUE(rotary.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_NEAR(rotary.getValue(), 0.04, 1e-12);
    // Three steps of 0.04 on top of 0.04 make 0.16.
    rotary.stepUp(3);
    EXPECT_NEAR(rotary.getValue(), 0.16, 1e-12);
    EXPECT_TRUE(rotary.keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    EXPECT_NEAR(rotary.getValue(), 0.12, 1e-12);
    // False tells JUCE that the key was not used, so it can be offered to the parent components.
    EXPECT_FALSE(rotary.keyPressed(juce::KeyPress('a')));
}

TEST_F(RotaryFixture, TypedTextIsOneGestureAndUnparsableTextIsRestored)
{
    rotary.resized();
    auto* box = rotary.getValueBox();
    ASSERT_NE(box, nullptr);

    box->setText("0.6", true);
    rotary.textEditorReturnKeyPressed(*box);
    EXPECT_EQ(log.events, (std::vector<std::string>{"start", "value 0.6000", "end"}));

    log.events.clear();
    box->setText("loud", true);
    // The converter returns nothing for this text, so no gesture begins and the box is filled
    // again from the value, as 0.60 and not the 0.6 typed before.
    rotary.textEditorReturnKeyPressed(*box);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(rotary.getValue(), 0.6);
    EXPECT_EQ(box->getText(), "0.60");

    rotary.setEditable(false);
    EXPECT_TRUE(box->isReadOnly());
    rotary.setValueFromText("0.1");
    EXPECT_EQ(rotary.getValue(), 0.6) << "a read-only rotary ignores text";
}

TEST_F(RotaryFixture, LeavingTheBoxSetsTheShownPrecision)
{
    rotary.resized();
    rotary.setValue(0.123456, false);
    // Nobody typed anything, yet the box's text 0.12 is read back and replaces 0.123456.
    rotary.textEditorFocusLost(*rotary.getValueBox());
    EXPECT_EQ(rotary.getValue(), 0.12);
}

TEST_F(RotaryFixture, AListenerThatRemovesItselfIsNotCalledAgainAndTheOthersStillAre)
{
    struct SelfRemoving : AbstractRotary::Listener
    {
        int calls = 0;
        void rotaryValueChanged(AbstractRotary* r, double) override
        {
            ++calls;
            // Changes the listener list while the rotary is going through it, which must neither
            // skip nor repeat the listeners that follow.
            r->removeListener(this);
        }
    } leaving;

    RotaryLog after;
    rotary.removeListener(&log);
    rotary.addListener(&leaving);
    // Added twice on purpose: a list that kept both entries could call this listener a second
    // time.
    rotary.addListener(&leaving);
    rotary.addListener(&after);

    rotary.setValue(0.5, true);
    rotary.setValue(0.6, true);
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(after.events, (std::vector<std::string>{"value 0.5000", "value 0.6000"}));
}

TEST_F(RotaryFixture, AHiddenValueBoxIsDeletedAndComesBackWithItsBounds)
{
    rotary.resized();
    ASSERT_NE(rotary.getValueBox(), nullptr);
    rotary.setValueBoxVisible(false);
    EXPECT_EQ(rotary.getValueBox(), nullptr);
    rotary.setValueBoxVisible(true);
    // Asked for again because hiding deleted the first box, which makes any pointer kept from
    // before invalid.
    ASSERT_NE(rotary.getValueBox(), nullptr);
    EXPECT_EQ(rotary.getValueBox()->getBounds(), juce::Rectangle<int>(0, 110, 100, 20));
}

TEST_F(RotaryFixture, APressOnAKnobOfNoWidthInsideItsMarginLeavesAFiniteValue)
{
    rotary.setDragMode(1);
    rotary.setOrientation(1);
    // With no width, a position divided by the width would be infinite, or NaN at the knob's own
    // x. The margin is what lets a press at x 22 reach this knob at all.
    rotary.setKnobBounds({20, 0, 0, 100});
    rotary.setHitMargin(6);
    // Starts away from 0, so that the 0.0 expected below must come from the press.
    rotary.setValue(0.5, false);
    press({22, 50});
    EXPECT_TRUE(std::isfinite(rotary.getValue()));
    EXPECT_EQ(rotary.getValue(), 0.0);
}

TEST_F(RotaryFixture, AValueTextWiderThanItsBoxShowsItsBeginningWhileTheBoxIsNotEdited)
{
    // A narrow box keeps the sign and the leading digits in view: showing the
    // end would turn "-0.75" into "0.75".
    rotary.setMinimum(-1.0, false);
    rotary.setMaximum(1.0, false);
    rotary.setInterval(0.0, false);
    rotary.setValueBoxBounds({0, 110, 12, 20});
    for (const double value : {-0.75, 0.5, -0.25})
    {
        SCOPED_TRACE(value);
        rotary.setValue(value, false);
        auto* box = rotary.getValueBox();
        ASSERT_NE(box, nullptr);
        // Guards the premise: a text that fits would start at index 0 without any scrolling, and
        // the check below would prove nothing.
        ASSERT_GT(box->getTextWidth(), box->getWidth());
        EXPECT_EQ(box->getTextIndexAt(0, box->getHeight() / 2), 0);
    }
}
