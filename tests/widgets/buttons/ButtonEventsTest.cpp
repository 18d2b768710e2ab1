/*
 * Drives the push, toggle, radio and disclosure buttons by calling their pointer, mouse and key
 * handlers directly, then compares the notifications that reached the listeners with the expected
 * order. Driven turns a press, drag or release into a call that names its pointer source, which
 * lets two pointers overlap on one button, while the log listeners append what they hear.
 * MouseSourceFilter is also tested alone, since its rule that one pointer owns a press explains
 * what the buttons ignore. The remaining tests change the listener list, or delete the button,
 * from inside a notification.
 */
#include "GuiFixture.h"

#include "widgets/buttons/DisclosureButton.h"
#include "widgets/buttons/MouseSourceFilter.h"
#include "widgets/buttons/PushButton.h"
#include "widgets/buttons/RadioButton.h"
#include "widgets/buttons/ToggleButton.h"

#include <string>
#include <vector>

namespace
{
// Two distinct source indices. The filter reports -1 while no press is tracked, so neither pointer
// may use that value.
constexpr int mouse = 0;
constexpr int pen = 1;

/** Drives a button's pointer handling per source index, as JUCE's mouse events would. */
template <typename Kind>
class Driven : public Kind
{
public:
    using Kind::Kind;

    // The base class depends on Kind, so the inherited handlers have to be named through this-> to
    // be found when the template is compiled.
    void press(int source, juce::Point<int> at, bool left = true) { this->pointerDown(source, at, left); }
    void drag(int source, juce::Point<int> at, bool left = true) { this->pointerDrag(source, at, left); }
    void release(int source, juce::Point<int> at, bool left = true) { this->pointerUp(source, at, left); }
    // Draws nothing: the tests using this class judge a button by its state and notifications, not
    // by its look.
    void paint(juce::Graphics&) override {}
};

// Measured against bounds of 40 by 20: x = 10 lies within the width and x = 200 far beyond it,
// while y = 10 fits the height in both.
const juce::Point<int> inside{10, 10};
const juce::Point<int> outside{200, 10};

// Keeps one text per call, in order of arrival, so a listener registered twice shows up as a
// repeated text.
struct PushLog : mivo::PushButton::Listener
{
    std::vector<std::string> events;
    void pushButtonDown(mivo::PushButton*) override { events.push_back("down"); }
    void pushButtonUp(mivo::PushButton*) override { events.push_back("up"); }
    void pushButtonClicked(mivo::PushButton*) override { events.push_back("clicked"); }
};

struct PushButtonFixture : GuiFixture
{
    PushButtonFixture()
    {
        button.setBounds(0, 0, 40, 20);
        button.addListener(&log);
    }

    Driven<mivo::PushButton> button;
    PushLog log;
};

using PushButtonEvents = PushButtonFixture;

// Clicks and state changes are kept apart because a click with auto-toggle off raises the first
// and must leave the second alone.
struct ToggleLog : mivo::ToggleButton::Listener
{
    int clicks = 0;
    std::vector<bool> changes;
    void toggleButtonClicked(mivo::ToggleButton*) override { ++clicks; }
    void toggleStateChanged(mivo::ToggleButton*, bool on) override { changes.push_back(on); }
};

// Records just the id of the selected button, the second constructor argument of RadioButton; the
// group number that comes with it is dropped.
struct RadioLog : mivo::RadioButton::Listener
{
    std::vector<int> selected;
    void radioButtonSelected(mivo::RadioButton*, int, int buttonId) override { selected.push_back(buttonId); }
};
} // namespace

TEST(MouseSourceFilter, FollowsOnlyThePointerThatBeganThePress)
{
    MouseSourceFilter filter;
    filter.reset();

    EXPECT_FALSE(filter.isTracked(mouse));
    EXPECT_FALSE(filter.endPress(mouse)) << "a release with no press active is ignored";

    EXPECT_TRUE(filter.beginPress(mouse));
    EXPECT_FALSE(filter.beginPress(pen)) << "a second pointer is ignored";
    EXPECT_FALSE(filter.beginPress(mouse)) << "even the owning pointer cannot begin again";
    // Neither refused beginPress may alter the owner: the pen is still untracked here, and its
    // release below must not free the mouse's press.
    EXPECT_FALSE(filter.isTracked(pen));
    EXPECT_FALSE(filter.endPress(pen)) << "another pointer's release leaves the press active";
    EXPECT_TRUE(filter.isTracked(mouse));

    EXPECT_TRUE(filter.endPress(mouse));
    // -1 stands for no owner, the state in which the pen's beginPress on the next line succeeds.
    EXPECT_EQ(filter.getTrackedIndex(), -1);
    EXPECT_TRUE(filter.beginPress(pen)) << "after the release any pointer may begin";
}

