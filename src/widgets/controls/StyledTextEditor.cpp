/*
 * Sets the text box's indents, font and transparency once at construction and repaints it whenever
 * its colours change, after the base class has reacted.
 */
#include "widgets/controls/StyledTextEditor.h"

#include "widgets/lookandfeel/RYNLookAndFeel.h"

namespace mivo
{

StyledTextEditor::StyledTextEditor() : juce::TextEditor(juce::String())
{
    setIndents(5, 2);
    setOpaque(false);
    setFont(regularFont());
}

void StyledTextEditor::colourChanged()
{
    juce::TextEditor::colourChanged();
    repaint();
}

} // namespace mivo

juce::TextEditor* makeStyledTextEditor()
{
    return new mivo::StyledTextEditor();
}
