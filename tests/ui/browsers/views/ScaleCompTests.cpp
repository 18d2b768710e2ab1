/*
 * Drives the scale editing form as a user would and checks what it reports to its listener. A test
 * opens the form in a hover box, sends it keys, clicks or mouse events, and then compares the
 * keyboard's selection or the recorded edits. Closing is asynchronous, so tests wait for the form
 * to be deleted before they read the result. In mask strings the rightmost digit is bit 0, the
 * tonic.
 */
#include "ScaleRig.h"

#include "ui/browsers/views/ScaleComp.h"
#include "widgets/popup/HoverBox.h"

#include <gtest/gtest.h>

using namespace scale;

namespace
{
struct Edit
{
    int index;
    juce::String name;
    std::bitset<12> mask;
};

// Keeps the results in order of arrival, so a test can tell from the count that a cancelled form
// reported nothing.
class RecordingListener : public ScaleComp::Listener
{
public:
    void scaleEdited(int index, const juce::String& name, const std::bitset<12>& mask) override
    {
        edits.push_back({index, name, mask});
    }

    std::vector<Edit> edits;
};

/** The form in a hover box over a main component on the desktop, so keys travel as a user's do. */
class ScaleCompTest : public testsupport::WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A skip in the base SetUp returns here as usual, so it has to be checked before a desktop
        // window is made.
        if (IsSkipped())
            return;
        editor.main.setSize(800, 600);
        editor.main.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        editor.main.setVisible(true);
    }

    void TearDown() override
    {
        editor.closeHoverBox();
        editor.main.removeFromDesktop();
    }

    // Ownership of the form passes to the hover box, and the fixture keeps just a SafePointer that
    // turns null on deletion. The box is 322 wide and high for a form of 320, one pixel on either
    // side.
    ScaleComp& open(std::bitset<12> mask, const juce::String& name = "mine", int index = 4)
    {
        auto comp = std::make_unique<ScaleComp>(index, name, mask, &listener);
        form = comp.get();
        editor.showHoverBox(comp.release(), {100, 100, 322, 322}, 0);
        return *form;
    }

    bool closed()
    {
        // Runs the message loop until the form is gone, for at most 2000 ms, and gives false if it
        // is still there.
        return loop.runUntil([this] { return form == nullptr; }, 2000);
    }

    // Goes through the peer, so the key reaches whichever component has the focus. Tests that type
    // into the name must focus it first.
    void press(juce::KeyPress key) { editor.main.getPeer()->handleKeyPress(key); }

    // The point is relative to the component passed in, and serves as both the current and the
    // mouse-down position.
    juce::MouseEvent event(juce::Component& on, juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(
            juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY, &on, &on, now, at, now, 1, false);
    }

    /** A press on the first key, a drag over the others in order, a release on the last. */
    void drag(std::initializer_list<int> keys)
    {
        auto& keyboard = form->getKeyboard();
        auto centre = [&keyboard](int key)
        {
            // Below the black keys for white ones, so the point names exactly that key.
            const auto area = keyboard.getKeyArea(key);
            return juce::Point<float>(area.getCentreX(), area.getY() + area.getHeight() * 0.8f);
        };
        auto it = keys.begin();
        // Reads the first key unconditionally, so the list must hold at least one. With a single
        // key the loop below does nothing and the gesture is a plain click.
        keyboard.mouseDown(event(keyboard, centre(*it)));

        for (++it; it != keys.end(); ++it)
            keyboard.mouseDrag(event(keyboard, centre(*it)));

        keyboard.mouseUp(event(keyboard, centre(*(keys.end() - 1))));
    }

    std::bitset<12> selectedKeys()
    {
        std::bitset<12> keys;
        for (int i = 0; i < 12; ++i)
            keys.set(static_cast<size_t>(i), form->getKeyboard().isKeySelected(i));
        return keys;
    }

    testsupport::RecordingEditor editor;
    RecordingListener listener;
    juce::Component::SafePointer<ScaleComp> form;
};

