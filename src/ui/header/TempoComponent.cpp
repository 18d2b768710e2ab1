/*
 * Shows the tempo that the signature source reports and edits the first entry of the metre's tempo
 * list. A drag runs from mouseDown through mouseDrag to mouseUp: it writes to the metre directly
 * while moving, and the release turns the whole change into one undoable action. Typed text goes
 * straight to such an action.
 */
#include "ui/header/TempoComponent.h"

#include "core/transport/MetreEditability.h"
#include "foundation/undo/ActionHandler.h"
#include "timing/time/Metre.h"
#include "timing/time/MetreActions.h"

TempoComponent::TempoComponent(Metre& metreToEdit, metre::SignatureSource& signatureSource, PerFrame& frames,
                               ActionHandler& handler)
    : HeaderReadout(frames, Overflow::clipped), metre(metreToEdit), signatures(signatureSource),
      actionHandler(handler)
{
    setSize(50, 22);
}

TempoComponent::~TempoComponent() = default;

bool TempoComponent::isEditable() const
{
    return isTempoEditableInApp(metre);
}

double TempoComponent::firstTempo() const
{
    const auto& tempos = metre.getTempos();
    // The 0 for an empty list lies below the allowed 1 to 999, so a new tempo then counts as a
    // change.
    return tempos.empty() ? 0.0 : tempos.begin()->second;
}

void TempoComponent::recordTempo(double bpm)
{
    actionHandler.performAction(metre::makeSetTempoAction(metre, 0, bpm), false);
}

void TempoComponent::onFrame()
{
    const auto bpm = signatures.getSignature().bpm;

    if (bpm == shownTempo)
        return;

    shownTempo = bpm;
    repaint();
}

void TempoComponent::mouseDown(const juce::MouseEvent& e)
{
    pointerFilter.beginPress(e);
}

void TempoComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (!pointerFilter.isTracked(e) || !isEditable() || !e.mods.isLeftButtonDown())
        return;

    if (!dragging)
    {
        // Movement of up to 4 px leaves dragging false, so mouseUp still treats the press as a
        // click.
        if (e.getDistanceFromDragStart() <= 4)
            return;

        dragging = true;
        startTempo = shownTempo = signatures.getSignature().bpm;
        tempoBeforeDrag = firstTempo();
        // Measured from the press, so that the 4 px dead zone does not eat into the change.
        startY = e.getMouseDownY();
    }

    // Moving up raises the tempo: from 120, a move of 27 px gives 27 / 5.0 + 120 = 125.4, which is
    // cut to 125 unless Shift is held.
    auto t = juce::jlimit(1.0, 999.0, (startY - e.y) / 5.0 + startTempo);

    if (!e.mods.isShiftDown())
        t = std::trunc(t);

    // Live and without undo: the release records the whole drag as one step.
    if (t != firstTempo())
        metre.setTempo(0, t);

    repaint();
}

void TempoComponent::mouseUp(const juce::MouseEvent& e)
{
    if (!pointerFilter.endPress(e))
        return;

    if (isEditable() && e.mods.isLeftButtonDown())
    {
        if (!dragging)
        {
            if (getLocalBounds().contains(e.getPosition()))
                showEditor();
        }
        else if (tempoBeforeDrag && firstTempo() != *tempoBeforeDrag)
        {
            // Put the old tempo back first, so that the recorded step undoes to it.
            const auto dragged = firstTempo();
            metre.setTempo(0, *tempoBeforeDrag);
            recordTempo(dragged);
        }
    }

    // Also reached when the tempo stopped being editable during the drag, so that the next press
    // starts afresh.
    tempoBeforeDrag.reset();
    dragging = false;
}

void TempoComponent::applyTypedText(const juce::String& typed)
{
    // Text without a number reads as 0 and becomes 1.
    const auto bpm = juce::jlimit(1.0, 999.0, typed.getDoubleValue());

    if (bpm != firstTempo())
        recordTempo(bpm);
}
