/*
 * Builds a modal dialog round a caller's component and returns while it is still open. The content
 * goes into a scaling wrapper and the wrapper into a window, which is sized, centred and shown
 * before it turns modal. The end arrives later in dialogEnded, which turns the numeric result into
 * a yes or no for the callback.
 */
#include "widgets/lookandfeel/ShowModalDialog.h"

#include "foundation/settings/ProductInfo.h"
#include "widgets/lookandfeel/RYNModalDialogWindow.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <exception>

namespace
{
/** Owns the dialog's content and shows it at the editor's UI scale; the
    content keeps its unscaled layout inside the transform.
*/
class ScaledContentComponent : public juce::Component
{
public:
    ScaledContentComponent(juce::Component* contentToOwn, double scaleToUse)
        : content(contentToOwn), scale(scaleToUse)
    {
        addAndMakeVisible(*content);
        content->setTransform(juce::AffineTransform::scale((float)scale));
        // Content of 400 x 300 at scale 1.5 makes the wrapper 600 x 450; resized() then divides by
        // the scale and gives the content 400 x 300 again.
        setSize((int)(content->getWidth() * scale), (int)(content->getHeight() * scale));
    }

    void resized() override
    {
        content->setBounds(0, 0, (int)(getWidth() / scale), (int)(getHeight() / scale));
    }

private:
    std::unique_ptr<juce::Component> content;
    double scale;
};

void dialogEnded(int result, juce::Component::SafePointer<RYNModalDialogWindow> window,
                 const std::shared_ptr<ModalDialogCallback>& callback)
{
    if (window != nullptr)
        window->setVisible(false);

    if (callback == nullptr)
        return;

    // A std::exception from the callback ends in a message box instead of passing up into JUCE's
    // modal manager.
    try
    {
        callback->dialogClosed(result > 0);
    }
    catch (const std::exception& error)
    {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, product::name,
                                               error.what());
    }
}
} // namespace

void showModalDialog(const juce::String& title, juce::Component* content, juce::Component*, double uiScale,
                     std::shared_ptr<ModalDialogCallback> callback, bool escapeKeyCloses, bool, bool,
                     int titleBarButtons)
{
    // A NaN scale fails this comparison as well, and the negated test below then turns it into
    // 1.0.
    jassert(content != nullptr && uiScale > 0.0);

    // A scale that is not positive would give the content an infinite size.
    if (!(uiScale > 0.0))
        uiScale = 1.0;

    auto* window = new RYNModalDialogWindow(title, getStyleColour(0), escapeKeyCloses, callback);
    window->setTitleBarButtonsRequired(titleBarButtons, false);
    window->setConstrainer(nullptr);
    // Passing true fits the window to the wrapper, so this must come before centring, which reads
    // the window's size.
    window->setContentOwned(new ScaledContentComponent(content, uiScale), true);
    window->centreAroundComponent(juce::TopLevelWindow::getActiveTopLevelWindow(), window->getWidth(),
                                  window->getHeight());
    window->setResizable(false, false);
    window->setVisible(true);
    window->toFront(true);

    juce::Component::SafePointer<RYNModalDialogWindow> safeWindow(window);
    // The first argument leaves the focus alone, as the content takes it below; the last has the
    // modal manager delete the window.
    window->enterModalState(
        false,
        juce::ModalCallbackFunction::create([safeWindow, callback](int result)
                                            { dialogEnded(result, safeWindow, callback); }),
        true);

    content->grabKeyboardFocus();
}
