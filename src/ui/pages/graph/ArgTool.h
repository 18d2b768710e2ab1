#pragma once

#include "ui/pages/graph/RackOverlay.h"
#include "widgets/text/InlineEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ArgPanel;

/**
    Edits one argument of a module box in place: the hover tool hands it the
    argument pressed on, a release without a drag opens a one-line editor over
    the argument's cell, and an accepted, changed text goes to the panel's
    adaptor as one undoable edit. A drag of 5 pixels turns the press into a
    lasso instead. Works on a locked graph too. Message thread.
*/
class ArgTool : public Rack::Overlay::Tool, public InlineEditor::Listener
{
public:
    explicit ArgTool(Rack& rack);
    ~ArgTool() override;

    /** The argument a left press hit; kept for the editor the release opens. */
    void take(int operatorId, int key, ArgPanel& panel);

    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void editingFinished(InlineEditor* editor, bool changed, const juce::String& text) override;

    /** The editor open over an argument, whose text editor the tests reach. */
    InlineEditor& getEditor() noexcept { return editor; }
    int getOperatorId() const noexcept { return operatorId; }
    int getArgumentKey() const noexcept { return key; }

    /**
        The editor's rectangle for a cell (overlay coordinates): one pixel in at
        the top and bottom, and at least 60 wide (59 for an odd shortfall),
        centred on the cell.
    */
    static juce::Rectangle<int> editorArea(juce::Rectangle<int> cell);

private:
    Rack& rack;
    InlineEditor editor{*this};
    int operatorId = 0;
    int key = -1;
    // The box, and so its panel, may go while the editor is open (an undo, a deletion elsewhere).
    juce::Component::SafePointer<ArgPanel> panel;
};
