/*
 * Plays at most one note per step and lets it replace the notes already pending. playStep checks
 * trigger and probability, reports the outcome on the trigger outlet, takes the pitch from
 * pitchAt, forces it to the scale and then ties, restarts or replaces what is pending. recordInput
 * works the other way, splitting a key into a pitch for the pattern's range and an octave count
 * that pitchAt adds back. doReceive sets the trigger mode on the operator, and the range, pitch
 * row and trigger row on the resolved pattern.
 */
#include "sequencers/MonoStepSequencerOperator.h"

#include "patch/cables/Outlet.h"
#include "patch/operators/OperatorVisitor.h"
#include "patch/pins/Pins.h"
#include "patterns/PatternKinds.h"
#include "patterns/Patterns.h"
#include "timing/scales/ScaleMask.h"
#include "timing/steps/PitchRange.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/grids/RowAttr.h"
#include "values/heap/MidiObjects.h"
#include "values/heap/Object.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"
#include "values/pins/OptionalPinCategories.h"

#include <algorithm>

namespace
{
const char* const rangeChoices[] = {"+/- 1 Octave", "+/- 2 Octaves", "+/- 3 Octaves", "+/- 4 Octaves",
                                    "Full MIDI Range"};
// playStep compares the stored index with literals, so the order is fixed; 2 matches none of its
// tests and therefore never triggers.
const char* const triggerModChoices[] = {"None", "Always On", "Always Off", "Invert"};
} // namespace

MonoStepSequencerOperator::MonoStepSequencerOperator(int id, int serial, operators::TypeId type,
                                                     Operator* parent, const CommonOpObjs& common,
                                                     const Services& services)
    : PitchStepSequencerOperator(id, serial, type, parent, common, services)
{
    auto kindPatterns = std::make_unique<MonoStepSequencerPatterns>(id, services.refresh, getPatternRanges());

    triggerModAttr = addPersistable("triggerMod", std::make_unique<AttrEnum>(4, 0));
    triggerOut = createOutlet(triggerOutletKey);
    triggerModAttr->addNotifier(std::make_unique<AsyncNotifier>(services.refresh));

    auto& pins = optionalPins();
    auto inlet = [&pins](const char* category, int key, const char* name)
    { pins.addCategory(category, false).addPin(key, true, name, Pins::data, 0); };
    inlet("Range", rangeInlet, "range");
    addIntOrStringInlet(rangeInlet, "range");
    inlet("Pitch Row", pitchRowInlet, "pitch row");
    addChangesInlet(pitchRowInlet, "pitch row", 0);
    inlet("Trigger Row", triggerRowInlet, "trigger row");
    addChangesInlet(triggerRowInlet, "trigger row", 2);
    inlet("+Trigger", triggerModInlet, "+trigger");
    addIntOrStringInlet(triggerModInlet, "+trigger");
    pins.addCategory("Trigger Out", false).addPin(triggerOutletKey, false, "trigger", Pins::data, 0);

    insertInletsBefore(velocityRowInlet, {pitchRowInlet, triggerRowInlet});
    insertInletsBefore(tonicModInlet, {rangeInlet, triggerModInlet});
    insertOutletsBefore(noteOutletKey, {triggerOutletKey});
    applyOptionalPins();

    attachPatterns(std::move(kindPatterns));
    setupControllerSinks(*getPatterns());
}

int MonoStepSequencerOperator::pitchAt(int step, const Pattern& pattern) const
{
    const auto* mono = dynamic_cast<const MonoStepSequencerPattern*>(&pattern);
    if (mono == nullptr)
        return 0;

    const int root = rootOf(pattern);
    const int range = mono->range()->getValue();
    // Only the row's pitch is held to the range; octaves and transposition come after, so the sum
    // can leave the range and even 0 .. 127, which playStep checks after forcing it to the scale.
    const int pitch = std::clamp((int)mono->pitchRow()->getValue(step), pitchRangeLowestNote(range, root),
                                 pitchRangeHighestNote(range, root));
    const int octaves =
        mono->octave()->getValue() + (int)mono->octaveRow()->getValue(step) + octaveMod().getValue();
    // With pitch 64, an octave count of 1 - 2 + 0 = -1 and a transposition of 3 + 0, the result is
    // 3 - 12 + 64 = 55.
    return mono->transpose()->getValue() + transposeMod().getValue() + octaves * 12 + pitch;
}

