#pragma once

#include "widgets/perframe/PerFrame.h"
#include "timing/time/Signature.h"
#include "widgets/text/InlineEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ActionHandler;
class Metre;
class TransportSettings;

/**
    One number of the song's time signature in the header: the numerator or
    the denominator. While editable (standalone or internal sync, and a single
    time signature) a click or Return opens a box to type it; the typed value
    is made valid (numerator 1 to 127, denominator 1, 2, 4, 8, 16 or 32) and
    recorded as one undoable step. Message thread.
*/
class TimeSignatureComponent : public juce::Component, public PerFrame::Listener, public InlineEditor::Listener
{
public:
    TimeSignatureComponent(bool denominator, Metre& metre, metre::SignatureSource& signatures,
                           PerFrame& perFrame, ActionHandler& actionHandler, TransportSettings& transportSettings);
    ~TimeSignatureComponent() override;

    int getShownNumber() const noexcept { return shownNumber; }
    bool isHovered() const noexcept { return hover; }
    bool isEditable() const;
    void showEditor();
    InlineEditor& getInlineEditor() noexcept { return inlineEditor; }

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;

    void onFrame() override;
    void editingFinished(InlineEditor*, bool changed, const juce::String& text) override;

private:
    PerFrame& perFrame;
    InlineEditor inlineEditor{*this};
    const bool denominator;
    Metre& metre;
    metre::SignatureSource& signatures;
    ActionHandler& actionHandler;
    int shownNumber = 4;
    juce::Font font;
    bool hover = false;
    TransportSettings& transportSettings;
    bool focusedByTab = false;

    JUCE_DECLARE_NON_COPYABLE(TimeSignatureComponent)
};
