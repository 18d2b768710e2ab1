/*
 * Drives a search field through its inner editor and button and checks what its listeners hear.
 * Keys, typed text and clicks go in at the child widgets, and a recording listener turns each
 * callback into a short string, so one comparison covers both content and order. Arrow keys and
 * the button reach listeners at once, while text, return and escape arrive only after the message
 * loop has run, so those tests pump the fixture's loop before comparing. The last test needs a
 * real desktop window because it depends on keyboard focus.
 */
#include "GuiFixture.h"

#include "widgets/buttons/SvgPushButton.h"
#include "widgets/controls/SearchComponent.h"

#include <vector>

namespace
{
// Flattens the callbacks into one ordered list, so a missing, repeated or misplaced call shows up
// in a single vector comparison.
struct SearchLog : SearchComponent::Listener
{
    std::vector<juce::String> events;
    void searchTextChanged(SearchComponent*, const juce::String& text) override
    {
        events.push_back("text " + text);
    }
    void searchUpKeyPressed(SearchComponent*) override { events.push_back("up"); }
    void searchDownKeyPressed(SearchComponent*) override { events.push_back("down"); }
    void searchReturnKeyPressed(SearchComponent*) override { events.push_back("return"); }
    void searchEscapeKeyPressed(SearchComponent*) override { events.push_back("escape"); }
    void searchButtonClicked(SearchComponent*) override { events.push_back("button"); }
};
} // namespace

using SearchField = GuiFixture;

TEST_F(SearchField, TheEditorSitsAfterTheLeftCapAndTheButtonAtTheEndOfTheStraightPart)
{
    SearchComponent field;
    field.setSize(200, 20);
    // The caps are half the height, here 10 px, so the straight part runs from x 10 to 190. The
    // button takes the last 11 px from 179, and the editor gets the 169 px before it.
    EXPECT_EQ(field.getEditor().getBounds(), juce::Rectangle<int>(10, 1, 169, 18));
    EXPECT_EQ(field.getButton().getBounds(), juce::Rectangle<int>(179, 1, 11, 18));

    // At width 30 the straight part is only 30 - 2 * 10 = 10 px, less than the button's usual 11,
    // so the button shrinks to 10 and nothing is left for the editor.
    field.setSize(30, 20);
    EXPECT_EQ(field.getButton().getBounds(), juce::Rectangle<int>(10, 1, 10, 18))
        << "no wider than the straight part";
    EXPECT_EQ(field.getEditor().getWidth(), 0);

    // One pixel is kept free above and below, so a height of 2 already leaves nothing, and 1 and 0
    // must end at zero instead of a negative size.
    for (int h : {2, 1, 0})
    {
        field.setSize(200, h);
        EXPECT_EQ(field.getEditor().getHeight(), 0) << h;
        EXPECT_EQ(field.getButton().getHeight(), 0) << h;
        EXPECT_EQ(field.getButton().getWidth(), 0) << h;
    }
}

