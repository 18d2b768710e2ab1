/*
 * Turns one step of a 128-row pitch grid into a chord, and writes chords from held MIDI keys back
 * into such a grid. When a step plays, its aux values go out first, then the probability roll, the
 * scale lookup and the shared step values decide whether and how the notes sound. The notes are
 * gathered in a set before the first one starts, so a note that cannot be tuned silences the chord
 * as a whole. Recording shares the held-key count and the write position with the base class; the
 * count marks where one chord ends and the next begins.
 */
#include "sequencers/PolyStepSequencerOperator.h"

#include "patch/operators/OperatorVisitor.h"
#include "patterns/PatternKinds.h"
#include "patterns/Patterns.h"
#include "timing/scales/ScaleMask.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/grids/GridAttr.h"
#include "values/grids/GridBits.h"
#include "values/grids/RowAttr.h"
#include "values/heap/MidiObjects.h"
#include "values/heap/Object.h"
#include "values/heap/ValueFunctions.h"

#include <algorithm>
#include <bitset>

PolyStepSequencerOperator::PolyStepSequencerOperator(int id, int serial, operators::TypeId type,
                                                     Operator* parent, const CommonOpObjs& common,
                                                     const Services& services)
    : PitchStepSequencerOperator(id, serial, type, parent, common, services)
{
    auto kindPatterns = std::make_unique<PolyStepSequencerPatterns>(id, services.refresh, getPatternRanges());
    applyOptionalPins();
    getPropertiesSettings()->addDefaultOpenGroup("Pitch");
    attachPatterns(std::move(kindPatterns));
    // Has to follow attachPatterns(), because it dereferences the collection installed there.
    setupControllerSinks(*getPatterns());
}

// Only the sub-row is clamped, so the sum can leave 0 .. 127; playStep() checks the range after
// the scale is applied. Row 60 with transpose 2 and octaves adding up to 1 gives 60 + 2 + 12 = 74.
int PolyStepSequencerOperator::pitchOf(int subRow, int step, const Pattern& pattern) const
{
    const auto* poly = dynamic_cast<const PolyStepSequencerPattern*>(&pattern);
    if (poly == nullptr)
        return subRow;

    const int octaves =
        octaveMod().getValue() + poly->octave()->getValue() + (int)poly->octaveRow()->getValue(step);
    return std::clamp(subRow, 0, 127) + poly->transpose()->getValue() + transposeMod().getValue() +
           octaves * 12;
}

void PolyStepSequencerOperator::playStep(std::int64_t tick, const StepEvent& event, Pattern& pattern,
                                         dataflow::CallState* state)
{
    auto* poly = dynamic_cast<PolyStepSequencerPattern*>(&pattern);
    if (poly == nullptr || state == nullptr)
        return;

    const int step = event.step;
    // Sent before the probability roll, so a step that fails the roll still puts out its aux
    // values.
    emitAuxValues(pattern, step, state);

    if (!passesProbability(poly->probabilityRow()->getValue(step) + probabilityMod().getValue()))
        return;

    const auto mask = scaleMaskOf(pattern);
    if (!mask)
        return;

    const auto values = stepValues(tick, event, *poly);
    const int root = rootOf(pattern);
    // The copy must reach the step being read even when it lies past the pattern's length: step 20
    // of a 16-step pattern asks for 21 columns.
    pitchCache.update(*poly->pitches(), std::clamp(std::max(step + 1, poly->steps()->getValue()), 1, 1024));

    // Two rows that the scale forces onto the same note set one bit, so that note starts once.
    std::bitset<128> notes;
    for (int k = 0; k < 128; ++k)
    {
        if (!GridBits::readCell(pitchCache.getData(), 128, k, step))
            continue;

        const int note = scale::forceToScale(scale::Mask(*mask), root, pitchOf(k, step, pattern));
        if (note < 0 || note > 127)
        {
            // Nothing has started yet at this point, so returning drops the entire chord.
            raiseError("note cannot be tuned to current scale", 0);
            return;
        }
        notes.set((size_t)note);
    }

    for (int note = 0; note < 128; ++note)
        if (notes.test((size_t)note))
            startNote(note, values.velocity, values.channel, values.length, values.legato, *state);
}

void PolyStepSequencerOperator::recordInput(Pattern& pattern, const vm::Object* midi)
{
    auto* poly = dynamic_cast<PolyStepSequencerPattern*>(&pattern);
    if (poly == nullptr)
        return;

    if (const auto* noteOn = vm::objectCast<vm::NoteOnObj>(midi))
    {
        const int step = recordStep(pattern);
        auto* grid = poly->pitches();

        // The first key of a chord empties the step; keys pressed while others are held add to it.
        if (getHeldCount() == 0)
            for (int k = 0; k < grid->getNumRows(); ++k)
                if (grid->getCell(k, step))
                    grid->setCell(k, step, false);

        const int key = noteOn->getKey();
        if (key >= 0 && key < grid->getNumRows())
            grid->setCell(key, step, true);

        // The step has one velocity for the whole chord, so the key pressed last decides it.
        poly->velocityRow()->setValue(step, clampVelocity(noteOn->getVelocity()));
        // pitchOf() adds the row's octave, so 0 keeps the recorded key at its own row.
        poly->octaveRow()->setValue(step, 0);
        poly->gateRow()->setValue(step, poly->gateRow()->getDefault());
        poly->probabilityRow()->setValue(step, poly->probabilityRow()->getDefault());
        // Counted even when the key lies outside the grid, so that its release balances the count.
        setHeldCount(getHeldCount() + 1);
    }
    else if (vm::objectCast<vm::NoteOffObj>(midi) != nullptr && getHeldCount() > 0)
    {
        setHeldCount(getHeldCount() - 1);
        // Two keys pressed and released count 1, 2, 1, 0, and the write position moves once, at
        // the 0.
        if (getHeldCount() == 0)
            advanceWriteIndex(pattern);
    }
}

PolyStepSequencerPatterns& PolyStepSequencerOperator::getKindPatterns()
{
    // attachPatterns() took the kind's own collection in the constructor.
    return static_cast<PolyStepSequencerPatterns&>(*getPatterns());
}

int PolyStepSequencerOperator::accept(OperatorVisitor& visitor)
{
    return visitor.visitSequencer(*this);
}
