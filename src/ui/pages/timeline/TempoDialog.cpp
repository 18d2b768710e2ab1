/*
 * Edits the tempo of one bar: the stored value, or a default, seeds a spinner, and recording turns
 * the spinner's value into a single action on the metre. Nothing is written to the metre while the
 * user is still changing the spinner.
 */
#include "ui/pages/timeline/TempoDialog.h"

#include "foundation/undo/ActionHandler.h"
#include "timing/time/Metre.h"
#include "timing/time/MetreActions.h"
#include "ui/pages/timeline/Body.h"
#include "widgets/controls/Spinner.h"
#include "widgets/factories/ComponentFactories.h"

#include <cmath>

// Looks for an exact entry, not the tempo in force: with 90 stored at bar 0 and nothing at bar 5,
// bar 5 starts from 120.
double TempoDialog::initialTempo(Body& body, int bar)
{
    const auto& tempos = body.getContext().metre.getTempos();
    const auto found = tempos.find(bar);
    return found != tempos.end() ? found->second : 120.0;
}

void TempoDialog::show(Body& body, int bar, juce::Point<int> point)
{
    showForBody(body, std::make_unique<TempoDialog>(body, bar, initialTempo(body, bar)), point);
}

TempoDialog::TempoDialog(Body& b, int barIndex, double tempo)
    : MetreDialog(b, barIndex, "Tempo", width, height), caption(makeLabel("Beats per Minute:")),
      spinner(component::makeStandardSpinner())
{
    caption->setJustificationType(juce::Justification::centredRight);
    spinner->setMinimum(metre::minTempo, false);
    spinner->setMaximum(metre::maxTempo, false);
    spinner->setInterval(0.01, false);
    spinner->getTextBox().setSelectAllWhenFocused(false);
    spinner->setValue(tempo, false);

    caption->setBounds(16, 36, 124, 22);
    spinner->setBounds(150, 36, 96, 22);

    addAndMakeVisibleWithFields({caption.get(), spinner.get()});
}

// Defined here because the header only forward-declares StandardSpinner, and unique_ptr needs the
// complete type to delete it.
TempoDialog::~TempoDialog() = default;

void TempoDialog::record(Body& b)
{
    // Must come before getValue(), so that text still being typed is part of what gets recorded.
    spinner->commitText();
    // The spinner's grid of 0.01 steps from 1 lands a hair off most hundredths (97.35 + 1e-14):
    // the tempo stored is the hundredth the user saw.
    const double bpm = metre::clampTempo(std::round(spinner->getValue() * 100.0) / 100.0);
    // The action stores the rounded and clamped tempo at the dialog's own bar, whether or not that
    // bar had a change before.
    b.getContext().actions.performAction(metre::makeSetTempoAction(b.getContext().metre, getBar(), bpm),
                                         false);
}
