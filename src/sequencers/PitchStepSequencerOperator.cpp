/*
 * Adds pitch, velocity, gate and scale handling to the note sequencers. The values of a step come
 * from the pattern's rows, shifted by this operator's modulation attributes and then limited to a
 * usable range. Inlet messages follow the same split: modulation goes to the operator's
 * attributes, while tonic, scale, octave, transposition and rows are written into the pattern the
 * resolver names at that moment. Patterns of another kind are recognised by a failed cast and lead
 * to fallback values or a dropped message.
 */
#include "sequencers/PitchStepSequencerOperator.h"

#include "patch/pins/Pins.h"
#include "patterns/PatternKinds.h"
#include "sequencers/InletTable.h"
#include "timing/scales/ScalesConduit.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/RtStringAttr.h"
#include "values/attributes/SyncNotifier.h"
#include "values/grids/RowAttr.h"
#include "values/heap/MidiConversion.h"
#include "values/heap/Object.h"
#include "values/heap/StringObj.h"
#include "values/heap/ValueFunctions.h"
#include "values/pins/OptionalPinCategories.h"
#include "values/types/TypeMatcher.h"

#include <algorithm>
#include <cstring>

namespace
{
} // namespace

PitchStepSequencerOperator::PitchStepSequencerOperator(int id, int serial, operators::TypeId type,
                                                       Operator* parent, const CommonOpObjs& common,
                                                       const Services& services)
    : NoteStepSequencerOperator(id, serial, type, parent, common, services)
{
    highlightScaleAttr = addPersistable("highlightScale", std::make_unique<AttrBool>(false));
    channelAttr = addPersistable("channel", std::make_unique<CnAttrInt>(1, 1, 16));
    tonicModAttr = addPersistable("tonicMod", std::make_unique<CnAttrInt>(0, -12, 12));
    transposeModAttr = addPersistable("transposeMod", std::make_unique<CnAttrInt>(0, -127, 127));
    octaveModAttr = addPersistable("octaveMod", std::make_unique<CnAttrInt>(0, -10, 10));
    velocityModAttr = addPersistable("velocityMod", std::make_unique<CnAttrInt>(0, -127, 127));
    // The range reaches 101 because legato needs a gate above 100: +101 makes even a step with
    // gate 0 legato, and -101 takes a step of 101 down to 0.
    gateModAttr = addPersistable("gateMod", std::make_unique<CnAttrInt>(0, -101, 101));
    probabilityModAttr = addPersistable("probabilityMod", std::make_unique<CnAttrInt>(0, -100, 100));
    getPropertiesSettings()->addDefaultOpenGroup("Note");

    auto& pins = optionalPins();
    // Declares only the pin. The add...Inlet call after each use registers the same key and name
    // for its values, so the two must stay in step.
    auto inlet = [&pins](const char* category, int key, const char* name)
    { pins.addCategory(category, false).addPin(key, true, name, Pins::data, 0); };
    inlet("Tonic", tonicInlet, "tonic");
    addIntOrStringInlet(tonicInlet, "tonic");
    inlet("Scale", scaleInlet, "scale");
    addInletMatcher(scaleInlet, "scale", vm::makeTypeMatcher(vm::kinds::string));
    inlet("Octave", octaveInlet, "octave");
    addIntegerInlet(octaveInlet, "octave");
    inlet("Transpose", transposeInlet, "transpose");
    addIntegerInlet(transposeInlet, "transpose");
    inlet("Channel", channelInlet, "channel");
    addIntegerInlet(channelInlet, "channel");
    inlet("+Tonic", tonicModInlet, "+tonic");
    addIntegerInlet(tonicModInlet, "+tonic");
    inlet("+Transpose", transposeModInlet, "+transpose");
    addIntegerInlet(transposeModInlet, "+transpose");
    inlet("+Octave", octaveModInlet, "+octave");
    addIntegerInlet(octaveModInlet, "+octave");
    inlet("+Velocity", velocityModInlet, "+velocity");
    addIntegerInlet(velocityModInlet, "+velocity");
    inlet("+Gate", gateModInlet, "+gate");
    addIntegerInlet(gateModInlet, "+gate");
    inlet("+Probability", probabilityModInlet, "+probability");
    addIntegerInlet(probabilityModInlet, "+probability");
    inlet("Gate Row", gateRowInlet, "gate row");
    addChangesInlet(gateRowInlet, "gate row", 0);
    inlet("Octave Row", octaveRowInlet, "octave row");
    addChangesInlet(octaveRowInlet, "octave row", 0);
    inlet("Velocity Row", velocityRowInlet, "velocity row");
    addChangesInlet(velocityRowInlet, "velocity row", 0);
    inlet("Probability Row", probabilityRowInlet, "probability row");
    addChangesInlet(probabilityRowInlet, "probability row", 0);

    highlightScaleAttr->addNotifier(std::make_unique<SyncNotifier>());
    // These seven attributes are also written by doReceive during a tick, so their notifications
    // are handed on through the refresh service. The scale highlight is not among the inlets and
    // notifies directly.
    for (auto* attribute : {channelAttr, tonicModAttr, transposeModAttr, octaveModAttr, velocityModAttr,
                            gateModAttr, probabilityModAttr})
        attribute->addNotifier(std::make_unique<AsyncNotifier>(services.refresh));

    getOutlets()->addPin(noteOutletKey, {}, Pins::midi, true);

    // The rows are placed beside the base's own rows, not at the end, so the base must already
    // have listed the divide and aux inlets.
    insertInletsBefore(divideRowInlet, {velocityRowInlet, octaveRowInlet, gateRowInlet});
    insertInletsBefore(aux1RowInlet, {probabilityRowInlet});
    appendInlets({tonicInlet, scaleInlet, octaveInlet, transposeInlet, tonicModInlet, probabilityModInlet,
                  transposeModInlet, octaveModInlet, velocityModInlet, gateModInlet, channelInlet});
}

