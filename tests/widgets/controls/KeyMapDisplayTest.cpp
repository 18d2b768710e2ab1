/*
 * Checks how a display for one key binding captures a new key. A click or the focus starts
 * capture, and keyPressed then stores the key, clears the binding, refuses the key or passes it
 * on. Tests call the component's event methods directly instead of sending real input, and a
 * KeyLog shows what listeners hear. They are told of a changed key, not of each capture that ends.
 */
#include "GuiFixture.h"

#include "widgets/buttons/SvgPushButton.h"
#include "widgets/controls/KeyMapDisplay.h"

#include <vector>

namespace
{
struct KeyLog : components::KeyMapDisplay::Listener
{
    std::vector<juce::KeyPress> keys;
    void keyPressChanged(const juce::KeyPress& key) override { keys.push_back(key); }
};

struct KeyMapFixture : WindowFixture
{
    void SetUp() override
    {
        WindowFixture::SetUp();
        display.setBounds(0, 0, 200, 24);
        display.addListener(&log);
    }

    // An assertion in a helper ends only the helper, so if capture does not start, the test
    // records the failure and carries on.
    void startCapture()
    {
        display.mouseUp(mouseEventAt(display, {20, 10}));
        ASSERT_TRUE(display.isCapturing());
    }

    components::KeyMapDisplay display;
    KeyLog log;
};

const juce::KeyPress ctrlShiftA('a', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0);
} // namespace

using KeyCapture = KeyMapFixture;

TEST_F(KeyCapture, ACapturedKeyShowsInCapitalsNotifiesOnceAndEndsCapture)
{
    startCapture();
    EXPECT_TRUE(display.isCaretVisible());

    EXPECT_TRUE(display.keyPressed(ctrlShiftA));
    EXPECT_EQ(display.getShownText(), ctrlShiftA.getTextDescription().toUpperCase());
    EXPECT_EQ(display.getShownText(), "CTRL + SHIFT + A");
    ASSERT_EQ(log.keys.size(), 1u);
    EXPECT_EQ(log.keys[0], ctrlShiftA);
    EXPECT_FALSE(display.isCapturing());
    EXPECT_FALSE(display.isCaretVisible());

    startCapture();
    EXPECT_TRUE(display.keyPressed(ctrlShiftA));
    EXPECT_EQ(log.keys.size(), 1u) << "the same key again ends capture silently";
    EXPECT_FALSE(display.isCapturing());
}

TEST_F(KeyCapture, SpecialKeysActUnlessTheirFlagAcceptsThemAsKeys)
{
    using KP = juce::KeyPress;
    struct Case
    {
        int keyCode;
        bool consumed;  // with the default flags
        bool clears;    // with the default flags
        bool capturing; // afterwards, with the default flags
    };

    // Tab is passed on and leaves capture running. Escape ends it and keeps the old key. The other
    // three end it and leave an invalid key, with one notification.
    const Case cases[] = {{KP::tabKey, false, false, true},
                          {KP::escapeKey, true, false, false},
                          {KP::returnKey, true, true, false},
                          {KP::deleteKey, true, true, false},
                          {KP::backspaceKey, true, true, false}};

    for (const auto& c : cases)
    {
        components::KeyMapDisplay defaults;
        KeyLog keys;
        defaults.setSize(200, 24);
        // Set without notifying and before the listener is added, so that clearing is a real
        // change and the log sees that change alone.
        defaults.setKeyPress(ctrlShiftA, false);
        defaults.addListener(&keys);
        defaults.mouseUp(mouseEventAt(defaults, {20, 10}));

        EXPECT_EQ(defaults.keyPressed(KP(c.keyCode)), c.consumed) << c.keyCode;
        EXPECT_EQ(defaults.getKeyPress(), c.clears ? KP() : ctrlShiftA) << c.keyCode;
        EXPECT_EQ(keys.keys.size(), c.clears ? 1u : 0u) << c.keyCode;
        EXPECT_EQ(defaults.isCapturing(), c.capturing) << c.keyCode;

        components::KeyMapDisplay all;
        all.setSize(200, 24);
        // With these four flags set, each of the five keys is stored like an ordinary one instead
        // of acting.
        for (int flag = 0; flag < 4; ++flag)
            all.setFlag(flag, true);
        all.mouseUp(mouseEventAt(all, {20, 10}));
        EXPECT_TRUE(all.keyPressed(KP(c.keyCode))) << c.keyCode;
        EXPECT_EQ(all.getKeyPress(), KP(c.keyCode)) << "captured as a key: " << c.keyCode;
        EXPECT_FALSE(all.isCapturing());
    }
}

