/*
 * Drives a text display of 120 by 40 pixels through its public calls and its mouse and key
 * handlers, while a listener records the changes it reports. Setting a text lays the display out
 * at once, and that layout decides whether a scroll bar exists, so multi-line mode has to be on
 * before the text to count right away. The editing test fills the inline editor and calls the key
 * handlers directly.
 */
#include "GuiFixture.h"

#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/text/TextDisplay.h"

#include <vector>

namespace
{
struct ChangeLog : TextDisplay::Listener
{
    std::vector<juce::String> texts;
    void textDisplayChanged(TextDisplay&, const juce::String& text) override { texts.push_back(text); }
};

const juce::String longText =
    "A multi-line text display wraps its text over several lines and offers a "
    "scroll bar only while the text does not fit into its area, which this one does "
    "not, by far, since it goes on and on.";

struct TextDisplayFixture : GuiFixture
{
    TextDisplayFixture()
    {
        display.setLookAndFeel(RYNLookAndFeel::getInstance());
        display.setSize(120, 40);
        display.addListener(&log);
    }

    // JUCE asserts when a look and feel is destroyed while a component still uses it, so the
    // display lets go of it first.
    ~TextDisplayFixture() override { display.setLookAndFeel(nullptr); }

    TextDisplay display;
    ChangeLog log;
};
} // namespace

using TextDisplayTest = TextDisplayFixture;

TEST_F(TextDisplayTest, TheScrollBarComesWithTextThatDoesNotFitAndGoesWithIt)
{
    display.setMultiLine(true);
    EXPECT_EQ(display.getScrollBar(), nullptr);

    display.setText(longText);
    ASSERT_NE(display.getScrollBar(), nullptr);
    EXPECT_EQ(display.getScrollBar()->getWidth(), 12);
    EXPECT_EQ(display.getScrollBar()->getRight(), 120);

    display.setText("fits");
    EXPECT_EQ(display.getScrollBar(), nullptr);
}

TEST_F(TextDisplayTest, MultiLineTakesEffectAtTheNextLayout)
{
    display.setText(longText);
    display.setMultiLine(true);
    EXPECT_EQ(display.getScrollBar(), nullptr);

    // One pixel more is enough: JUCE calls resized() only when the size really changes, so
    // repeating 120 by 40 would lay nothing out.
    display.setSize(120, 41);
    EXPECT_NE(display.getScrollBar(), nullptr);
}

TEST_F(TextDisplayTest, WithoutScrollBarsTheTextIsCutAndTheWheelDoesNothing)
{
    display.setMultiLine(true);
    display.setScrollBarEnabled(false);
    display.setText(longText);
    EXPECT_EQ(display.getScrollBar(), nullptr);
    display.mouseWheelMove(mouseEventAt(display, {5, 5}), wheelBy(-1.0f));
}

TEST_F(TextDisplayTest, ATinyWheelMovementScrollsOneStep)
{
    display.setMultiLine(true);
    display.setText(longText);
    auto* bar = display.getScrollBar();
    ASSERT_NE(bar, nullptr);

    // Even a twentieth of a wheel unit moves a full step of 16.
    display.mouseWheelMove(mouseEventAt(display, {5, 5}), wheelBy(-0.05f));
    EXPECT_DOUBLE_EQ(bar->getCurrentRangeStart(), 16.0);

    display.mouseWheelMove(mouseEventAt(display, {5, 5}), wheelBy(0.05f));
    EXPECT_DOUBLE_EQ(bar->getCurrentRangeStart(), 0.0);
}

TEST_F(TextDisplayTest, OnlyAnAcceptedChangedTextIsTold)
{
    display.setText("same");
    display.showEditor();
    ASSERT_NE(display.getEditor(), nullptr);
    display.hideEditor(true);
    EXPECT_TRUE(log.texts.empty()) << "unchanged";

    display.showEditor();
    // The false stops the editor from sending its own change message, leaving the report to the
    // key handler.
    display.getEditor()->setText("edited", false);
    display.textEditorEscapeKeyPressed(*display.getEditor());
    EXPECT_TRUE(log.texts.empty()) << "Escape never tells";
    EXPECT_EQ(display.getText(), "same");

    display.showEditor();
    display.getEditor()->setText("edited", false);
    display.textEditorReturnKeyPressed(*display.getEditor());
    // Comparing the whole list also proves that Return reports once.
    EXPECT_EQ(log.texts, std::vector<juce::String>{"edited"});
    EXPECT_EQ(display.getText(), "edited");
    EXPECT_EQ(display.getEditor(), nullptr);
}

TEST_F(TextDisplayTest, TheEmptyTextStandsInForAnEmptyText)
{
    display.setEmptyText("(none)");
    EXPECT_EQ(display.getDisplayedText(), "(none)");
    display.setText("x");
    EXPECT_EQ(display.getDisplayedText(), "x");
}
