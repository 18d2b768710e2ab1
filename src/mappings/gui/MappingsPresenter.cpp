/*
 * Opens the editor's mapping views: a dialog for a new mapping at the mouse, or the mappings page
 * in the utility area.
 */
#include "mappings/gui/MappingsPresenter.h"

#include "editor/UiState.h"
#include "mappings/gui/MappingsEditor.h"
#include "mappings/gui/NewMappingDialog.h"
#include "properties/base/EditorBase.h"

void MappingsPresenter::showNewMappingDialog(const controller::Tag& target)
{
    // Adding main's position turns the mouse point into its parent's coordinates: (30, 40) inside
    // a main at (100, 50) gives (130, 90).
    auto& main = editor.getEditorBase().getMainComponent();
    ::showNewMappingDialog(target, main.getMouseXYRelative() + main.getPosition(), editor);
}

void MappingsPresenter::showMappingsPage(const controller::Tag&)
{
    auto& uiState = editor.getUiState();
    uiState.setUtilityItem(ui::mappingsUtility);
    uiState.setPropertiesPinned(false);
    editor.showMappingsProperties();
}
