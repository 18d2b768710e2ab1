#pragma once

#include "widgets/perframe/PerFrame.h"
#include "timing/time/Signature.h"
#include "widgets/buttons/MouseSourceFilter.h"
#include "widgets/text/InlineEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class ActionHandler;
class Metre;

/**
    The song tempo in the header, with two decimals. While it is editable (the
    standalone program with a single tempo), a vertical drag changes it live,
    5 px per beat per minute (whole tempos unless Shift is held), and records
    one undoable step when released; a click or Return opens a box to type a
    tempo (1 to 999). Message thread.
*/
class TempoComponent : public juce::Component, public PerFrame::Listener, public InlineEditor::Listener
{
public:
    TempoComponent(Metre& metre, metre::SignatureSource& signatures, PerFrame& perFrame,
                   ActionHandler& actionHandler);
    ~TempoComponent() override;

    double getShownTempo() const noexcept { return shownTempo; }
    bool isHovered() const noexcept { return hover; }
    bool isDragging() const noexcept { return dragging; }
    bool isEditable() const;
    void showEditor();
    InlineEditor& getInlineEditor() noexcept { return inlineEditor; }

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;

    void onFrame() override;
    void editingFinished(InlineEditor*, bool changed, const juce::String& text) override;

private:
    double firstTempo() const;
    void recordTempo(double bpm);

    MouseSourceFilter pointerFilter;
    PerFrame& perFrame;
    InlineEditor inlineEditor{*this};
    Metre& metre;
    metre::SignatureSource& signatures;
    ActionHandler& actionHandler;
    double shownTempo = 120.0;
    double startTempo = 120.0;
    juce::Font font;
    bool hover = false;
    std::optional<double> tempoBeforeDrag;
    bool dragging = false;
    int startY = 0;
    bool focusedByTab = false;

    JUCE_DECLARE_NON_COPYABLE(TempoComponent)
};
