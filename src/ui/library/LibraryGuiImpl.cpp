/*
 * Connects the library's GUI interface to the concrete widgets: each request is passed on to the
 * icon cache, the alert, the hover box or the export dialog. The object has no state of its own,
 * so one static instance serves the whole process once install() has registered it.
 */
#include "ui/library/LibraryGuiImpl.h"

#include "ui/library/ExportDescriptionDialog.h"
#include "ui/library/LibIcons.h"
#include "widgets/popup/HoverBox.h"
#include "widgets/popup/ShowAlertMessage.h"

namespace library
{

juce::Drawable* LibraryGuiImpl::getIcon(Icon icon)
{
    switch (icon)
    {
    case Icon::folder:
        return LibIcons::get(LibIcons::folder);
    case Icon::macro:
        return LibIcons::get(LibIcons::macro);
    case Icon::module:
        return LibIcons::get(LibIcons::module);
    }
    return nullptr;
}

void LibraryGuiImpl::showWarning(const juce::String& message)
{
    constexpr int warningIcon = 2;
    showAlertMessage(warningIcon, message, nullptr, nullptr);
}

void LibraryGuiImpl::showHoverBox(juce::Component* content, juce::Component& parent,
                                  juce::Rectangle<int> target)
{
    HoverBox::show(content, &parent, target, false);
}

std::unique_ptr<juce::Component> LibraryGuiImpl::makeExportDescriptionDialog(const std::set<int>& selection,
                                                                             const juce::String& path,
                                                                             const juce::String& description,
                                                                             module::ExportHost& host,
                                                                             ExportListener& listener)
{
    auto dialog = std::make_unique<module::ExportDescriptionDialog>(selection, path, description, host);
    // The listener is in place before the caller gets the dialog, so it can't miss a press of
    // "OK".
    dialog->addListener(&listener);
    return dialog;
}

void LibraryGuiImpl::install() noexcept
{
    // Built on the first call and kept until the process ends, so the address handed on stays
    // valid.
    static LibraryGuiImpl instance;
    LibraryGui::install(&instance);
}

} // namespace library
