/*
 * Edits the signature of one bar through a numerator spinner and a denominator list. Both are
 * filled from the stored signature, or 4/4, and read back only on recording, when they become one
 * action on the metre.
 */
#include "ui/pages/timeline/TimeSignatureDialog.h"

#include "foundation/undo/ActionHandler.h"
#include "timing/time/Metre.h"
#include "timing/time/MetreActions.h"
#include "ui/pages/timeline/Body.h"
#include "widgets/controls/Spinner.h"
#include "widgets/factories/ComponentFactories.h"

// Only an entry at exactly this bar is used: with 3/4 at bar 0 and no entry at bar 5, bar 5 starts
// from 4/4, not 3/4.
metre::TimeSignature TimeSignatureDialog::initialSignature(Body& body, int bar)
{
    const auto& signatures = body.getContext().metre.getTimeSignatures();
    const auto found = signatures.find(bar);
    return found != signatures.end() ? found->second : metre::TimeSignature(4, 4);
}

void TimeSignatureDialog::show(Body& body, int bar, juce::Point<int> point)
{
    showForBody(body, std::make_unique<TimeSignatureDialog>(body, bar, initialSignature(body, bar)), point);
}

TimeSignatureDialog::TimeSignatureDialog(Body& b, int barIndex, metre::TimeSignature signature)
    : MetreDialog(b, barIndex, "Time Signature", width, height), numeratorCaption(makeLabel("Numerator:")),
      denominatorCaption(makeLabel("Denominator:")), numerator(component::makeStandardSpinner()),
      denominator(makeComboBox())
{
    numeratorCaption->setJustificationType(juce::Justification::centredRight);
    denominatorCaption->setJustificationType(juce::Justification::centredRight);
    numerator->setMinimum(1.0, false);
    numerator->setMaximum(127.0, false);
    numerator->setInterval(1.0, false);
    numerator->setValue(signature.numerator, false);

    // Each item's id is the denominator itself, so the selected id can be used directly as the
    // number. ComboBox reserves id 0 for "nothing selected", which none of these values collides
    // with.
    for (int d : {1, 2, 4, 8, 16, 32})
        denominator->addItem(juce::String(d), d);
    // The value is rounded first because ComboBox can only select an id that its list contains.
    denominator->setSelectedId(metre::roundDenominator(signature.denominator), juce::dontSendNotification);

    numeratorCaption->setBounds(16, 36, 94, 22);
    numerator->setBounds(120, 36, 96, 22);
    denominatorCaption->setBounds(16, 66, 94, 22);
    denominator->setBounds(120, 66, 80, 22);

    addAndMakeVisibleWithFields(
        {numeratorCaption.get(), numerator.get(), denominatorCaption.get(), denominator.get()});
}

// Kept out of the header, where StandardSpinner is an incomplete type that unique_ptr could not
// delete.
TimeSignatureDialog::~TimeSignatureDialog() = default;

void TimeSignatureDialog::record(Body& b)
{
    // Brings a numerator still being typed into the spinner's value before it is read.
    numerator->commitText();
    // The cast drops any fraction before clamping. An empty selection would give id 0, so the
    // denominator also passes through rounding before a signature is built from it.
    const metre::TimeSignature signature(metre::clampNumerator((int)numerator->getValue()),
                                         metre::roundDenominator(denominator->getSelectedId()));
    b.getContext().actions.performAction(
        metre::makeSetTimeSigAction(b.getContext().metre, getBar(), signature), false);
}
