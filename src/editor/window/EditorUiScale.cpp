/*
 * Scale and size calls leave the editor as it is. The list of rendering engines is empty, matched
 * by an active index of -1, meaning none.
 */
#include "editor/window/EditorBaseImpl.h"

// Skeleton: completed with the editor frame.

void EditorBaseImpl::setUiScale(double) {}
void EditorBaseImpl::applyUiScale() {}
void EditorBaseImpl::setUiScaleAndResize(double) {}
void EditorBaseImpl::restoreUiSize() {}
void EditorBaseImpl::saveUiSize() {}
juce::StringArray EditorBaseImpl::getRenderingEngines() const { return {}; }
int EditorBaseImpl::getActiveRenderingEngine() const { return -1; }
void EditorBaseImpl::setRenderingEngine(int) {}
void EditorBaseImpl::resetUiSize() {}
