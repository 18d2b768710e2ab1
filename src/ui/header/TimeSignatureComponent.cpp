/*
 * Shows one half of the time signature and edits the first entry of the metre's list. onFrame
 * polls the signature source for the display, while typed text goes to the metre as an action, so
 * the shown number changes only when the source reports it. The denominator flag, fixed at
 * construction, picks the half for both paths.
 */
#include "ui/header/TimeSignatureComponent.h"

#include "core/transport/MetreEditability.h"
#include "foundation/undo/ActionHandler.h"
#include "patch/settings/TransportSettings.h"
#include "timing/time/Metre.h"
#include "timing/time/MetreActions.h"

TimeSignatureComponent::TimeSignatureComponent(bool showsDenominator, Metre& metreToEdit,
                                               metre::SignatureSource& signatureSource, PerFrame& frames,
                                               ActionHandler& handler, TransportSettings& settings)
    : HeaderReadout(frames, Overflow::clipped), denominator(showsDenominator), metre(metreToEdit),
      signatures(signatureSource), actionHandler(handler), transportSettings(settings)
{
}

TimeSignatureComponent::~TimeSignatureComponent() = default;

bool TimeSignatureComponent::isEditable() const
{
    return isMetreEditableInApp(metre, transportSettings.isInternalSync());
}

void TimeSignatureComponent::onFrame()
{
    const auto signature = signatures.getSignature();
    auto number = denominator ? signature.denominator : signature.numerator;

    if (number == 0)
        number = 4;

    if (number == shownNumber)
        return;

    shownNumber = number;
    repaint();
}

void TimeSignatureComponent::mouseUp(const juce::MouseEvent& e)
{
    if (isEditable() && e.mods.isLeftButtonDown() && !e.mouseWasDraggedSinceMouseDown())
        showEditor();
}

void TimeSignatureComponent::applyTypedText(const juce::String& typed)
{
    // The begin() below needs at least one entry.
    if (metre.getTimeSignatures().empty())
        return;

    const auto n = typed.getIntValue();
    const auto current = metre.getTimeSignatures().begin()->second;
    // Starting from a copy keeps the other half: typing 3 for the numerator of 4/4 asks for 3/4.
    auto wanted = current;

    if (denominator)
        wanted.denominator = metre::roundDenominator(n);
    else
        wanted.numerator = metre::clampNumerator(n);

    // Retyping the current value adds no undo step.
    if (wanted != current)
        actionHandler.performAction(metre::makeSetTimeSigAction(metre, 0, wanted), false);
}