int PitchStepSequencerOperator::getChannel() const
{
    return channelAttr->getValue();
}

// A row value of 120 with a modulation of 20 gives 140, limited to 127; 10 with -30 gives 1. Zero
// is avoided because MIDI reads a note-on with velocity 0 as a note-off.
int PitchStepSequencerOperator::velocityAt(int step, const Pattern& pattern) const
{
    const auto* pitched = dynamic_cast<const PitchStepSequencerPattern*>(&pattern);
    if (pitched == nullptr)
        return 1;
    return clampVelocity((int)pitched->velocityRow()->getValue(step) + velocityModAttr->getValue());
}

int PitchStepSequencerOperator::rootOf(const Pattern& pattern) const
{
    const auto* pitched = dynamic_cast<const PitchStepSequencerPattern*>(&pattern);
    const int tonic = pitched != nullptr ? pitched->tonic()->getValue() : 0;
    // The remainder of a negative number is negative in C++, hence the second step: tonic 2 with
    // -5 is -3, plus 12 is 9. For sums from 0 up, the added 12 drops out again, so the result
    // stays within 0 to 11.
    return ((tonic + tonicModAttr->getValue()) % 12 + 12) % 12;
}

// Looks the scale up by name on each call, so a change of the pattern's scale counts from the next
// note. An empty result means that no note can be formed, and the error has already been raised.
std::optional<std::uint32_t> PitchStepSequencerOperator::scaleMaskOf(const Pattern& pattern)
{
    const auto* pitched = dynamic_cast<const PitchStepSequencerPattern*>(&pattern);
    const auto* scales = getServices().scales;
    const scale::ScalesConduit::Entry* entry = nullptr;

    if (pitched != nullptr && scales != nullptr)
    {
        char name[32];
        pitched->scale()->copyText(name, (int)sizeof(name));
        entry = scales->findScale(name);
    }

    // One exit for several causes: a pattern of another kind, no scales service, or a name the
    // service does not know.
    if (entry == nullptr)
    {
        raiseError("cannot create a note because no scale has been selected", 0);
        return std::nullopt;
    }
    return entry->mask;
}

PitchStepSequencerOperator::StepNotes
PitchStepSequencerOperator::stepValues(std::int64_t tick, const StepEvent& event,
                                       const PitchStepSequencerPattern& p)
{
    StepNotes values;
    const int step = event.step;
    values.velocity = clampVelocity((int)p.velocityRow()->getValue(step) + velocityModAttr->getValue());
    // Kept unlimited, because the length and the legato flag read it differently. A gate of 80
    // with +25 is 105: noteLength caps it at the full step, while the flag below sees more than
    // 100 and lets the next step tie the note. At exactly 100 the step is full but not legato.
    const double gatePercent = p.gateRow()->getValue(step) + gateModAttr->getValue();
    values.length = noteLength(tick, event, gatePercent);
    values.legato = gatePercent > 100.0;
    values.channel = std::clamp(channelAttr->getValue(), 1, 16);
    return values;
}

