/*
 * Commits on Return even in multi-line mode, where the base class's handler returns early.
 */
#include "widgets/properties/ReturnCommitsTextProperty.h"

void ReturnCommitsTextProperty::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    editor.setHighlightedRegion({editor.getCaretPosition(), editor.getCaretPosition()});
    commitText();
}