void MonoStepSequencerOperator::playStep(std::int64_t tick, const StepEvent& event, Pattern& pattern,
                                         dataflow::CallState* state)
{
    auto* mono = dynamic_cast<MonoStepSequencerPattern*>(&pattern);
    if (mono == nullptr || state == nullptr)
        return;

    const int step = event.step;
    emitAuxValues(pattern, step, state);

    const double t = mono->triggerRow()->getValue(step);
    const int mode = triggerModAttr->getValue();
    const bool triggered = mode == 1 || (mode == 0 && t > 0.0) || (mode == 3 && t <= 0.0);
    const bool passes =
        passesProbability(mono->probabilityRow()->getValue(step) + probabilityMod().getValue());

    if (!(passes && triggered))
    {
        triggerOut->send(getFactory()->makeBool(false), *state);
        return;
    }
    // Sent before scale and note are known, so the outlet reports true even for a step that ends
    // below without a note.
    triggerOut->send(getFactory()->makeBool(true), *state);

    const auto mask = scaleMaskOf(pattern);
    if (!mask)
        return;

    const auto values = stepValues(tick, event, *mono);
    const int note = scale::forceToScale(scale::Mask(*mask), rootOf(pattern), pitchAt(step, pattern));
    // Refused before any pending note is touched, so those stay as they are, and before the cast
    // to uint8_t, which would wrap such a number.
    if (note < 0 || note > 127)
    {
        raiseError("note cannot be tuned to current scale", 0);
        return;
    }

    auto& pending = pendingNotes();
    bool tied = false;
    // The same note still pending on this channel decides the attack: without legato it gets a
    // note-off and starts anew; with legato it is tied, and only its entry is replaced, with the
    // new length.
    const int found = findPending(note, values.channel);
    if (found >= 0)
    {
        if (!pending[(size_t)found].legato)
            sendNoteOff(note, values.channel, *state);
        else
            tied = true;
        // Has to come before moveAllToReleaseSet, or the note being continued would go to the
        // release set with the others.
        removePending(found);
    }

    moveAllToReleaseSet();

    SoundingNote entry;
    entry.note = (std::uint8_t)note;
    entry.channel = (std::uint8_t)values.channel;
    entry.legato = values.legato;
    entry.ticksLeft = values.length;
    appendPending(entry, *state);

    if (!tied)
        sendNoteOn(note, values.velocity, values.channel, *state);
}

void MonoStepSequencerOperator::recordInput(Pattern& pattern, const vm::Object* midi)
{
    auto* mono = dynamic_cast<MonoStepSequencerPattern*>(&pattern);
    const auto* noteOn = vm::objectCast<vm::NoteOnObj>(midi);
    if (mono == nullptr || noteOn == nullptr)
        return;

    // Each note-on takes a step of its own, as the write index advances at once; note-offs are
    // ignored, and a chord spreads over several steps.
    const int step = recordStep(pattern);
    const int root = mono->tonic()->getValue();
    const int range = mono->range()->getValue();
    const int lowest = pitchRangeLowestNote(range, root);
    const int highest = pitchRangeHighestNote(range, root);

    int key = noteOn->getKey();
    int octaves = 0;
    // Folding keeps key + 12 * octaves equal to the played key. With a highest note of 72, key 86
    // drops to 74 and then 62 with octaves = 2, and pitchAt adds the 24 back. The second half of
    // each loop condition keeps key within 0 .. 127.
    while (key > highest && key - 12 >= 0)
    {
        key -= 12;
        ++octaves;
    }
    while (key < lowest && key + 12 <= 127)
    {
        key += 12;
        --octaves;
    }

    mono->pitchRow()->setValue(step, key);
    mono->velocityRow()->setValue(step, clampVelocity(noteOn->getVelocity()));
    mono->triggerRow()->setValue(step, 1);
    mono->octaveRow()->setValue(step, octaves);
    mono->gateRow()->setValue(step, mono->gateRow()->getDefault());
    mono->probabilityRow()->setValue(step, mono->probabilityRow()->getDefault());
    advanceWriteIndex(pattern);
}

bool MonoStepSequencerOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    if (inlet == triggerModInlet)
        return writeEnum(*triggerModAttr, "+trigger", value, triggerModChoices, 4);

    // Keys outside this span go to the base class; one inside it needs a case below, since the
    // default accepts the value without writing it.
    if (inlet < rangeInlet || inlet > triggerRowInlet)
        return PitchStepSequencerOperator::doReceive(inlet, value, state);

    auto* mono = dynamic_cast<MonoStepSequencerPattern*>(getResolver().resolve());
    if (mono == nullptr)
        return true;

    switch (inlet)
    {
    case rangeInlet:
        return writeEnum(*mono->range(), "range", value, rangeChoices, 5);
    case pitchRowInlet:
        return writeRow(mono->pitchRow(), "pitch row", value);
    case triggerRowInlet:
        return writeBoolRow(mono->triggerRow(), "trigger row", value);
    default:
        return true;
    }
}

MonoStepSequencerPatterns& MonoStepSequencerOperator::getKindPatterns()
{
    // attachPatterns() took the kind's own collection in the constructor.
    return static_cast<MonoStepSequencerPatterns&>(*getPatterns());
}

int MonoStepSequencerOperator::accept(OperatorVisitor& visitor)
{
    return visitor.visitSequencer(*this);
}