TEST_F(PushButtonEvents, AClickIsALeftPressAndReleaseOverTheButtonWhateverHappensBetween)
{
    button.press(mouse, inside);
    EXPECT_EQ(button.getVisualState(), mivo::Button::pressed);

    button.drag(mouse, outside);
    EXPECT_EQ(button.getVisualState(), mivo::Button::pressed) << "pressed while held, even outside";

    // Leaving and coming back does not cancel the press; what decides the click is where the
    // release happens.
    button.drag(mouse, inside);
    button.release(mouse, inside);

    // "clicked" arrives before "up". A listener that deletes the button in its click callback
    // therefore prevents the "up" as well.
    EXPECT_EQ(log.events, (std::vector<std::string>{"down", "clicked", "up"}));
    EXPECT_EQ(button.getVisualState(), mivo::Button::over);
}

TEST_F(PushButtonEvents, AReleaseOutsideGivesNoClickButStillTheRelease)
{
    button.press(mouse, inside);
    button.drag(mouse, outside);
    button.release(mouse, outside);

    EXPECT_EQ(log.events, (std::vector<std::string>{"down", "up"}));
    // The pointer ended outside, so the state falls back to normal rather than to over, as it does
    // after a release inside.
    EXPECT_EQ(button.getVisualState(), mivo::Button::normal);
}

TEST_F(PushButtonEvents, ASecondPointerIsIgnoredWhileTheFirstHoldsTheButton)
{
    button.press(mouse, inside);
    button.press(pen, inside);
    button.drag(pen, outside);
    // This release is over the button and would complete a click if the pen counted, so the log
    // staying at "down" shows that it was dropped.
    button.release(pen, inside);

    EXPECT_EQ(log.events, (std::vector<std::string>{"down"}));
    EXPECT_EQ(button.getVisualState(), mivo::Button::pressed);

    button.release(mouse, inside);
    EXPECT_EQ(log.events, (std::vector<std::string>{"down", "clicked", "up"}));
}

TEST_F(PushButtonEvents, ARightPressIsNoPressButKeepsThePointerUntilItsRelease)
{
    // A right press gives neither the pressed look nor a "down", yet it claims the pointer filter.
    // That claim is why the pen's complete left click below leaves the log empty.
    button.press(mouse, inside, false);
    EXPECT_EQ(button.getVisualState(), mivo::Button::normal);

    button.press(pen, inside);
    button.release(pen, inside);
    EXPECT_TRUE(log.events.empty()) << "another pointer's left press meanwhile is ignored";

    // The right release sends nothing but frees the filter. Without it the pen's second click
    // would be ignored like the first.
    button.release(mouse, inside, false);
    button.press(pen, inside);
    button.release(pen, inside);
    EXPECT_EQ(log.events, (std::vector<std::string>{"down", "clicked", "up"}));
}

