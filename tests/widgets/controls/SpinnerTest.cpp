/*
 * Checks how a spinner limits, snaps, formats and parses its value, and how buttons, keys and the
 * wheel step it. The fixture supplies a standard spinner with a listener that records each
 * notified value, so tests can tell a silent change from an announced one. A second kind without
 * buttons covers the null-button case and takes an optional converter that replaces the number
 * formatting and parsing. Button repeats are driven by calling the timer callback by hand, so no
 * test waits for real repeat periods.
 */
#include "GuiFixture.h"

#include "widgets/controls/Spinner.h"

#include <vector>

namespace
{
/** A spinner without stepper buttons, like the panel's numeric display. */
class BareSpinner : public Spinner
{
public:
    // Null for both buttons is a valid setup; the converter is passed on as a plain pointer and
    // has to outlive the spinner.
    explicit BareSpinner(const LexicalConverter<double>* converter = nullptr)
        : Spinner(nullptr, nullptr, converter)
    {
    }
    void layoutChildren() override { getTextBox().setBounds(getLocalBounds()); }
};

struct ValueLog : Spinner::Listener
{
    std::vector<double> values;
    void spinnerValueChanged(Spinner&, double v) override { values.push_back(v); }
};

// Writes 3 as "3.0 %" and refuses text without a closing percent sign by returning an empty
// optional, which leaves the spinner's value as it was.
class PercentText : public LexicalConverter<double>
{
public:
    juce::String toText(double value) const override { return juce::String(value, 1) + " %"; }
    std::optional<double> fromText(juce::String text) const override
    {
        if (!text.trim().endsWithChar('%'))
            return {};
        // The number is read from the front of the text, so "7 %" gives 7.
        return text.getDoubleValue();
    }
};

struct SpinnerFixture : GuiFixture
{
    SpinnerFixture()
    {
        spinner.setSize(60, 20);
        spinner.addListener(&log);
    }

    StandardSpinner spinner;
    ValueLog log;
};
} // namespace

using SpinnerValues = SpinnerFixture;

TEST_F(SpinnerValues, AMinimumAboveTheValueRaisesItAndALowerOneLeavesItAlone)
{
    // Snapping is switched off first, since the default interval of 1 would not keep 2.5.
    spinner.setInterval(0.0, false);
    spinner.setValue(2.5, false);

    spinner.setMinimum(4.0, true);
    EXPECT_DOUBLE_EQ(spinner.getValue(), 4.0);
    EXPECT_EQ(log.values, std::vector<double>{4.0});

    // Lowering the minimum does not bring back the earlier 2.5: the value stays at 4 and no second
    // notification is sent.
    spinner.setMinimum(0.3, true);
    EXPECT_DOUBLE_EQ(spinner.getValue(), 4.0);
    EXPECT_EQ(log.values.size(), 1u);

    spinner.setMaximum(3.0, true);
    EXPECT_DOUBLE_EQ(spinner.getValue(), 3.0);
}

// Zero is a one-way switch: once the interval is 0, a later setInterval(1.0) is ignored and 2.4 is
// stored unchanged.
TEST_F(SpinnerValues, AnIntervalOfZeroTurnsSnappingOffForGood)
{
    spinner.setValue(2.4, false);
    EXPECT_DOUBLE_EQ(spinner.getValue(), 2.0) << "snapped to the default interval 1";

    spinner.setInterval(0.0, false);
    spinner.setInterval(1.0, false);
    EXPECT_DOUBLE_EQ(spinner.getInterval(), 0.0);

    spinner.setValue(2.4, false);
    EXPECT_DOUBLE_EQ(spinner.getValue(), 2.4);
}

TEST_F(SpinnerValues, AHeldButtonRepeatsFasterAndFasterButNeverUnderTwoMilliseconds)
{
    spinner.pushButtonDown(spinner.getUpButton());
    EXPECT_EQ(log.values, std::vector<double>{1.0}) << "the first step comes with the press";

    auto* timer = spinner.getRepeatTimer();
    ASSERT_NE(timer, nullptr);

    std::vector<int> periods{timer->getTimerInterval()};

    for (int tick = 0; tick < 60; ++tick)
    {
        // Calling the callback directly makes 60 repeats without waiting; each one steps the value
        // and shortens the next period.
        timer->timerCallback();
        periods.push_back(timer->getTimerInterval());
    }

    // The periods fit a factor of 0.85 with the fraction dropped: 250 * 0.85 = 212.5 gives 212,
    // then 180.2 gives 180, then 153, then 130.05 gives 130.
    EXPECT_EQ(std::vector<int>(periods.begin(), periods.begin() + 5),
              (std::vector<int>{250, 212, 180, 153, 130}));
    EXPECT_EQ(periods.back(), 2);
    // One step from the press plus 60 from the timer makes 61.
    EXPECT_DOUBLE_EQ(spinner.getValue(), 61.0);

    spinner.pushButtonUp(spinner.getUpButton());
    // Releasing the button removes the timer, so the pointer taken above must not be used after
    // this.
    EXPECT_EQ(spinner.getRepeatTimer(), nullptr);
}

