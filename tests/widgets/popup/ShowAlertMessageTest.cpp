#include "support/WindowFixture.h"

#include "widgets/popup/ShowAlertMessage.h"

#include <memory>

namespace
{
struct Outcome
{
    int calls = 0;
    int result = -1;
    bool deleted = false;
};

struct RecordingAlertCallback : PopupAlertDialogCallback
{
    explicit RecordingAlertCallback(Outcome& o) : outcome(o) {}
    ~RecordingAlertCallback() override { outcome.deleted = true; }

    void callback(int result) override
    {
        ++outcome.calls;
        outcome.result = result;
    }

    Outcome& outcome;
};

juce::AlertWindow* currentAlert()
{
    return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
}

using ShowAlertMessageTest = testsupport::WindowFixture;
} // namespace

TEST_F(ShowAlertMessageTest, TheAlertIsTitledWithTheProductNameAndHasOneOkButton)
{
    showAlertMessage(2, "The file could not be read.", nullptr, nullptr);

    auto* alert = currentAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getName(), "Tavrelion");
    EXPECT_EQ(alert->getNumButtons(), 1);

    alert->triggerButtonClick("OK");
    EXPECT_TRUE(loop.runUntil([] { return currentAlert() == nullptr; }));
}

TEST_F(ShowAlertMessageTest, TheCallbackHearsOnlyWhileItsComponentLivesAndIsDeletedEitherWay)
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

    for (const auto& c :
         {Case{Component::kept, 1}, Case{Component::none, 0}, Case{Component::deletedMeanwhile, 0}})
    {
        Outcome outcome;
        auto owner = c.component == Component::none ? nullptr : std::make_unique<juce::Component>();

        showAlertMessage(3, "Saved.", new RecordingAlertCallback(outcome), owner.get());
        auto* alert = currentAlert();
        ASSERT_NE(alert, nullptr);

        if (c.component == Component::deletedMeanwhile)
            owner.reset();

        alert->triggerButtonClick("OK");
        ASSERT_TRUE(loop.runUntil([&] { return currentAlert() == nullptr && outcome.deleted; }));
        EXPECT_EQ(outcome.calls, c.expectedCalls);
        if (c.expectedCalls > 0)
        {
            EXPECT_EQ(outcome.result, 0);
        }
    }
}