TEST_F(SearchField, TheArrowKeysGoToEachListenerOnceAndKeepTheCaret)
{
    SearchComponent field;
    SearchLog first, second;
    field.addListener(&first);
    field.addListener(&second);
    field.getEditor().setText("abc", false);
    // Position 1 lies between the ends of "abc", so a key that also moved the caret to the start
    // or the end would be noticed.
    field.getEditor().setCaretPosition(1);

    EXPECT_TRUE(field.getEditor().keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_TRUE(field.getEditor().keyPressed(juce::KeyPress(juce::KeyPress::downKey)));

    EXPECT_EQ(first.events, (std::vector<juce::String>{"up", "down"}));
    EXPECT_EQ(second.events, first.events);
    EXPECT_EQ(field.getEditor().getCaretPosition(), 1);
}

TEST_F(SearchField, TypingReturnAndEscapeArriveThroughTheEditorsMessages)
{
    SearchComponent field;
    SearchLog log;
    field.addListener(&log);

    field.getEditor().insertTextAtCaret("x");
    field.getEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    field.getEditor().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    // Nothing may have arrived yet: the three inputs are still queued as messages until the loop
    // below runs.
    EXPECT_TRUE(log.events.empty()) << "delivered later, as command messages";

    // Waits for the third event or gives up after 2000 ms; the comparison after it then reports
    // what is missing.
    loop.runUntil([&] { return log.events.size() >= 3; }, 2000);
    EXPECT_EQ(log.events, (std::vector<juce::String>{"text x", "return", "escape"}));
    EXPECT_EQ(field.getText(), "x") << "the field changes no text itself";
}

TEST_F(SearchField, TheButtonSendsOnlyItsClickAndSetTextNotifies)
{
    SearchComponent field;
    SearchLog log;
    field.addListener(&log);
    // Passing false suppresses the editor's change message, so the click is the first event in the
    // log.
    field.getEditor().setText("keep", false);

    // The click handler is called directly and the listener hears it before the call returns, so
    // no loop run is needed here.
    field.pushButtonClicked(&field.getButton());
    EXPECT_EQ(log.events, std::vector<juce::String>{"button"});
    EXPECT_EQ(field.getText(), "keep");

    field.setText("new");
    // The log already holds "button", so the second entry is the text notification being waited
    // for.
    loop.runUntil([&] { return log.events.size() >= 2; }, 2000);
    EXPECT_EQ(log.events.back(), "text new");
}

// setText leaves a notification pending, and the letters are typed before it is delivered. The
// late delivery must not put back "m" or move the caret: "m" plus "idi" has to end as "midi" with
// the caret at 4.
TEST_F(SearchField, LettersTypedBeforeTheLoopTurnsAfterSetTextStay)
{
    SearchComponent field;
    SearchLog log;
    field.addListener(&log);
    field.setText("m");
    // The character is passed as the third argument too, since the editor inserts the key's text
    // character and not its key code.
    for (const auto c : juce::String("idi"))
        field.getEditor().keyPressed(juce::KeyPress((int)c, 0, c));

    loop.runUntil([&] { return !log.events.empty() && log.events.back() == "text midi"; }, 2000);
    EXPECT_EQ(field.getText(), "midi");
    // Stops here on an empty log, because back() on an empty vector is undefined.
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.back(), "text midi");
    EXPECT_EQ(field.getEditor().getCaretPosition(), 4);
}

// The first listener removes the second from inside the callback. The second must miss even the
// notification that is under way, although it was registered when the key was pressed.
TEST_F(SearchField, AListenerRemovedDuringANotificationIsNotCalledAgain)
{
    SearchComponent field;
    SearchLog later;

    struct Remover : SearchComponent::Listener
    {
        SearchComponent* field = nullptr;
        SearchLog* other = nullptr;
        int calls = 0;
        void searchUpKeyPressed(SearchComponent*) override
        {
            ++calls;
            // The second key press runs this again for a listener that is already gone, so a
            // repeated removal must be harmless.
            field->removeListener(other);
        }
    } remover;

    remover.field = &field;
    remover.other = &later;
    field.addListener(&remover);
    field.addListener(&later);

    field.getEditor().keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    field.getEditor().keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_EQ(remover.calls, 2);
    EXPECT_TRUE(later.events.empty());
}

using SearchFieldWindow = WindowFixture;

TEST_F(SearchFieldWindow, TheFocusRingFollowsTheEditorsFocus)
{
    juce::Component window;
    SearchComponent field;
    juce::TextEditor other;
    window.setSize(300, 60);
    field.setBounds(10, 10, 200, 20);
    other.setBounds(10, 35, 200, 20);
    window.addAndMakeVisible(field);
    window.addAndMakeVisible(other);
    window.addToDesktop(0);
    window.setVisible(true);

    auto ringPixel = [&field]
    {
        // Renders the field afresh each time and reads the middle of its top edge, where the ring
        // is drawn.
        const auto image = field.createComponentSnapshot(field.getLocalBounds());
        return image.getPixelAt(100, 0);
    };

    // Focus goes to the other editor first, so the baseline colour comes from a field that is
    // known to be unfocused.
    other.grabKeyboardFocus();
    loop.runUntil([&] { return other.hasKeyboardFocus(false); }, 2000);
    const auto unfocused = ringPixel();

    field.getEditor().grabKeyboardFocus();
    loop.runUntil([&] { return field.getEditor().hasKeyboardFocus(false); }, 2000);
    // Without real focus the colour comparison would mean nothing, so the test ends here if the
    // window did not get it.
    ASSERT_TRUE(field.getEditor().hasKeyboardFocus(false));
    const auto focused = ringPixel();
    EXPECT_NE(focused, unfocused);

    other.grabKeyboardFocus();
    loop.runUntil([&] { return other.hasKeyboardFocus(false); }, 2000);
    EXPECT_EQ(ringPixel(), unfocused);
    window.removeFromDesktop();
}
