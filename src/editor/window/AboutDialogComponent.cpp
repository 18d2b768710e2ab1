/*
 * Gives the about box its fixed size of 400 by 300; its text is empty and clicks have no effect.
 */
#include "editor/window/AboutDialogComponent.h"

// Skeleton: completed with the about box.
AboutDialogComponent::AboutDialogComponent(int, const juce::String&) { setSize(width, height); }
AboutDialogComponent::~AboutDialogComponent() = default;
juce::String AboutDialogComponent::getText() const { return {}; }
void AboutDialogComponent::resized() {}
void AboutDialogComponent::mouseUp(const juce::MouseEvent&) {}
