#include "editor/window/EditorBaseImpl.h"

// Skeleton: completed with the alerts and partsets.

void EditorBaseImpl::askToSaveChanges(PopupAlertDialogCallback* callback) { delete callback; }
void EditorBaseImpl::savePartialPreset(int) {}
void EditorBaseImpl::showPartsetBrowser(int) {}
