/*
 * Opens each kind of alert, answers it by button or Escape, and checks what the callback heard and
 * how often it was deleted. The alert tests share one path: a show function gets a new
 * RecordingAlertCallback, the message loop runs until the alert is modal, a click or key press
 * answers it, and the loop runs again until the alert is gone and the callback deleted. Results
 * land in an Outcome that outlives the callback. The last test feeds a composite callback
 * directly, without a window.
 */
#include "support/PngFile.h"
#include "support/WindowFixture.h"

#include "widgets/popup/ShowAlertMessage.h"

#include <functional>
#include <memory>

namespace
{
// Kept outside the callback, because the callback is deleted before the test reads the counts. No
// button answers -1, so that value means that no answer came.
struct Outcome
{
    int calls = 0;
    int result = -1;
    int deletions = 0;
};

// The tests hand this over with a bare new and do not delete it themselves; they count the
// destructor's runs to see that exactly one happens.
struct RecordingAlertCallback : PopupAlertDialogCallback
{
    explicit RecordingAlertCallback(Outcome& o) : outcome(o) {}
    ~RecordingAlertCallback() override { ++outcome.deletions; }

    void callback(int result) override
    {
        ++outcome.calls;
        outcome.result = result;
    }

    Outcome& outcome;
};

juce::AlertWindow* currentAlert()
{
    // With nothing modal the cast of null gives null, and a modal component of another type gives
    // null too.
    return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
}

juce::StringArray buttonNames(juce::AlertWindow& alert)
{
    juce::StringArray names;
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child))
            names.add(button->getName());
    // Sorted, as is the expected list, so the order of the children does not matter.
    names.sort(false);
    return names;
}

/** Escape as the window system delivers it: to the focused component, passed up to the alert. */
void pressEscape(juce::AlertWindow& alert)
{
    auto* peer = alert.getPeer();
    ASSERT_NE(peer, nullptr);
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
}

using AlertFunction = std::function<void(PopupAlertDialogCallback*, juce::Component*)>;

struct AlertKind
{
    const char* name;
    AlertFunction show;
    std::vector<std::pair<juce::String, int>> buttons; // name and result
};

std::vector<AlertKind> allAlerts()
{
    return {
        {"message",
         [](auto* cb, auto* c) { showAlertMessage(2, "The file could not be read.", cb, c); },
         {{"OK", 0}}},
        {"ok-cancel",
         [](auto* cb, auto* c) { showOkCancelAlert(1, "Go on?", cb, c); },
         {{"OK", 1}, {"Cancel", 0}}},
        {"yes-no",
         [](auto* cb, auto* c) { showYesNoAlert(1, "Replace it?", cb, c); },
         {{"Yes", 1}, {"No", 0}}},
        {"three buttons",
         [](auto* cb, auto* c)
         { showYesNoCancelAlert(1, "Save first?", "Save", "Don't Save", "Cancel", cb, c); },
         {{"Save", 1}, {"Don't Save", 2}, {"Cancel", 0}}},
    };
}

class ShowAlertMessageTest : public testsupport::WindowFixture
{
protected:
    juce::AlertWindow* waitForAlert()
    {
        loop.runUntil([] { return currentAlert() != nullptr; });
        return currentAlert();
    }

    bool waitUntilClosed(const Outcome& outcome)
    {
        // Both conditions are needed: an alert still modal would be taken for the next one by
        // currentAlert, and a callback still alive holds a reference to an Outcome that is about
        // to leave its scope.
        return loop.runUntil([&] { return currentAlert() == nullptr && outcome.deletions > 0; });
    }
};
} // namespace

TEST_F(ShowAlertMessageTest, EachAlertIsTitledWithTheProductNameAndOffersItsButtons)
{
    for (const auto& kind : allAlerts())
    {
        SCOPED_TRACE(kind.name);
        Outcome outcome;
        kind.show(new RecordingAlertCallback(outcome), nullptr);

        auto* alert = waitForAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getName(), "Tavrelion");

        juce::StringArray expected;
        for (const auto& [name, result] : kind.buttons)
            expected.add(name);
        expected.sort(false);
        EXPECT_EQ(buttonNames(*alert), expected);

        // Set TAV_ALERT_PNG to a file name stem to look at each alert.
        if (auto stem = juce::SystemStats::getEnvironmentVariable("TAV_ALERT_PNG", {}); stem.isNotEmpty())
            testsupport::writePng(
                alert->createComponentSnapshot(alert->getLocalBounds()),
                juce::File(stem + "-" + juce::String(kind.name).replace(" ", "-") + ".png"));

        alert->triggerButtonClick(kind.buttons.front().first);
        ASSERT_TRUE(waitUntilClosed(outcome));
    }
}