TEST_F(KeyCapture, TheClearButtonOnAnEmptyDisplayOnlyEndsCapture)
{
    startCapture();
    display.pushButtonClicked(&display.getClearButton());
    EXPECT_TRUE(log.keys.empty());
    EXPECT_FALSE(display.isCapturing());

    // Now there is a key to lose, so the same click sends a notification, and the key it carries
    // is invalid.
    display.setKeyPress(ctrlShiftA, false);
    startCapture();
    display.pushButtonClicked(&display.getClearButton());
    ASSERT_EQ(log.keys.size(), 1u);
    EXPECT_FALSE(log.keys[0].isValid());
}

TEST_F(KeyCapture, AFilterReplacesOrRefusesKeys)
{
    struct OnlyLetters : components::KeyMapDisplay::KeyFilter
    {
        // An empty result refuses the key; otherwise the returned key replaces the pressed one.
        // Building it from the key code alone drops the modifiers, so Ctrl+Shift+A becomes plain
        // A.
        std::optional<juce::KeyPress> filterKey(const juce::KeyPress& key) override
        {
            if (!juce::CharacterFunctions::isLetter((juce::juce_wchar)key.getKeyCode()))
                return std::nullopt;
            return juce::KeyPress(key.getKeyCode());
        }
    };

    components::KeyMapDisplay filtered(new OnlyLetters());
    filtered.setSize(200, 24);
    filtered.mouseUp(mouseEventAt(filtered, {20, 10}));

    EXPECT_FALSE(filtered.keyPressed(juce::KeyPress('1')));
    EXPECT_TRUE(filtered.isCapturing()) << "a refused key leaves capture running";
    EXPECT_TRUE(filtered.keyPressed(ctrlShiftA));
    EXPECT_EQ(filtered.getKeyPress(), juce::KeyPress('a'));
}

TEST_F(KeyCapture, GeometryOfA200By24Display)
{
    EXPECT_EQ(display.getCornerRadius(), 12);
    // The radius is half the height. The 16-pixel button is centred, (24 - 16) / 2 = 4, and ends 6
    // before the right edge. The text runs from 12 to 174, which leaves 4 before the button at
    // 178.
    EXPECT_EQ(display.getClearButton().getBounds(), juce::Rectangle<int>(178, 4, 16, 16));
    EXPECT_EQ(display.getTextArea().getWidth(), 162);
    EXPECT_EQ(display.getTextArea().getX(), 12);
}

TEST_F(KeyCapture, FocusStartsCaptureOnlyWhileEnabledAndAClickElsewhereEndsIt)
{
    display.setEnabled(false);
    display.focusGained(juce::Component::focusChangedDirectly);
    EXPECT_FALSE(display.isCapturing());

    display.setEnabled(true);
    display.focusGained(juce::Component::focusChangedDirectly);
    EXPECT_TRUE(display.isCapturing());

    // JUCE makes this call on a modal component when a click lands outside it; here the test makes
    // it by hand.
    display.inputAttemptWhenModal();
    EXPECT_FALSE(display.isCapturing());
}

TEST_F(KeyCapture, TheCaretBlinksWhileCapturing)
{
    startCapture();
    // Capture starts with the caret shown, so waiting for hidden and then for shown covers a whole
    // blink.
    EXPECT_TRUE(loop.runUntil([this] { return !display.isCaretVisible(); }, 3000));
    EXPECT_TRUE(loop.runUntil([this] { return display.isCaretVisible(); }, 3000));
    EXPECT_TRUE(display.isCapturing());
}