// Works from the operator outwards: its own attributes first, then keys outside the pattern's span
// to the base, then the pattern's integers, and last the inlets that need checks of their own.
// False is returned when a tonic or scale value is refused.
bool PitchStepSequencerOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    using Integer = sequencers::AttributeInlet<PitchStepSequencerOperator, CnAttrInt>;
    using PatternInteger = sequencers::AttributeInlet<PitchStepSequencerPattern, CnAttrInt>;
    // Pairs each inlet key with the attribute it sets; a new plain integer inlet needs only a row
    // here and its registration in the constructor.
    static constexpr Integer integers[] = {
        {channelInlet, [](PitchStepSequencerOperator& p) { return p.channelAttr; }},
        {tonicModInlet, [](PitchStepSequencerOperator& p) { return p.tonicModAttr; }},
        {transposeModInlet, [](PitchStepSequencerOperator& p) { return p.transposeModAttr; }},
        {octaveModInlet, [](PitchStepSequencerOperator& p) { return p.octaveModAttr; }},
        {velocityModInlet, [](PitchStepSequencerOperator& p) { return p.velocityModAttr; }},
        {gateModInlet, [](PitchStepSequencerOperator& p) { return p.gateModAttr; }},
        {probabilityModInlet, [](PitchStepSequencerOperator& p) { return p.probabilityModAttr; }},
    };
    static constexpr PatternInteger patternIntegers[] = {
        {octaveInlet, [](PitchStepSequencerPattern& p) { return p.octave(); }},
        {transposeInlet, [](PitchStepSequencerPattern& p) { return p.transpose(); }},
    };

    // Tried before a pattern is resolved, so modulation works even when the sequencer has no
    // pattern.
    if (sequencers::setFromInlet(integers, *this, inlet, value))
        return true;

    // Relies on the order of the key values: an inlet that writes to the pattern must have its key
    // between these two, or it goes to the base instead of the switch below.
    if (inlet < octaveInlet || inlet > probabilityRowInlet)
        return NoteStepSequencerOperator::doReceive(inlet, value, state);

    // Resolved for each message, so an edit follows the pattern chosen or playing at that moment.
    auto* pattern = dynamic_cast<PitchStepSequencerPattern*>(getResolver().resolve());
    // With nowhere to write, the value is dropped, but the inlet is still reported as handled.
    if (pattern == nullptr)
        return true;

    if (sequencers::setFromInlet(patternIntegers, *pattern, inlet, value))
        return true;

    switch (inlet)
    {
    case tonicInlet:
    {
        const auto pitchClass = vm::toPitchClass(value);
        // The inlet accepts integers and strings, so a text that names no pitch class can get this
        // far. The pattern then keeps its old tonic.
        if (!pitchClass)
        {
            raiseError("invalid tonic", 0);
            return false;
        }
        pattern->tonic()->setValue(*pitchClass);
        return true;
    }
    case scaleInlet:
    {
        const auto* text = vm::objectCast<vm::StringObj>(value);
        const auto* scales = getServices().scales;
        if (text == nullptr || scales == nullptr)
            return false;
        char name[256];
        // One byte is held back for the terminator, so a text of 300 bytes is cut to 255 and the
        // copy stays inside the buffer.
        const int length = std::min<int>(text->getLength(), (int)sizeof(name) - 1);
        std::memcpy(name, text->getBytes(), (size_t)length);
        name[length] = 0;
        // Checked before storing: scaleMaskOf looks up the stored name for each note, and an
        // unknown one would leave the pattern silent with an error.
        if (scales->findScale(name) == nullptr)
        {
            raiseError("scale could not be found", 0);
            return false;
        }
        pattern->scale()->setText(name);
        return true;
    }
    // The four rows share writeRow and differ only in the target and in the name passed with it.
    case velocityRowInlet:
        return writeRow(pattern->velocityRow(), "velocity row", value);
    case octaveRowInlet:
        return writeRow(pattern->octaveRow(), "octave row", value);
    case gateRowInlet:
        return writeRow(pattern->gateRow(), "gate row", value);
    case probabilityRowInlet:
        return writeRow(pattern->probabilityRow(), "probability row", value);
    // Reached by a key inside the span that has no case here; it is accepted without effect and
    // not passed to the base.
    default:
        return true;
    }
}
