#pragma once

#include "widgets/perframe/PerFrame.h"
#include "widgets/text/InlineEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The common part of the header's readouts (position, tempo, time-signature
    numbers): a value refreshed on the editor's frame tick and drawn in the
    display look, lighter while hovered when editable, underlined while the
    focus came by Tab. Return, or whatever press a readout chooses, opens a
    box to type a new value in place; confirming a changed text while the
    readout is still editable hands it to applyTypedText(), and the focus
    comes back underlined.

    A readout says whether it is editable now, what it shows and what a typed
    text does; it refreshes its value in onFrame() and repaints when the value
    changed. Message thread.
*/
class HeaderReadout : public juce::Component, public PerFrame::Listener, public InlineEditor::Listener
{
public:
    /** What a text too wide for the readout becomes. */
    enum class Overflow
    {
        clipped,
        ellipsis
    };

    ~HeaderReadout() override;

    /** Whether a typed value may change what the readout shows. */
    virtual bool isEditable() const = 0;
    /** The text drawn and offered for editing. */
    virtual juce::String getShownText() const = 0;

    bool isHovered() const noexcept { return hover; }
    /** Opens the box with the shown text; nothing while not editable. */
    void showEditor();
    InlineEditor& getInlineEditor() noexcept { return inlineEditor; }

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;

    void editingFinished(InlineEditor*, bool changed, const juce::String& text) final;

protected:
    HeaderReadout(PerFrame& perFrame, Overflow overflow);

    /** A confirmed text that differs from the shown one, while editable. */
    virtual void applyTypedText(const juce::String& text) = 0;

private:
    PerFrame& perFrame;
    InlineEditor inlineEditor{*this};
    const Overflow overflow;
    juce::Font font;
    bool hover = false;
    bool focusedByTab = false;

    JUCE_DECLARE_NON_COPYABLE(HeaderReadout)
};
