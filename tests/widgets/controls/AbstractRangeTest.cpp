/*
 * Drives an AbstractRange by calling its mouse, key and text editor handlers directly, then checks
 * the value it ends with and the callbacks it sends. The fixture joins a converter, one slider and
 * a listener that turns each callback into a string, so a whole gesture can be compared as a list
 * such as start, value 0.5000, end. Mouse positions are in the slider's coordinates, where the bar
 * begins at x 10 and is 100 wide, so a plain press at x means the value (x - 10) / 100.
 */
#include "GuiFixture.h"

#include "widgets/controls/AbstractRange.h"

#include <string>
#include <vector>

namespace
{
class PlainNumber : public LexicalConverter<double>
{
public:
    juce::String toText(double value) const override { return juce::String(value, 2); }
    std::optional<double> fromText(juce::String text) const override
    {
        // Only these characters pass, so text with an exponent such as 1e3 gives no value rather
        // than a partly read one.
        if (!text.trim().containsOnly("0123456789.-") || text.trim().isEmpty())
            return {};
        return text.getDoubleValue();
    }
};

struct RangeLog : AbstractRange::Listener
{
    std::vector<std::string> events;
    void rangeDragStarted(AbstractRange*) override { events.push_back("start"); }
    void rangeValueChanged(AbstractRange*, double v) override
    {
        events.push_back("value " + juce::String(v, 4).toStdString());
    }
    void rangeDragEnded(AbstractRange*) override { events.push_back("end"); }
};

/** A horizontal bar slider on the bar (10, 0, 100, 20). */
struct RangeFixture : GuiFixture
{
    RangeFixture()
    {
        slider.setBounds(0, 0, 200, 40);
        slider.setBarBounds({10.0f, 0.0f, 100.0f, 20.0f});
        slider.setValueBoxBounds({120, 0, 60, 20});
        slider.addListener(&log);
    }

    juce::MouseEvent at(int x, int y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        return mouseEventAt(slider, {x, y}, mods);
    }

    // Declared before the slider, which is built from its address: members are destroyed in
    // reverse order, so the converter outlives the slider.
    PlainNumber converter;
    AbstractRange slider{&converter};
    RangeLog log;
};

const auto rangeShiftLeft = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
} // namespace

TEST_F(RangeFixture, APressAndAPlainDragFollowTheMouseOnTheBar)
{
    slider.mouseDown(at(60, 10));
    EXPECT_EQ(slider.getValue(), 0.5);
    // x 200 is 90 pixels past the bar's right end at 110, so the value is held at 1.0.
    slider.mouseDrag(at(200, 10));
    EXPECT_EQ(slider.getValue(), 1.0);
    slider.mouseDrag(at(60, 10));
    EXPECT_EQ(slider.getValue(), 0.5) << "no overshoot to walk back: the position decides";
    slider.mouseUp(at(60, 10));
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"start", "value 0.5000", "value 1.0000", "value 0.5000", "end"}));
}

TEST_F(RangeFixture, AShiftDragIsAFineRelativeDrag)
{
    slider.mouseDown(at(10, 10, rangeShiftLeft));
    EXPECT_EQ(slider.getValue(), 0.0);
    // 75 pixels give 0.01, a rate of 7500 pixels for the whole range; following the position would
    // give 0.75.
    slider.mouseDrag(at(85, 10, rangeShiftLeft));
    EXPECT_NEAR(slider.getValue(), 0.01, 1e-12);
}

TEST_F(RangeFixture, OnlyTheBarAndItsHitMarginsArePressable)
{
    struct Case
    {
        float marginX, marginY;
        int x, y;
        bool pressable;
    };
    // The edges are half open: x 10 is on the bar and x 110 is not. A margin widens both sides, so
    // 2 pixels admit x 8 but not 7, and 3 pixels below the height of 20 admit y 22 but not 23.
    for (const auto c : {Case{0, 0, 9, 10, false}, Case{0, 0, 10, 10, true}, Case{0, 0, 110, 10, false},
                         Case{2, 0, 8, 10, true}, Case{2, 0, 7, 10, false}, Case{0, 3, 50, 22, true},
                         Case{0, 3, 50, 23, false}})
    {
        slider.setHitMargins(c.marginX, c.marginY);
        log.events.clear();
        slider.mouseDown(at(c.x, c.y));
        slider.mouseUp(at(c.x, c.y));
        EXPECT_EQ(!log.events.empty(), c.pressable) << c.x << "," << c.y;
    }
}

TEST_F(RangeFixture, KeysStepByTheIntervalOnItsGridOrByFourPercent)
{
    EXPECT_TRUE(slider.keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_NEAR(slider.getValue(), 0.04, 1e-12);
    slider.setInterval(0.1, false);
    // Adding 0.1 to 0.04 without the grid would give 0.14; the grid of 0, 0.1, 0.2 makes it 0.1.
    EXPECT_TRUE(slider.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_NEAR(slider.getValue(), 0.1, 1e-12);
    EXPECT_TRUE(slider.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(slider.getValue(), 0.0);
}

TEST_F(RangeFixture, AReadOnlyBoxStillAppliesItsTextAsOneGesture)
{
    slider.resized();
    slider.setEditable(false);
    auto* box = slider.getValueBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isReadOnly());

    box->setText("0.7", false);
    // Called directly, so the test needs no real keyboard focus. Read-only stops typing into the
    // box, not the handler that applies its text.
    slider.textEditorFocusLost(*box);
    EXPECT_EQ(slider.getValue(), 0.7);
    EXPECT_EQ(log.events, (std::vector<std::string>{"start", "value 0.7000", "end"}));
}

TEST_F(RangeFixture, ADefaultValueIsOnlyStoredAndCtrlClickGoesBackToIt)
{
    slider.setValue(0.9, false);
    slider.setDefaultValue(0.2);
    EXPECT_EQ(slider.getValue(), 0.9);

    // x 60 would mean 0.5 for a plain press, so 0.2 can only come from the stored default. The
    // press itself sends the end, with no start before it.
    slider.mouseDown(at(60, 10, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier |
                                                   juce::ModifierKeys::ctrlModifier)));
    EXPECT_EQ(slider.getValue(), 0.2);
    EXPECT_EQ(log.events, (std::vector<std::string>{"value 0.2000", "end"}));
}
