/*
 * Holds one row's widget and its two rectangles, calling resized() when either changes.
 */
#include "widgets/properties/PropertyEditor.h"

PropertyEditor::PropertyEditor(const juce::String& name, int rowFlags,
                               std::unique_ptr<juce::Component> widget, int preferredWidth,
                               int preferredHeight, bool labelSpansRow)
    : PropertyObject(name), flags(rowFlags), preferredSize(preferredWidth, preferredHeight),
      editor(std::move(widget)), fullWidthLabel(labelSpansRow)
{
}

PropertyEditor::~PropertyEditor() = default;

juce::Component* PropertyEditor::getComponent(int)
{
    // The index is ignored: the row keeps ownership of its single widget.
    return editor.get();
}

void PropertyEditor::setEditorBounds(juce::Rectangle<int> bounds)
{
    if (bounds == editorBounds)
        return;

    // Stored before resized() runs, so that it reads the new value; changing both rectangles runs
    // it twice.
    editorBounds = bounds;
    resized();
}

void PropertyEditor::setLabelBounds(juce::Rectangle<int> bounds)
{
    if (bounds == labelBounds)
        return;

    labelBounds = bounds;
    resized();
}
