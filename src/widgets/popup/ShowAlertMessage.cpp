#include "widgets/popup/ShowAlertMessage.h"

#include "foundation/settings/ProductInfo.h"

#include <memory>

namespace
{
void alertCallbackTrampoline(int result, const juce::Component::SafePointer<juce::Component>& component,
                             const std::shared_ptr<PopupAlertDialogCallback>& callback)
{
    if (callback != nullptr && component != nullptr)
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
} // namespace

void showAlertMessage(int icon, const juce::String& message, PopupAlertDialogCallback* callback,
                      juce::Component* component)
{
    // Shared so that the modal callback stays copyable; the last copy deletes
    // the callback whether it ran or not.
    std::shared_ptr<PopupAlertDialogCallback> owned(callback);
    juce::Component::SafePointer<juce::Component> safeComponent(component);

    const auto options = juce::MessageBoxOptions()
                             .withIconType(toIconType(icon))
                             .withTitle(product::name)
                             .withMessage(message)
                             .withButton(TRANS("OK"))
                             .withAssociatedComponent(component);

    juce::AlertWindow::showAsync(options, juce::ModalCallbackFunction::create(
                                              [safeComponent, owned](int result)
                                              { alertCallbackTrampoline(result, safeComponent, owned); }));
}
