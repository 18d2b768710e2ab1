/*
 * Opens the search dialog over the canvas and turns the fragment chosen there into a block. Each
 * opening creates a dialog, has the listener watch it, fills it with the library fragments the
 * shown level accepts, fits it inside the main component and gives it the starting text. A choice
 * comes back through the listener to addFromSearch, which converts canvas pixels to graph
 * coordinates before inserting. One listener, made on first use, serves every dialog of this
 * canvas.
 */
#include "foundation/settings/Shortcuts.h"
#include "library/LibFolder.h"
#include "library/Library.h"
#include "library/LibraryAddress.h"
#include "patch/settings/RackSettings.h"
#include "ui/library/QuickDialog.h"
#include "ui/pages/graph/Rack.h"
#include "ui/pages/graph/RackGeometry.h"
#include "widgets/popup/HoverBox.h"
#include "widgets/properties/EditorBase.h"

/** Hands the search's choice to the canvas and the focus back to it when the search closes. */
class Rack::SearchListener : public library::QuickDialog::Listener
{
public:
    explicit SearchListener(Rack& rack) : rack(rack) {}

    ~SearchListener() override
    {
        if (dialog != nullptr)
            dialog->removeListener(this);
    }

    // Leaves the previous dialog first, so the listener is registered with one dialog at a time.
    void watch(library::QuickDialog& shown)
    {
        if (dialog != nullptr)
            dialog->removeListener(this);
        dialog = &shown;
        shown.addListener(this);
    }

    void fragmentChosen(library::QuickDialog&, const library::LibFragment* fragment, int parentId,
                        const juce::Point<int>& position) override
    {
        rack.addFromSearch(fragment, parentId, position);
    }

    void dialogClosed(library::QuickDialog& closed) override
    {
        closed.removeListener(this);
        dialog = nullptr;
        // JUCE asserts when a component that is not showing grabs the focus.
        if (rack.isShowing())
            rack.grabKeyboardFocus();
    }

private:
    Rack& rack;
    // Turns null by itself when the dialog is deleted, so the destructor and watch never touch a
    // dead one.
    juce::Component::SafePointer<library::QuickDialog> dialog;
};

namespace
{

// Works depth first: a folder's subfolders add their fragments before its own are added.
void fill(library::QuickDialog& dialog, library::LibFolder& folder, int level)
{
    folder.refresh();
    for (int i = 0; i < folder.getNumFolders(); ++i)
        if (auto* sub = folder.getFolder(i))
            fill(dialog, *sub, level);
    for (int i = 0; i < folder.getNumFragments(); ++i)
        if (auto* fragment = folder.getFragment(i); fragment != nullptr && fragment->canCreateIn(level))
            dialog.addFragment(fragment);
}

} // namespace

void Rack::showQuickDialog(const juce::String& initialText)
{
    openQuickDialog(initialText, std::nullopt);
}

void Rack::showQuickDialogNear(juce::Rectangle<int> areaInMainComponent, const juce::String& initialText)
{
    openQuickDialog(initialText, areaInMainComponent);
}

// Does nothing while the edit mode is 0 or a needed service is absent.
void Rack::openQuickDialog(const juce::String& initialText, std::optional<juce::Rectangle<int>> nearArea)
{
    if (services.settings.getEditMode() == 0 || services.library == nullptr || services.editor == nullptr ||
        services.shortcuts == nullptr)
        return;
    auto& main = services.editor->getMainComponent();
    auto dialog = library::QuickDialog::create(*services.shortcuts, level, insertPoint.position);
    if (searchListener == nullptr)
        searchListener = std::make_shared<SearchListener>(*this);
    searchListener->watch(*dialog);
    fill(*dialog, *services.library, level);

    // Beside the area asked for, else centred over the view the canvas is seen through; kept within the main
    // component either way.
    juce::Rectangle<int> target;
    if (nearArea.has_value())
        target = HoverBox::placeNear(&main, *nearArea, 320, 500);
    else
    {
        juce::Component* page = findViewport();
        if (page == nullptr)
            page = this;
        // Half of 320 by 500 is taken off the centre: a 1000 by 800 view gives left 340, top 150,
        // in the view's own coordinates.
        const juce::Rectangle<int> box(page->getWidth() / 2 - 160, page->getHeight() / 2 - 250, 320, 500);
        target = main.getLocalArea(page, box);
    }
    target = target.constrainedWithin(main.getLocalBounds());
    // Ownership leaves this function here; the raw pointer stays in use for setText below.
    auto* shown = dialog.release();
    services.editor->showHoverBox(shown, target, 1);
    shown->setText(initialText);
}

bool Rack::addFromSearch(const library::LibFragment* fragment, int parentId, juce::Point<int> canvasPoint)
{
    if (fragment == nullptr || services.lanes == nullptr || services.playlist == nullptr)
        return false;
    module::Placement placement;
    placement.hasGraphPosition = true;
    // A click at canvasOffset on both axes becomes graph position 0, 0.
    placement.graphX = canvasPoint.x - rack::canvasOffset;
    placement.graphY = canvasPoint.y - rack::canvasOffset;
    const auto result =
        library::instantiateFragment(fragment, placement, services.patch, *services.lanes, *services.playlist,
                                     parentId, services.actions, services.selection, services.selectedCables);
    if (result.inserted)
        showArea(result.graphArea);
    return result.inserted;
}
