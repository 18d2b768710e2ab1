/*
 * Holds the editor's toolbar, settings menu and preset manager entry points, whose bodies are
 * empty. createSettingsMenu returns a menu without items, and a close callback given to
 * showPresetManager is destroyed uncalled.
 */
#include "editor/window/EditorBaseImpl.h"

// Skeleton: completed with the toolbar and menus.

void EditorBaseImpl::buildToolbar() {}
void EditorBaseImpl::updateToolbarTooltips() {}
void EditorBaseImpl::pushButtonClicked(mivo::PushButton*) {}
void EditorBaseImpl::showSettingsMenu() {}
void EditorBaseImpl::showPresetManager(int, std::unique_ptr<PresetManagerComponent::CloseCallback>) {}
void EditorBaseImpl::presetManagerClosed(PresetManagerComponent&, bool) {}
void EditorBaseImpl::showAboutBox() {}
void EditorBaseImpl::performSettingsMenuResult(int) {}
juce::PopupMenu EditorBaseImpl::createSettingsMenu() { return {}; }
