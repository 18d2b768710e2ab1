#pragma once

#include "timing/time/TimeSignature.h"
#include "ui/pages/timeline/MetreDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Body;
class StandardSpinner;

/**
    The small dialog that sets the time signature of one bar: a numerator
    spinner (1 to 127) and a denominator list ("1" to "32"). "OK" or Return
    records the signature as one undo step; the rest is as every metre
    dialog does.
*/
class TimeSignatureDialog : public MetreDialog
{
public:
    static constexpr int width = 232;
    static constexpr int height = 140;
    /** Half the width: the rows open the dialog centred on the pointer. */
    static constexpr int centreOffset = width / 2;

    /** The signature stored at exactly that bar, or 4/4 when the bar has none. */
    static metre::TimeSignature initialSignature(Body& body, int bar);

    /**
        Shows the dialog for the bar with its top-left corner at the point
        (body coordinates), kept inside the editor's main component.
    */
    static void show(Body& body, int bar, juce::Point<int> point);

    TimeSignatureDialog(Body& body, int bar, metre::TimeSignature signature);
    ~TimeSignatureDialog() override;

    StandardSpinner& getNumerator() const noexcept { return *numerator; }
    juce::ComboBox& getDenominator() const noexcept { return *denominator; }

private:
    void record(Body& body) override;

    std::unique_ptr<juce::Label> numeratorCaption, denominatorCaption;
    std::unique_ptr<StandardSpinner> numerator;
    std::unique_ptr<juce::ComboBox> denominator;

    JUCE_DECLARE_NON_COPYABLE(TimeSignatureDialog)
};