TEST_F(ShowAlertMessageTest, EachButtonAnswersItsResult)
{
    for (const auto& kind : allAlerts())
        for (const auto& [button, expectedResult] : kind.buttons)
        {
            SCOPED_TRACE(juce::String(kind.name) + ": " + button);
            Outcome outcome;
            juce::Component owner;
            kind.show(new RecordingAlertCallback(outcome), &owner);

            auto* alert = waitForAlert();
            ASSERT_NE(alert, nullptr);
            alert->triggerButtonClick(button);

            ASSERT_TRUE(waitUntilClosed(outcome));
            EXPECT_EQ(outcome.calls, 1);
            EXPECT_EQ(outcome.result, expectedResult);
            EXPECT_EQ(outcome.deletions, 1);
        }
}

TEST_F(ShowAlertMessageTest, EscapeAnswersZeroInEveryAlert)
{
    for (const auto& kind : allAlerts())
    {
        SCOPED_TRACE(kind.name);
        Outcome outcome;
        kind.show(new RecordingAlertCallback(outcome), nullptr);

        auto* alert = waitForAlert();
        ASSERT_NE(alert, nullptr);
        pressEscape(*alert);

        ASSERT_TRUE(waitUntilClosed(outcome));
        EXPECT_EQ(outcome.calls, 1);
        // For the message alert this is the same answer as its OK; for the others it is that of
        // Cancel or No.
        EXPECT_EQ(outcome.result, 0);
    }
}

TEST_F(ShowAlertMessageTest, TheCallbackRunsUnlessItsComponentDiedAndIsDeletedOnceEitherWay)
{
    enum class Component
    {
        kept,
        none,
        deletedMeanwhile
    };

    struct Case
    {
        Component component;
        int expectedCalls;
    };

    for (const auto& kind : allAlerts())
        for (const auto& c :
             {Case{Component::kept, 1}, Case{Component::none, 1}, Case{Component::deletedMeanwhile, 0}})
        {
            // The number in the trace is the enum's value: "message 2" is the message alert whose
            // component was deleted while it was open.
            SCOPED_TRACE(juce::String(kind.name) + " " + juce::String((int)c.component));
            Outcome outcome;
            auto owner = c.component == Component::none ? nullptr : std::make_unique<juce::Component>();

            kind.show(new RecordingAlertCallback(outcome), owner.get());
            auto* alert = waitForAlert();
            ASSERT_NE(alert, nullptr);

            // The component dies while the alert is still open, so the click that follows finds it
            // gone: no call, but still one deletion.
            if (c.component == Component::deletedMeanwhile)
                owner.reset();

            alert->triggerButtonClick(kind.buttons.front().first);
            ASSERT_TRUE(waitUntilClosed(outcome));
            EXPECT_EQ(outcome.calls, c.expectedCalls);
            EXPECT_EQ(outcome.deletions, 1);
        }
}

TEST_F(ShowAlertMessageTest, ACallbackThatAsksAgainIsStillDeletedOnce)
{
    Outcome first, second;

    struct AskingAgain : RecordingAlertCallback
    {
        AskingAgain(Outcome& o, Outcome& next) : RecordingAlertCallback(o), nextOutcome(next) {}
        void callback(int result) override
        {
            RecordingAlertCallback::callback(result);
            // The second alert is requested from inside the first callback, so the first still has
            // to be deleted exactly once although a new question starts before it returns.
            showYesNoAlert(1, "Really?", new RecordingAlertCallback(nextOutcome), nullptr);
        }
        Outcome& nextOutcome;
    };

    showYesNoAlert(1, "Sure?", new AskingAgain(first, second), nullptr);
    waitForAlert()->triggerButtonClick("Yes");
    // The click takes effect through the message loop, so the first alert can still be modal here;
    // waiting for its callback's deletion keeps the wait from ending on it.
    ASSERT_TRUE(loop.runUntil([&] { return first.deletions > 0 && currentAlert() != nullptr; }));

    currentAlert()->triggerButtonClick("No");
    ASSERT_TRUE(waitUntilClosed(second));
    EXPECT_EQ(first.deletions, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.result, 0);
    EXPECT_EQ(second.deletions, 1);
}

TEST(CompositePopupAlertDialogCallbackTest, PassesTheResultToEachInOrderAndDeletesThemWithItself)
{
    std::vector<int> heard;
    int deletions = 0;

    struct Part : PopupAlertDialogCallback
    {
        Part(int id, std::vector<int>& h, int& d) : id(id), heard(h), deletions(d) {}
        ~Part() override { ++deletions; }
        // The id goes in the tens and the result in the units, so one number shows who heard what:
        // part 2 given result 2 logs 22.
        void callback(int result) override { heard.push_back(id * 10 + result); }
        int id;
        std::vector<int>& heard;
        int& deletions;
    };

    {
        // The scope ends before the deletions are counted, as the parts are expected to go with
        // the composite.
        CompositePopupAlertDialogCallback composite;
        for (int id : {1, 2, 3})
            composite.add(std::make_unique<Part>(id, heard, deletions));
        composite.callback(2);
    }

    EXPECT_EQ(heard, (std::vector<int>{12, 22, 32}));
    EXPECT_EQ(deletions, 3);
}
