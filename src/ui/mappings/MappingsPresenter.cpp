/*
 * Answers both presenter requests through the editor it holds by reference, and the mappings page
 * ignores its target.
 */
#include "ui/mappings/MappingsPresenter.h"

#include "core/document/UiState.h"
#include "ui/mappings/MappingsEditor.h"
#include "ui/mappings/NewMappingDialog.h"
#include "widgets/properties/EditorBase.h"

void MappingsPresenter::showNewMappingDialog(const controller::Tag& target)
{
    // The mouse position is relative to the main component, so adding that component's position
    // gives a point in its parent's coordinates, as the dialog's placement expects.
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
