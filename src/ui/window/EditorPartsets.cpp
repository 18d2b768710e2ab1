#include "ui/window/EditorBaseImpl.h"

#include "core/document/DocumentState.h"
#include "core/presets/PartsetRegistry.h"
#include "foundation/files/FileSystem.h"
#include "foundation/files/Locations.h"
#include "ui/browsers/PartsetBrowserComponent.h"
#include "ui/window/PartsetSaving.h"
#include "widgets/lookandfeel/GenericNameDialog.h"
#include "widgets/lookandfeel/ShowModalDialog.h"
#include "widgets/popup/HoverBox.h"

#include <stdexcept>

namespace
{
constexpr int questionIcon = 1;
constexpr int warningIcon = 2;

bool anotherModalComponentIsActive()
{
    return juce::Component::getCurrentlyModalComponent() != nullptr;
}

/** The partset's kind, or null for an id the registry does not hold (the partset operations then end). */
PartsetDescriptor* findKind(PartsetRegistry& registry, int partsetId)
{
    try
    {
        return &registry.getDescriptor(partsetId);
    }
    catch (const std::runtime_error&)
    {
        return nullptr;
    }
}

/** The dialog is a window of its own and may outlive the editor (a host closing the plug-in's window);
    the document and the partset kinds it would write from go with the editor's core, so nothing is
    written once the editor has gone. */
class WhileEditorLives : public ModalDialogCallback
{
public:
    WhileEditorLives(juce::Component& editorToWatch, std::shared_ptr<ModalDialogCallback> callbackToRun)
        : editor(&editorToWatch), inner(std::move(callbackToRun))
    {
    }

    void dialogClosed(bool ok) override
    {
        if (editor != nullptr)
            inner->dialogClosed(ok);
    }

private:
    juce::Component::SafePointer<juce::Component> editor;
    std::shared_ptr<ModalDialogCallback> inner;
};
} // namespace

void EditorBaseImpl::askToSaveChanges(PopupAlertDialogCallback* callback)
{
    std::unique_ptr<PopupAlertDialogCallback> owned(callback);
    if (anotherModalComponentIsActive())
        return;

    const auto name = core.getDocumentState().getPresetAttributes().getName();
    showYesNoCancelAlert(questionIcon, "Do you want to save the changes you made to " + name + "?", "Save",
                         "Don't Save", "Cancel", owned.release(), this);
}

void EditorBaseImpl::savePartialPreset(int partsetId)
{
    if (anotherModalComponentIsActive())
        return;

    auto* kind = findKind(core.getPartsetRegistry(), partsetId);
    if (kind == nullptr)
        return;

    // Made (and checked to stay inside the library) by the file system, which also creates it.
    const auto folder = getFileSystem().getFolder(filesystem::joinPath("Partsets", kind->getName()));
    if (folder.isEmpty())
    {
        showAlertMessage(warningIcon, PartsetNameDialogClosedCallback::cannotWriteMessage, nullptr, this);
        return;
    }

    auto* dialog = new GenericNameDialog({}, std::make_unique<PartsetNameValidator>(folder), "Name:");
    auto writer =
        std::make_shared<PartsetNameDialogClosedCallback>(*dialog, folder, *kind, core.getDocumentState());
    showModalDialog("Save Partial Preset", dialog, this, getUiScale(),
                    std::make_shared<WhileEditorLives>(*this, std::move(writer)), true, false, false,
                    juce::DocumentWindow::closeButton);
}

void EditorBaseImpl::showPartsetBrowser(int partsetId)
{
    cancelAllModalComponents();
    showMainContent();
    core.getDocumentState().saveSnapshot();

    auto& registry = core.getPartsetRegistry();
    auto* kind = findKind(registry, partsetId);
    if (kind == nullptr)
        return;

    const auto name = kind->getName();
    auto browser = std::make_unique<PartsetBrowserComponent>(
        *kind, registry.getDeletedList(name), registry.findBank(name), partsetId, &core.getPresetService(),
        registry, getFileSystem(), *this);
    const auto target = HoverBox::targetBounds(
        {kind->getBrowserX(), kind->getBrowserY(), browser->getWidth(), browser->getHeight()});
    showHoverBox(browser.release(), target, 0);
}