TEST_F(ScaleCompTest, TheFormIs320SquareAndLabelsEachKeyWithItsInterval)
{
    auto& comp = open(Mask("000010010001"));
    EXPECT_EQ(comp.getWidth(), 320);
    EXPECT_EQ(comp.getHeight(), 320);
    EXPECT_EQ(comp.getKeyboard().getLowestKey(), 0);
    EXPECT_EQ(comp.getKeyboard().getHighestKey(), 11);

    const juce::StringArray expected{"U", "m2", "M2", "m3", "M3", "P4", "D5", "P5", "m6", "M6", "m7", "M7"};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(juce::String(degreeLabels[static_cast<size_t>(i)]), expected[i]);
}

TEST_F(ScaleCompTest, AMaskWithoutTheTonicShowsItAndHandsItBack)
{
    // Bits 4 and 7 are set and bit 0 is not. The form adds the tonic when it opens, so accepting
    // without a change still hands back 0, 4 and 7.
    open(Mask("000010010000"), "no root");
    EXPECT_EQ(selectedKeys(), Mask("000010010001"));

    form->getOkButton().triggerClick();
    ASSERT_TRUE(closed());
    ASSERT_EQ(listener.edits.size(), 1u);
    EXPECT_EQ(listener.edits[0].index, 4);
    EXPECT_EQ(listener.edits[0].name, "no root");
    EXPECT_EQ(listener.edits[0].mask, Mask("000010010001"));
}

TEST_F(ScaleCompTest, ADragPaintsTheKeysItCrossesAsTheFirstKeyWasNot)
{
    // The state of the first key decides the whole stroke. Starting on key 1, which is off, the
    // drag 1 2 3 4 5 4 3 turns keys on, and 4 and 3 stay on when crossed again. Starting on the
    // tonic, which is on, it clears keys 1 to 7 but leaves key 0.
    const struct
    {
        const char* what;
        Mask before;
        std::initializer_list<int> keys;
        Mask after;
    } cases[] = {
        {"a click toggles one key on", Mask("000000000001"), {4}, Mask("000000010001")},
        {"a click toggles one key off", Mask("000000010001"), {4}, Mask("000000000001")},
        {"the tonic never changes", Mask("000000000001"), {0}, Mask("000000000001")},
        {"from the tonic unselects", Mask("000010110101"), {0, 1, 2, 3, 4, 5, 6, 7}, Mask("000000000001")},
        {"from an unselected key selects, crossed twice stays",
         Mask("000000100001"),
         {1, 2, 3, 4, 5, 4, 3},
         Mask("000000111111")},
        {"from a selected key unselects", Mask("111111111111"), {11, 10, 9}, Mask("000111111111")},
    };

    for (const auto& c : cases)
    {
        open(c.before);
        drag(c.keys);
        EXPECT_EQ(selectedKeys(), c.after) << c.what;
        // The keyboard's display and the mask to be handed back are checked separately, as they
        // must agree after a stroke.
        EXPECT_EQ(form->currentMask(), c.after) << c.what;
        editor.closeHoverBox();
    }
}

TEST_F(ScaleCompTest, TheNameTakesAtMost31CharactersAndMayBeEmpty)
{
    open(rootOnlyMask, "");
    auto& name = form->getNameEditor();
    name.grabKeyboardFocus();
    // Inserted at the caret like typed text, so the length limit applies: of 32 characters 31
    // remain.
    name.insertTextAtCaret(juce::String::repeatedString("x", 32));
    EXPECT_EQ(name.getText().length(), 31);

    name.setText({}, false);
    press(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(closed());
    ASSERT_EQ(listener.edits.size(), 1u);
    EXPECT_EQ(listener.edits[0].name, "");
}

TEST_F(ScaleCompTest, ReturnInTheNameAcceptsWhileEscapeAndCancelLeaveTheScale)
{
    open(Mask("000000010001"), "typed");
    form->getNameEditor().grabKeyboardFocus();
    ASSERT_TRUE(form->getNameEditor().hasKeyboardFocus(false));
    press(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(closed());
    ASSERT_EQ(listener.edits.size(), 1u);
    EXPECT_EQ(listener.edits[0].name, "typed");

    open(rootOnlyMask);
    form->getNameEditor().grabKeyboardFocus();
    press(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(closed());

    open(rootOnlyMask);
    form->getCancelButton().triggerClick();
    ASSERT_TRUE(closed());
    // Still the one edit from Return, so neither Escape nor Cancel reported anything.
    EXPECT_EQ(listener.edits.size(), 1u);
}
} // namespace
