#pragma once

#include "mappings/base/Tag.h"
#include "widgets/popup/HoverBox.h"

class MappingsEditor;

/**
    The "Make Mapping" dialog in the editor's hover box: a "Source Type:"
    drop-down over the manual mappers and the pane of the chosen one; OK (or
    Return) makes the mapping through the pane, as one undoable edit. Opening it
    switches mapping mode on and shows the mappings page. The source type
    chosen last is chosen again in the next dialog. The dialog is 256 × 228,
    centred on `where` (in the main component) and kept inside the main
    component. Message thread.
*/
juce::Component::SafePointer<HoverBox> showNewMappingDialog(const controller::Tag& target,
                                                            juce::Point<int> where, MappingsEditor& editor);

/** The warning shown when the dialog is asked for without a target. */
constexpr const char* noMappingTargetMessage =
    "Cannot make a mapping as no target has been selected. Please select a potential mapping target "
    "(hilighted in purple.)";

/**
    The dialog for the mapper's current target at the mouse; without a valid
    target, the warning that none has been selected instead.
*/
void showNewMappingDialogForTarget(MappingsEditor& editor);

/** Where a dialog of that size centred on `where` goes, kept inside `main`. */
juce::Rectangle<int> placeNewMappingDialog(juce::Point<int> where, juce::Rectangle<int> main, int width,
                                           int height);