TEST_F(PushButtonEvents, ReturnClicksAnEnabledButtonOnly)
{
    // The result tells whether the key was consumed. Return sends "clicked" alone, with no "down"
    // or "up" around it, and the space key is refused.
    EXPECT_TRUE(button.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(log.events, (std::vector<std::string>{"clicked"}));
    EXPECT_FALSE(button.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));

    button.setEnabled(false);
    EXPECT_FALSE(button.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    // Still the single entry from the first Return. The count is checked again after the mouse
    // click, so a "down" or "up" from the disabled button would fail the test too.
    EXPECT_EQ(log.events.size(), 1u);

    button.press(mouse, inside);
    button.release(mouse, inside);
    EXPECT_EQ(log.events.size(), 1u) << "a disabled button takes no clicks";
}

TEST_F(PushButtonEvents, AHookMayDeleteTheButton)
{
    // Allocated with new because the listener deletes it during the release; the test must not
    // delete it again or use the pointer afterwards.
    auto* doomed = new Driven<mivo::PushButton>();
    doomed->setBounds(0, 0, 40, 20);

    // Overrides the click callback alone, so the button survives the press and `later` still
    // receives its "down".
    struct Deleter : mivo::PushButton::Listener
    {
        void pushButtonClicked(mivo::PushButton* b) override { delete b; }
    } deleter;

    PushLog later;
    // The order of registration matters: the deleting listener has to come first, so that `later`
    // is still waiting for "clicked" when the button disappears. It then gets neither that nor the
    // "up".
    doomed->addListener(&deleter);
    doomed->addListener(&later);
    doomed->press(mouse, inside);
    doomed->release(mouse, inside); // must not touch the deleted button or its listener list
    EXPECT_EQ(later.events, (std::vector<std::string>{"down"})) << "nobody hears of a deleted button";
}

// Each kind's notification may delete the button: the listeners after the deleting one
// hear nothing, and nothing touches the button or its list afterwards.
TEST_F(PushButtonEvents, EveryKindMayBeDeletedByTheListenerItTells)
{
    // Shared by the three blocks below. Each `Later` holds a reference to it, so one check at the
    // end covers the three kinds.
    int laterCalls = 0;

    {
        // Deletes on the click callback and ignores state changes. Since `Later` counts both
        // callbacks, the expected zero also requires that no state change is announced before the
        // click; otherwise `Later` would have counted one.
        struct Deleter : mivo::ToggleButton::Listener
        {
            void toggleButtonClicked(mivo::ToggleButton* b) override { delete b; }
        } deleter;
        struct Later : mivo::ToggleButton::Listener
        {
            int& calls;
            explicit Later(int& c) : calls(c) {}
            void toggleButtonClicked(mivo::ToggleButton*) override { ++calls; }
            void toggleStateChanged(mivo::ToggleButton*, bool) override { ++calls; }
        } later(laterCalls);
        auto* doomed = new Driven<mivo::ToggleButton>();
        doomed->setBounds(0, 0, 40, 20);
        doomed->addListener(&deleter);
        doomed->addListener(&later);
        doomed->press(mouse, inside);
        doomed->release(mouse, inside);
    }
    {
        struct Deleter : mivo::RadioButton::Listener
        {
            void radioButtonSelected(mivo::RadioButton* b, int, int) override { delete b; }
        } deleter;
        struct Later : mivo::RadioButton::Listener
        {
            int& calls;
            explicit Later(int& c) : calls(c) {}
            void radioButtonSelected(mivo::RadioButton*, int, int) override { ++calls; }
        } later(laterCalls);
        auto* doomed = new Driven<mivo::RadioButton>(1, 2);
        doomed->setBounds(0, 0, 40, 20);
        doomed->addListener(&deleter);
        doomed->addListener(&later);
        // Selecting by Return deletes the button inside this call, and the call must still return
        // true, so the result cannot be read from the button after the notification.
        EXPECT_TRUE(doomed->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    }
    {
        struct Deleter : DisclosureButton::Listener
        {
            void disclosureChanged(DisclosureButton* b, bool) override { delete b; }
        } deleter;
        struct Later : DisclosureButton::Listener
        {
            int& calls;
            explicit Later(int& c) : calls(c) {}
            void disclosureChanged(DisclosureButton*, bool) override { ++calls; }
        } later(laterCalls);
        // Needs no Driven wrapper, because a disclosure button flips on mouseUp, which the test
        // can call itself.
        auto* doomed = new DisclosureButton(2);
        doomed->setSize(20, 20);
        doomed->addListener(&deleter);
        doomed->addListener(&later);
        doomed->mouseUp(mouseEventAt(*doomed, {5, 5}));
    }

    EXPECT_EQ(laterCalls, 0);
}

using ToggleButtonEvents = GuiFixture;
using RadioButtonEvents = GuiFixture;
using ButtonListenerLists = GuiFixture;

TEST_F(ToggleButtonEvents, AClickInvertsTheStateUnlessAutoToggleIsOff)
{
    Driven<mivo::ToggleButton> toggle;
    toggle.setBounds(0, 0, 40, 20);
    ToggleLog log;
    toggle.addListener(&log);

    toggle.press(mouse, inside);
    toggle.release(mouse, inside);
    // A new toggle starts off, so one click gives one click event and one change to true.
    EXPECT_TRUE(toggle.getToggleState());
    EXPECT_EQ(log.clicks, 1);
    EXPECT_EQ(log.changes, std::vector<bool>{true});

    // With auto-toggle off the click is still reported, taking the count to 2, but the state stays
    // true and no change is sent.
    toggle.setAutoToggle(false);
    toggle.press(mouse, inside);
    toggle.release(mouse, inside);
    EXPECT_TRUE(toggle.getToggleState()) << "the state is left to the owner";
    EXPECT_EQ(log.clicks, 2);
    EXPECT_EQ(log.changes.size(), 1u);

    // The second argument asks for a notification. Setting true over true sends nothing despite
    // the request, while the next call changes the state to false silently.
    toggle.setToggleState(true, true);
    EXPECT_EQ(log.changes.size(), 1u) << "the current value changes nothing";
    toggle.setToggleState(false, false);
    EXPECT_EQ(log.changes.size(), 1u);
    EXPECT_FALSE(toggle.getToggleState());
}

TEST_F(RadioButtonEvents, SelectingOneDeselectsOnlyItsGroupUnderTheSameParent)
{
    // The parents are declared before the buttons and so outlive them: each button can leave its
    // parent's child list when it is destroyed.
    juce::Component parent, elsewhere;
    Driven<mivo::RadioButton> a(1, 10), b(1, 11), otherGroup(2, 20), otherParent(1, 30);

    // `a`, `b` and `otherGroup` share a parent but not a group, whereas `otherParent` shares group
    // 1 but sits under `elsewhere`. Each of the last two differs from `b` in exactly one of the
    // two conditions.
    for (auto* button : {&a, &b, &otherGroup})
    {
        button->setBounds(0, 0, 40, 20);
        parent.addChildComponent(*button);
    }
    elsewhere.addChildComponent(otherParent);

    RadioLog log;
    b.addListener(&log);
    a.addListener(&log);

    // The argument is the notification flag, not the new state: these calls select the three
    // buttons quietly and leave `b` as the one to click.
    a.setSelected(false);
    otherGroup.setSelected(false);
    otherParent.setSelected(false);
    EXPECT_TRUE(log.selected.empty()) << "selected without notification";

    b.press(mouse, inside);
    b.release(mouse, inside);

    EXPECT_TRUE(b.isSelected());
    EXPECT_FALSE(a.isSelected());
    EXPECT_TRUE(otherGroup.isSelected()) << "another group";
    EXPECT_TRUE(otherParent.isSelected()) << "another parent";
    // Holds 11 alone: `a` lost its selection without an event of its own.
    EXPECT_EQ(log.selected, std::vector<int>{11});

    b.press(mouse, inside);
    b.release(mouse, inside);
    EXPECT_EQ(log.selected.size(), 1u) << "clicking the selected button sends nothing";

    EXPECT_TRUE(b.keyPressed(juce::KeyPress(juce::KeyPress::returnKey))) << "Return is consumed even so";
    // Return on `a` moves the selection back, which adds 10 to the log and deselects `b`; the
    // Return on `b` just before added nothing.
    EXPECT_TRUE(a.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(log.selected, (std::vector<int>{11, 10}));
    EXPECT_FALSE(b.isSelected());
}

TEST_F(ButtonListenerLists, AListenerRemovingItselfIsNotCalledAgainAndDuplicatesGoTogether)
{
    Driven<mivo::PushButton> button;

    // Changes the listener list while the button is going through it, the case in which a plain
    // loop over the list could skip or repeat entries.
    struct SelfRemover : mivo::PushButton::Listener
    {
        int calls = 0;
        void pushButtonClicked(mivo::PushButton* b) override
        {
            ++calls;
            b->removeListener(this);
        }
    } remover;

    PushLog twice;
    // Four entries for two listeners. The first call removes both `remover` entries, and the two
    // `twice` entries behind them must still be reached, giving one call and two.
    button.addListener(&remover);
    button.addListener(&remover);
    button.addListener(&twice);
    button.addListener(&twice);

    button.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(remover.calls, 1) << "the second entry was removed with the first";
    EXPECT_EQ(twice.events, (std::vector<std::string>{"clicked", "clicked"}));

    button.removeListener(&twice);
    button.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(twice.events.size(), 2u) << "one removal takes out both entries";
    EXPECT_EQ(remover.calls, 1);
}

TEST_F(ButtonListenerLists, AListenerAddedDuringANotificationWaitsForTheNextOne)
{
    Driven<mivo::PushButton> button;
    PushLog late;

    // Registers another listener from inside the notification, which lengthens the list while it
    // is being walked.
    struct Adder : mivo::PushButton::Listener
    {
        PushLog* toAdd = nullptr;
        void pushButtonClicked(mivo::PushButton* b) override
        {
            // The exchange clears toAdd as it hands the pointer over, so a second click does not
            // register `late` again and make it hear that click twice.
            if (toAdd != nullptr)
                b->addListener(std::exchange(toAdd, nullptr));
        }
    } adder;

    adder.toAdd = &late;
    button.addListener(&adder);

    // `late` joins during this click and hears nothing of it. The next click reaches it once.
    button.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_TRUE(late.events.empty());
    button.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(late.events, std::vector<std::string>{"clicked"});
}
