/*
 * Holds the page, pane and list-selection state of the editor window and broadcasts when the
 * layout changes. The constructor fills the persisted values from the layout dictionary, and
 * save() puts them back under the same groups and keys. The page methods all work on one main
 * page, one split page and a split mode, and repair the pair when a change leaves it unusable.
 * When the open module becomes empty, broadcasterChanged() takes the context page out of view.
 */
#include "core/document/UiState.h"

#include "foundation/settings/Dictionary.h"
#include "patch/operators/OpenModule.h"

namespace ui
{
namespace
{
const char* const consoleGroup = "console";
const char* const parametersGroup = "parameters";
const char* const propertiesGroup = "properties";
const char* const sidebarGroup = "sidebar";
const char* const pagesGroup = "pages";
} // namespace

UiState::UiState(Dictionary& l, OpenModule& o) : layout(l), openModule(o)
{
    // A hand-edited or damaged settings file must not leave the window in a
    // layout it cannot show.
    consoleVisible = layout.getGroup(consoleGroup).getBool("visible", false);
    parametersVisible = layout.getGroup(parametersGroup).getBool("visible", false);
    auto& properties = layout.getGroup(propertiesGroup);
    propertiesVisible = properties.getBool("visible", true);
    showSearch = properties.getBool("showSearch", false);
    // A number outside the enum moves to the nearest end: a stored 9 becomes 4 (mappingsUtility),
    // a stored -3 becomes 0.
    utilityItem =
        juce::jlimit((int)noUtility, (int)mappingsUtility, layout.getGroup(sidebarGroup).getInt("item", 0));
    splitMode =
        juce::jlimit((int)oneWindow, (int)splitHorizontally, layout.getGroup(pagesGroup).getInt("mode", 0));

    // Registered last, so a notification finds the restored values in place.
    openModule.addListener(this);
}

UiState::~UiState()
{
    openModule.removeListener(this);
}

void UiState::save()
{
    layout.getGroup(consoleGroup).setBool("visible", consoleVisible);
    layout.getGroup(parametersGroup).setBool("visible", parametersVisible);
    auto& properties = layout.getGroup(propertiesGroup);
    properties.setBool("visible", propertiesVisible);
    properties.setBool("showSearch", showSearch);
    layout.getGroup(sidebarGroup).setInt("item", utilityItem);
    layout.getGroup(pagesGroup).setInt("mode", splitMode);
}

int UiState::getPage(int slot) const noexcept
{
    switch (slot)
    {
    case 0:
        return mainPage;
    case 1:
        return splitPage;
    case 2:
        return splitMode;
    default:
        return noPage;
    }
}

void UiState::setPage(int slot, int page)
{
    // An unknown slot gives a null target and changes nothing. Slot 2 writes the mode directly,
    // without the second-page repair that setSplitMode() does.
    int* target = slot == 0 ? &mainPage : slot == 1 ? &splitPage : slot == 2 ? &splitMode : nullptr;

    if (target == nullptr)
        return;

    const bool changed = *target != page;
    *target = page;

    // Example: graph (1) beside panel (2), then setPage(0, 2) makes both 2, so the mode and the
    // split page both become 0 and one broadcast follows. With one window, equal pages are left
    // alone.
    if (splitMode != oneWindow && mainPage == splitPage)
    {
        splitMode = oneWindow;
        splitPage = noPage;
        broadcast();
    }
    else if (changed)
    {
        broadcast();
    }
}

void UiState::setSplitMode(int mode)
{
    const bool changed = splitMode != mode;
    splitMode = mode;

    // The second page is repaired even when the mode stays the same or becomes oneWindow: main
    // graph gets panel, main mixer gets graph. This branch broadcasts regardless of `changed`.
    if (mainPage == splitPage || splitPage == noPage)
    {
        splitPage = mainPage == graphPage ? panelPage : graphPage;
        broadcast();
    }
    else if (changed)
    {
        broadcast();
    }
}

void UiState::showOtherWindow()
{
    // Both pages are equal after this; the next setSplitMode() call picks a different second page.
    mainPage = splitPage;
    splitMode = oneWindow;
    broadcast();
}

void UiState::showPageBeside(int page, int newPage)
{
    if (splitMode != oneWindow)
    {
        if (newPage == mainPage || newPage == splitPage)
            return;

        // The page named by `page` stays and the other one is replaced; a `page` that is not the
        // main page counts as the split page.
        if (page == mainPage)
            splitPage = newPage;
        else
            mainPage = newPage;

        broadcast();
        return;
    }

    if (newPage == mainPage)
        return;

    // The page is stored while there is still one window, so the split opens with newPage already
    // in place. Each of the two calls may broadcast.
    setPage(1, newPage);
    setSplitMode(splitHorizontally);
}

void UiState::setUtilityItem(int item)
{
    if (utilityItem == item)
        return;

    utilityItem = item;
    broadcast();
}

void UiState::setConsoleVisible(bool visible)
{
    setFlag(consoleVisible, visible);
}

void UiState::setParametersVisible(bool visible)
{
    setFlag(parametersVisible, visible);
}

void UiState::setPropertiesVisible(bool visible)
{
    setFlag(propertiesVisible, visible);
}

void UiState::setShowSearch(bool show)
{
    setFlag(showSearch, show);
}

void UiState::setPropertiesPinned(bool pinned)
{
    setFlag(propertiesPinned, pinned);
}

void UiState::setFlag(bool& flag, bool value)
{
    if (flag == value)
        return;

    flag = value;
    broadcast();
}

void UiState::clearSelections()
{
    // No broadcast here: listeners are not told that the rows are gone.
    midiPoolSelection.clear();
    audioPoolSelection.clear();
    mappingsSelection.clear();
}

void UiState::broadcasterChanged(Broadcaster& source)
{
    // Only the open module losing its module matters; a newly opened one leaves the pages as they
    // are.
    if (&source != &openModule || openModule.getModule() != nullptr)
        return;

    if (splitMode != oneWindow)
    {
        if (mainPage == contextPage)
        {
            mainPage = splitPage;
            splitMode = oneWindow;
            broadcast();
        }

        if (splitPage == contextPage)
        {
            // The split is closed before its page is emptied, because setSplitMode() would fill an
            // empty split page again.
            setSplitMode(oneWindow);
            setPage(1, noPage);
        }
    }
    else if (mainPage == contextPage)
    {
        mainPage = graphPage;
        broadcast();
    }
}

} // namespace ui
