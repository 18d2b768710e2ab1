#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mivo
{

/**
    The program's plain text box: a JUCE text editor with small indents, not
    opaque, in the regular UI font, drawn by the look-and-feel. Message thread.
*/
class StyledTextEditor : public juce::TextEditor
{
public:
    StyledTextEditor();

    void colourChanged() override;

    JUCE_DECLARE_NON_COPYABLE(StyledTextEditor)
};

} // namespace mivo

/** A new styled text editor, owned by the caller. */
juce::TextEditor* makeStyledTextEditor();
