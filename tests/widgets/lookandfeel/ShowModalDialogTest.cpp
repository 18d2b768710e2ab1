/*
 * Checks the life of a dialog opened by showModalDialog(): how its window looks, how it scales,
 * the ways it can be closed, and what its callback hears. The content sets contentDeleted when it
 * is destroyed, and RecordingCallback reads the same flag to tell whether the content still
 * existed when it was called. Closing finishes in the message loop, so each test ends the modal
 * state and then waits in closedAndDeleted() before it looks at the results.
 */
#include "GuiFixture.h"

#include "widgets/lookandfeel/RYNModalDialogWindow.h"
#include "widgets/lookandfeel/ShowModalDialog.h"

#include <stdexcept>

namespace
{
struct RecordingCallback : ModalDialogCallback
{
    void dialogClosed(bool confirmed) override
    {
        ++calls;
        lastConfirmed = confirmed;
        // Noted at the moment of the call, because the content is deleted shortly afterwards and
        // the flag would then always say so.
        contentAliveWhenClosed = !contentDeleted;
    }

    explicit RecordingCallback(bool& contentDeletedFlag) : contentDeleted(contentDeletedFlag) {}

    // Refers to the fixture's flag, which must outlive the callback.
    bool& contentDeleted;
    int calls = 0;
    bool lastConfirmed = false;
    bool contentAliveWhenClosed = false;
};

// Stands for a callback that fails while the dialog is closing.
struct ThrowingCallback : ModalDialogCallback
{
    void dialogClosed(bool) override { throw std::runtime_error("The folder is gone."); }
};

/** Delivers a key as the window's peer would. */
bool pressKey(juce::Component& window, int keyCode)
{
    return window.keyPressed(juce::KeyPress(keyCode));
}

RYNModalDialogWindow* currentDialog()
{
    return dynamic_cast<RYNModalDialogWindow*>(juce::Component::getCurrentlyModalComponent());
}

constexpr int closeOnly = juce::DocumentWindow::closeButton;
} // namespace

class ShowModalDialogTest : public WindowFixture
{
protected:
    bool contentDeleted = false;
    // Declared after contentDeleted, which it refers to. Tests that open several dialogs and count
    // calls replace it, since calls keeps adding up.
    std::shared_ptr<RecordingCallback> callback = std::make_shared<RecordingCallback>(contentDeleted);

    RYNModalDialogWindow& show(double scale = 1.0, bool escapeCloses = true, int buttons = closeOnly)
    {
        // The content is handed over as a raw pointer and deleted along with the dialog. The
        // returned window is valid only until the dialog has closed.
        showModalDialog("Name It", new WatchedComponent(contentDeleted), nullptr, scale, callback,
                        escapeCloses, false, false, buttons);
        auto* window = currentDialog();
        EXPECT_NE(window, nullptr);
        return *window;
    }

    bool closedAndDeleted()
    {
        // Waits for both: the modal state can end before the content is destroyed.
        return loop.runUntil([this] { return contentDeleted && currentDialog() == nullptr; });
    }
};

TEST_F(ShowModalDialogTest, ShowsTheContentInAModalWindowInTheDialogBackground)
{
    auto& window = show();

    EXPECT_EQ(window.getName(), "Name It");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isUsingNativeTitleBar());
    EXPECT_FALSE(window.isResizable());
    EXPECT_EQ(window.getBackgroundColour().getARGB(), 0xff22222c);
    EXPECT_EQ(window.getCallback(), callback);
    ASSERT_NE(window.getContentComponent(), nullptr);
    // At scale 1 the window's content has the same size as the component that was passed in.
    EXPECT_EQ(window.getContentComponent()->getWidth(), 340);
    EXPECT_EQ(window.getContentComponent()->getHeight(), 96);

    window.exitModalState(0);
    EXPECT_TRUE(closedAndDeleted());
}

TEST_F(ShowModalDialogTest, ScalesTheContentWhileItKeepsItsOwnLayout)
{
    auto& window = show(1.5);

    auto* wrapper = window.getContentComponent();
    ASSERT_NE(wrapper, nullptr);
    // The wrapper takes the scaled size, 340 x 1.5 by 96 x 1.5, while the content inside keeps its
    // own bounds and carries the scale as a transform.
    EXPECT_EQ(wrapper->getWidth(), 510);
    EXPECT_EQ(wrapper->getHeight(), 144);

    auto* content = wrapper->getChildComponent(0);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getBounds(), juce::Rectangle<int>(0, 0, 340, 96));
    EXPECT_TRUE(content->getTransform() == juce::AffineTransform::scale(1.5f));

    window.exitModalState(0);
    EXPECT_TRUE(closedAndDeleted());
}