TEST_F(SpinnerValues, DecimalsChooseHowTheNumberIsWritten)
{
    struct Case
    {
        int decimals;
        double value;
        const char* text;
    };

    // Zero decimals cut towards zero and do not round, so 2.7 reads "2" and -2.7 reads "-2". A
    // negative count writes as many digits as the number needs. The last two cases share 0.5, so
    // the text must follow the decimals even when the value stays the same.
    const Case cases[] = {{0, 2.7, "2"}, {0, -2.7, "-2"}, {2, 0.5, "0.50"}, {-1, 0.5, "0.5"}};

    spinner.setInterval(0.0, false);
    // Makes room for -2.7, which would otherwise risk being clamped.
    spinner.setMinimum(-10.0, false);
    spinner.setSuffix(" ms");

    for (const auto& c : cases)
    {
        spinner.setDecimals(c.decimals);
        spinner.setValue(c.value, false);
        EXPECT_EQ(spinner.getTextBox().getText(), juce::String(c.text) + " ms")
            << c.decimals << " " << c.value;
    }
}

TEST_F(SpinnerValues, TheWheelStepsFromTheValueAndDiscardsTypedText)
{
    spinner.setValue(5.0, false);
    spinner.getTextBox().setText("42", true);
    ASSERT_TRUE(loop.runUntil([this] { return spinner.getTextBox().getText() == "42"; }));
    // The condition never holds, so this simply runs the loop for 50 ms and lets messages from the
    // typed text be delivered.
    loop.runUntil([] { return false; }, 50);

    // The step starts from the stored 5, not from the typed 42. Only the direction counts: 0.01
    // moves up one whole step, -3.0 moves down one, and 0.0 does nothing.
    spinner.mouseWheelMove(mouseEventAt(spinner, {5, 5}), wheelBy(0.01f));
    EXPECT_DOUBLE_EQ(spinner.getValue(), 6.0);
    EXPECT_EQ(spinner.getTextBox().getText(), "6");

    spinner.mouseWheelMove(mouseEventAt(spinner, {5, 5}), wheelBy(-3.0f));
    spinner.mouseWheelMove(mouseEventAt(spinner, {5, 5}), wheelBy(0.0f));
    EXPECT_DOUBLE_EQ(spinner.getValue(), 5.0);
}

TEST_F(SpinnerValues, ASpinnerWithoutButtonsStillStepsAndParses)
{
    BareSpinner bare;
    bare.setSize(60, 20);
    EXPECT_EQ(bare.getUpButton(), nullptr);

    EXPECT_TRUE(bare.getTextBox().keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_DOUBLE_EQ(bare.getValue(), 1.0);
    bare.mouseWheelMove(mouseEventAt(bare, {5, 5}), wheelBy(1.0f));
    EXPECT_DOUBLE_EQ(bare.getValue(), 2.0);

    bare.setValueFromText("17 apples");
    EXPECT_DOUBLE_EQ(bare.getValue(), 17.0);
    bare.setValueFromText("apples");
    EXPECT_DOUBLE_EQ(bare.getValue(), 0.0) << "no leading number reads as 0";
    // Text above the range is accepted and limited to the maximum, so 123456 becomes 9999.
    bare.setValueFromText("123456");
    EXPECT_DOUBLE_EQ(bare.getValue(), 9999.0) << "clamped, never refused";
}

TEST_F(SpinnerValues, AConverterShowsItsOwnTextAndMayRefuseTyping)
{
    // Declared before the spinner so that it is destroyed after it.
    PercentText percent;
    BareSpinner converted(&percent);
    converted.setSuffix(" ignored");
    converted.setValue(3.0, false);
    EXPECT_EQ(converted.getTextBox().getText(), "3.0 %");

    // With a converter, unreadable text keeps the old value; without one, as in the test above, it
    // reads as 0.
    converted.setValueFromText("nonsense");
    EXPECT_DOUBLE_EQ(converted.getValue(), 3.0);
    converted.setValueFromText("7 %");
    EXPECT_DOUBLE_EQ(converted.getValue(), 7.0);
}
