#include "widgets/popup/ShowAlertMessage.h"

#include "foundation/settings/ProductInfo.h"

namespace
{
/** What the alert carries until it closes: the callback it owns and the component it was asked about. */
class AlertOutcome
{
public:
    AlertOutcome(PopupAlertDialogCallback* callbackToOwn, juce::Component* component)
        : callback(callbackToOwn), hadComponent(component != nullptr), component(component)
    {
    }

    std::unique_ptr<PopupAlertDialogCallback> callback;
    const bool hadComponent;
    juce::Component::SafePointer<juce::Component> component;
};

void alertCallbackTrampoline(int result, AlertOutcome& outcome)
{
    // Taken out first, so that the callback is deleted once, right after it has run (or not at all run),
    // even when it opens another alert from inside.
    const auto callback = std::move(outcome.callback);
    if (callback == nullptr)
        return;

    if (!outcome.hadComponent || outcome.component != nullptr)
        callback->callback(result);
}

juce::MessageBoxIconType toIconType(int icon)
{
    switch (icon)
    {
    case 1:
        return juce::MessageBoxIconType::QuestionIcon;
    case 2:
        return juce::MessageBoxIconType::WarningIcon;
    case 3:
        return juce::MessageBoxIconType::InfoIcon;
    default:
        return juce::MessageBoxIconType::NoIcon;
    }
}

/** The look-and-feel's alert gives the first of two or three buttons 1, the second of three 2 and the last
    0, and binds Escape to the last one: the results the callers are promised. */
void showAlert(int icon, const juce::String& message, const juce::StringArray& buttons,
               PopupAlertDialogCallback* callback, juce::Component* component)
{
    // Shared because JUCE copies the modal callback; the outcome goes with the last copy.
    auto outcome = std::make_shared<AlertOutcome>(callback, component);

    auto options = juce::MessageBoxOptions()
                       .withIconType(toIconType(icon))
                       .withTitle(product::name)
                       .withMessage(message)
                       .withAssociatedComponent(component);
    for (const auto& button : buttons)
        options = options.withButton(button);

    juce::AlertWindow::showAsync(options,
                                 juce::ModalCallbackFunction::create(
                                     [outcome](int result) { alertCallbackTrampoline(result, *outcome); }));
}
} // namespace

void CompositePopupAlertDialogCallback::add(std::unique_ptr<PopupAlertDialogCallback> callbackToOwn)
{
    jassert(callbackToOwn != nullptr);
    if (callbackToOwn != nullptr)
        callbacks.push_back(std::move(callbackToOwn));
}

void CompositePopupAlertDialogCallback::callback(int result)
{
    for (auto& each : callbacks)
        each->callback(result);
}

void showAlertMessage(int icon, const juce::String& message, PopupAlertDialogCallback* callback,
                      juce::Component* component)
{
    showAlert(icon, message, {TRANS("OK")}, callback, component);
}

void showOkCancelAlert(int icon, const juce::String& message, PopupAlertDialogCallback* callback,
                       juce::Component* component)
{
    showAlert(icon, message, {TRANS("OK"), TRANS("Cancel")}, callback, component);
}

void showYesNoAlert(int icon, const juce::String& message, PopupAlertDialogCallback* callback,
                    juce::Component* component)
{
    showAlert(icon, message, {TRANS("Yes"), TRANS("No")}, callback, component);
}

void showYesNoCancelAlert(int icon, const juce::String& message, const juce::String& firstButton,
                          const juce::String& secondButton, const juce::String& thirdButton,
                          PopupAlertDialogCallback* callback, juce::Component* component)
{
    showAlert(icon, message, {firstButton, secondButton, thirdButton}, callback, component);
}