TEST_F(ShowModalDialogTest, TheEndOfTheModalStateTellsTheCallbackBeforeTheContentGoes)
{
    struct Case
    {
        int result;
        bool confirmed;
    };

    // Zero means cancelled, and any other result tried here counts as confirmed, 2 as well as 1.
    for (const auto& c : {Case{1, true}, Case{0, false}, Case{2, true}})
    {
        contentDeleted = false;
        callback = std::make_shared<RecordingCallback>(contentDeleted);

        show().exitModalState(c.result);

        ASSERT_TRUE(closedAndDeleted()) << "result " << c.result;
        EXPECT_EQ(callback->calls, 1);
        EXPECT_EQ(callback->lastConfirmed, c.confirmed);
        EXPECT_TRUE(callback->contentAliveWhenClosed);
        // Only the fixture's own pointer is left. A higher count would mean that something still
        // holds the callback after closing.
        EXPECT_EQ(callback.use_count(), 1) << "the dialog lets go of its callback";
    }
}

TEST_F(ShowModalDialogTest, EscapeClosesTheDialogOnlyWhenAsked)
{
    auto& closable = show(1.0, true);
    EXPECT_TRUE(pressKey(closable, juce::KeyPress::escapeKey));
    ASSERT_TRUE(closedAndDeleted());
    EXPECT_EQ(callback->calls, 1);
    EXPECT_FALSE(callback->lastConfirmed);

    contentDeleted = false;
    callback = std::make_shared<RecordingCallback>(contentDeleted);
    auto& stubborn = show(1.0, false);
    pressKey(stubborn, juce::KeyPress::escapeKey);
    // The condition is never met, so the loop simply runs for 100 ms and gives a wrongly requested
    // close the time to happen.
    loop.runUntil([] { return false; }, 100);
    EXPECT_EQ(currentDialog(), &stubborn);
    EXPECT_EQ(callback->calls, 0);

    // Escape did not close this one, so it is ended by hand. Otherwise it would stay modal after
    // the test.
    stubborn.exitModalState(0);
    EXPECT_TRUE(closedAndDeleted());
}

TEST_F(ShowModalDialogTest, TheCloseButtonCancelsTheDialog)
{
    show().closeButtonPressed();

    ASSERT_TRUE(closedAndDeleted());
    EXPECT_EQ(callback->calls, 1);
    EXPECT_FALSE(callback->lastConfirmed);
}

TEST_F(ShowModalDialogTest, TheTitleBarHasTheAskedButtonsAndTheDialogStaysOffTheTaskBar)
{
    struct Case
    {
        int buttons;
        bool close, minimise, maximise;
    };

    const Case cases[] = {
        {closeOnly, true, false, false},
        {juce::DocumentWindow::allButtons, true, true, true},
    };

    for (const auto& c : cases)
    {
        contentDeleted = false;
        auto& window = show(1.0, true, c.buttons);
        // Read before the window is closed. Each button has its own bit, so the checks below test
        // them separately.
        const int flags = window.getDesktopWindowStyleFlags();

        EXPECT_EQ((flags & juce::ComponentPeer::windowHasCloseButton) != 0, c.close);
        EXPECT_EQ((flags & juce::ComponentPeer::windowHasMinimiseButton) != 0, c.minimise);
        EXPECT_EQ((flags & juce::ComponentPeer::windowHasMaximiseButton) != 0, c.maximise);
        // The expected value is zero for both button sets: the choice of buttons does not bring
        // the dialog onto the task bar.
        EXPECT_EQ(flags & juce::ComponentPeer::windowAppearsOnTaskbar, 0);

        window.exitModalState(0);
        ASSERT_TRUE(closedAndDeleted());
    }
}

TEST_F(ShowModalDialogTest, AFailingCallbackIsShownToTheUserAndGoesNoFurther)
{
    showModalDialog("Name It", new WatchedComponent(contentDeleted), nullptr, 1.0,
                    std::make_shared<ThrowingCallback>(), true, false, false, closeOnly);
    // A confirming result, so the callback runs and throws inside the message loop. The test would
    // not get further if the exception left the loop.
    currentDialog()->exitModalState(1);

    juce::AlertWindow* alert = nullptr;
    // The alert must appear and the content must be deleted as well: a failing callback may not
    // keep the dialog alive.
    ASSERT_TRUE(loop.runUntil(
        [&]
        {
            alert = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
            return alert != nullptr && contentDeleted;
        }));

    EXPECT_EQ(alert->getName(), "Tavrelion");
    EXPECT_EQ(alert->getNumButtons(), 1);

    alert->triggerButtonClick("OK");
    // With the alert dismissed nothing modal is left, neither the dialog nor a second alert.
    EXPECT_TRUE(loop.runUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
}
