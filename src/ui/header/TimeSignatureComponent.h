#pragma once

#include "timing/time/Signature.h"
#include "ui/header/HeaderReadout.h"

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
class TimeSignatureComponent : public HeaderReadout
{
public:
    TimeSignatureComponent(bool denominator, Metre& metre, metre::SignatureSource& signatures,
                           PerFrame& perFrame, ActionHandler& actionHandler,
                           TransportSettings& transportSettings);
    ~TimeSignatureComponent() override;

    int getShownNumber() const noexcept { return shownNumber; }
    bool isEditable() const override;
    juce::String getShownText() const override { return juce::String(shownNumber); }

    void mouseUp(const juce::MouseEvent&) override;

    void onFrame() override;

private:
    void applyTypedText(const juce::String& text) override;

    const bool denominator;
    Metre& metre;
    metre::SignatureSource& signatures;
    ActionHandler& actionHandler;
    int shownNumber = 4;
    TransportSettings& transportSettings;

    JUCE_DECLARE_NON_COPYABLE(TimeSignatureComponent)
};
