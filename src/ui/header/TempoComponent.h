#pragma once

#include "timing/time/Signature.h"
#include "ui/header/HeaderReadout.h"
#include "widgets/buttons/MouseSourceFilter.h"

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
class TempoComponent : public HeaderReadout
{
public:
    TempoComponent(Metre& metre, metre::SignatureSource& signatures, PerFrame& perFrame,
                   ActionHandler& actionHandler);
    ~TempoComponent() override;

    double getShownTempo() const noexcept { return shownTempo; }
    bool isDragging() const noexcept { return dragging; }
    bool isEditable() const override;
    juce::String getShownText() const override { return juce::String(shownTempo, 2); }

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

    void onFrame() override;

private:
    void applyTypedText(const juce::String& text) override;
    double firstTempo() const;
    void recordTempo(double bpm);

    MouseSourceFilter pointerFilter;
    Metre& metre;
    metre::SignatureSource& signatures;
    ActionHandler& actionHandler;
    double shownTempo = 120.0;
    double startTempo = 120.0;
    std::optional<double> tempoBeforeDrag;
    bool dragging = false;
    int startY = 0;

    JUCE_DECLARE_NON_COPYABLE(TempoComponent)
};
