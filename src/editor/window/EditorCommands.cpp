#include "editor/window/EditorBaseImpl.h"

// Skeleton: completed with the commands and keys.

bool EditorBaseImpl::keyPressed(const juce::KeyPress&) { return false; }
bool EditorBaseImpl::performCommand(int commandId, int argument) { return performEditorCommand(commandId, argument); }
bool EditorBaseImpl::saveCurrentPreset() { return false; }
