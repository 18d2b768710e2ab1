// The mapping targets each step-sequencer kind registers with its sink provider.

#include "foundation/text/LexicalConverters.h"
#include "mappings/modules/AttributeSinks.h"
#include "mappings/modules/ModuleSinkProvider.h"
#include "mappings/sinks/PatternSinks.h"
#include "patterns/PatternKinds.h"
#include "patterns/Patterns.h"
#include "sequencers/AuxStepSequencerOperator.h"
#include "sequencers/GridStepSequencerOperator.h"
#include "sequencers/MonoStepSequencerOperator.h"
#include "sequencers/PolyStepSequencerOperator.h"
#include "sequencers/mapping/PatternAttrSinks.h"
#include "sequencers/mapping/SequencerTags.h"
#include "sequencers/mapping/StepSinks.h"
#include "timing/midi/MidiValues.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PodAttrBase.h"

using namespace module;

namespace
{
// Registers a target for a single attribute of pattern class P. The getter is a member pointer
// handed to the sink factory along with the resolver and is not called here, so no pattern has to
// be resolved while the targets are being set up. T and P are deduced from it, which is why
// callers name neither.
template <class T, class P>
void addPatternAttribute(ModuleSinkProvider& provider, const PatternResolver& resolver, const char* name,
                         const char* label, T* (P::*getter)() noexcept, double minimum, double maximum,
                         double interval, const LexicalConverter<double>* converter)
{
    provider.addSink(
        new PatternAttrMatcher(name),
        new PatternAttrTypeSinkFactory<T, P>(label, resolver, getter, minimum, maximum, interval, converter));
}

// Registers one factory for a whole row rather than one per step: RowPatternSinkFactory reads the
// step number from the tag when a sink is made. The tag name selects the row, and the label goes
// into the shown name.
template <class P>
void addRowStep(ModuleSinkProvider& provider, const PatternResolver& resolver, const char* name,
            const char* label, RowAttr* (P::*getter)() noexcept, std::unique_ptr<RowHandlerFactory> handlers)
{
    // The collector factory settles which row is acted on and the handler factory how a step's
    // value is read and written. Ownership of the handlers passes to the sink factory here.
    provider.addSink(new RowStepMatcher(name),
                     new RowPatternSinkFactory(resolver,
                                               std::make_unique<RowCollectorFactoryImpl<P>>(label, getter),
                                               std::move(handlers)));
}

// Like addRowStep, for getters that take an index. The index is bound into the collector and is
// zero-based, while the shown name adds 1: "aux row" with index 0 and Step 3 reads "aux row 1 step
// 3". The tag name is not derived from the index, so the caller must keep the two in agreement.
template <class P>
void addIndexedRow(ModuleSinkProvider& provider, const PatternResolver& resolver, const juce::String& name,
                   const char* label, int index, RowAttr* (P::*getter)(int) noexcept,
                   std::unique_ptr<RowHandlerFactory> handlers)
{
    provider.addSink(new RowStepMatcher(name),
                     new RowPatternSinkFactory(
                         resolver, std::make_unique<IndexedRowCollectorFactoryImpl<P>>(label, index, getter),
                         std::move(handlers)));
}

// The converter is kept as a plain pointer by the factory and by the handlers it makes, so it has
// to outlive them.
std::unique_ptr<RowHandlerFactory> continuous(const LexicalConverter<double>* converter)
{
    return std::make_unique<ContinuousRowHandler::Factory>(converter);
}

// Registers an attribute of the operator itself. It is passed by reference and involves no
// resolver, so the target stays on the same attribute whichever pattern is resolved.
template <class A>
void addAttribute(ModuleSinkProvider& provider, const char* name, const juce::String& label, A& attribute,
                  const LexicalConverter<double>* converter)
{
    provider.addSink(makeAttrMatcher(name), makeBasicTypeSinkFactory<A>(label, attribute, converter));
}
} // namespace

//==============================================================================
void StepSequencerOperator::setupControllerSinks(Patterns& kindPatterns)
{
    // Dereferenced without a check, so the provider must exist before this runs. The setup methods
    // of the derived operators reach this one too, directly or through PitchStepSequencerOperator.
    auto& provider = *sinkProvider;
    const auto& resolver = getResolver();

    provider.addSink(makePlayPatternMatcher(kindPatterns), makePlayPatternSinkFactory(*this));
    provider.addSink(makeStopPatternMatcher(), makeStopPatternSinkFactory(*this));

    // The three numbers are minimum, maximum and interval, here 1 to 1024 in whole steps.
    addPatternAttribute(provider, resolver, "numSteps", "steps", &Pattern::steps, 1, 1024, 1,
                        lexical::integer());
    // Both bounds count: 0 to 21 at interval 1 gives 22 choices, in line with enum22. Range and
    // converter have to be changed together.
    addPatternAttribute(provider, resolver, "autoPlayQ", "auto/play quantization", &Pattern::quantize, 0, 21,
                        1, lexical::enum22());
    // This converter, like the one for direction, comes from the pattern collection passed in
    // rather than from the shared lexical set.
    addPatternAttribute(provider, resolver, "controlAction", "control action", &Pattern::control, 0, 4, 1,
                        kindPatterns.getControlConverter());
    // An on/off attribute takes the boolean factory, which is given neither a range nor a
    // converter.
    provider.addSink(new PatternAttrMatcher("resume"),
                     new PatternBoolAttrTypeSinkFactory<Pattern>("resume", resolver, &Pattern::resume));
    addPatternAttribute(provider, resolver, "direction", "direction", &Pattern::direction, 0, 8, 1,
                        kindPatterns.getDirectionConverter());
    // Begin and end get identical factories, so the tag is what tells a sink which end of the loop
    // it stands for.
    provider.addSink(new PatternAttrMatcher("begin"), new SeqLoopHandler::Factory(resolver));
    provider.addSink(new PatternAttrMatcher("end"), new SeqLoopHandler::Factory(resolver));
    addPatternAttribute(provider, resolver, "duration", "duration", &Pattern::duration, 0, 20, 1,
                        lexical::noteLength());
    addPatternAttribute(provider, resolver, "multiply", "multiply", &Pattern::multiply, 1, 16, 1,
                        lexical::integer());
    addPatternAttribute(provider, resolver, "divide", "divide", &Pattern::divide, 1, 16, 1,
                        lexical::integer());
    // Speed and swing amount pass an interval of 0, unlike the choices and counts around them,
    // which move in steps of 1.
    addPatternAttribute(provider, resolver, "speed", "speed", &Pattern::speed, 0, 200, 0, lexical::percent());
    addPatternAttribute(provider, resolver, "swingBase", "swing base", &Pattern::swingBase, 0, 7, 1,
                        lexical::shortNoteLength());
    addPatternAttribute(provider, resolver, "swingAmount", "swing amount", &Pattern::swingAmount, 0, 1, 0,
                        lexical::normalPercent2());

    // No bounds are given for rows: ContinuousRowHandler asks the row for its own range at each
    // operation, and the converter serves for text.
    addRowStep(provider, resolver, "multiplyRow", "multiply row", &Pattern::multiplyRow,
           continuous(lexical::integer()));
    addRowStep(provider, resolver, "divideRow", "divide row", &Pattern::divideRow,
           continuous(lexical::integer()));
    addRowStep(provider, resolver, "countRow", "count row", &Pattern::countRow, continuous(lexical::integer()));
    addRowStep(provider, resolver, "speedRow", "speed row", &Pattern::speedRow, continuous(lexical::percent()));

    // Tags count from 1 while the getters count from 0: i = 0 registers "aux1Row",
    // "aux1TriggerRow" and "aux1TriggerMod" for index 0.
    for (int i = 0; i < 3; ++i)
    {
        const auto n = juce::String(i + 1);
        addIndexedRow(provider, resolver, "aux" + n + "Row", "aux row", i, &Pattern::auxRow,
                      continuous(lexical::decimal()));
        // Trigger steps are on or off, so they use the boolean handler and need no converter.
        addIndexedRow(provider, resolver, "aux" + n + "TriggerRow", "aux trigger row", i,
                      &Pattern::auxTriggerRow, std::make_unique<TriggerRowHandler::Factory>());
        // The name pointer belongs to a temporary string that ends with this statement, so nothing
        // may hold on to the pointer afterwards. The label carries its number here because
        // addAttribute does not append one as the indexed rows do.
        addAttribute(provider, ("aux" + n + "TriggerMod").toRawUTF8(), "aux " + n + " trigger mod",
                     auxTriggerMod(i), triggerModConverter());
    }

    // From here on the targets are the operator's own attributes. The "Mod" tags and "+" labels
    // keep them apart from pattern attributes of the same name, such as "directionMod" beside
    // "direction".
    addAttribute(provider, "patternConduct", "pattern conduct", conduct(), conductConverter());
    provider.addSink(makeAttrMatcher("enabled"), makeBoolSinkFactory("enabled", enabled()));
    addAttribute(provider, "beginMod", "+begin", beginMod(), lexical::integer());
    addAttribute(provider, "endMod", "+end", endMod(), lexical::integer());
    addAttribute(provider, "directionMod", "+direction", directionMod(), lexical::integer());
    addAttribute(provider, "durationMod", "+duration", durationMod(), lexical::integer());
    addAttribute(provider, "divideMod", "+divide", divideMod(), lexical::integer());
    addAttribute(provider, "multiplyMod", "+multiply", multiplyMod(), lexical::integer());
    addAttribute(provider, "countMod", "+count", countMod(), lexical::integer());
    addAttribute(provider, "speedMod", "+speed", speedMod(), lexical::percent2());
}

// Adds the probability row and its operator-side offset to the common targets. Unlike the other
// kinds, it registers its own targets before the common ones.
void AuxStepSequencerOperator::setupControllerSinks(Patterns& kindPatterns)
{
    auto& provider = getModuleSinkProvider();
    addAttribute(provider, "probabilityMod", "+probability", probabilityMod(), lexical::integer());
    addRowStep(provider, getResolver(), "probabilityRow", "probability row",
           &AuxStepSequencerPattern::probabilityRow, continuous(lexical::percent()));
    // The qualified name is needed: a plain call would find this same method again and recurse
    // without end.
    StepSequencerOperator::setupControllerSinks(kindPatterns);
}

void GridStepSequencerOperator::setupControllerSinks(Patterns& kindPatterns)
{
    // make_unique deduces its argument types and so cannot take the name of an overloaded member.
    // The typed variable fixes which signature is meant.
    GridCollectorFactoryImpl<GridStepSequencerPattern>::Getter onCells = &GridStepSequencerPattern::onCells;
    StepSequencerOperator::setupControllerSinks(kindPatterns);
    auto& provider = getModuleSinkProvider();
    const auto& resolver = getResolver();

    // The tag's row counts from 0 and the namer adds 1, so Row 0 and Step 4 are shown as "part 1
    // value row step 4". The matcher is given the same numParts that bounds the loop below.
    provider.addSink(
        new GridStepMatcher("valueGrid", numParts),
        new GridPatternSinkFactory(resolver,
                                   std::make_unique<GridCollectorFactoryImpl<GridStepSequencerPattern>>(
                                       "value row", [](int row) { return "part " + juce::String(row + 1); },
                                       onCells),
                                   std::make_unique<GridHandler::Factory>()));

    addAttribute(provider, "velocityMod", "+velocity", velocityMod(), lexical::integer());
    addAttribute(provider, "gateMod", "+gate", gateMod(), lexical::percent());
    addAttribute(provider, "probabilityMod", "+probability", probabilityMod(), lexical::percent());

    // Two numberings meet here. Row tags use the zero-based part and the note tag the one-based
    // part: p = 0 gives "velocity0Row", "gate0Row" and "probability0Row", but "part1Note". Names
    // shown to the user count from 1 in both cases.
    for (int p = 0; p < numParts; ++p)
    {
        const auto n = juce::String(p);
        addIndexedRow(provider, resolver, "velocity" + n + "Row", "velocity row", p,
                      &GridStepSequencerPattern::velocityRow, continuous(lexical::integer()));
        addIndexedRow(provider, resolver, "gate" + n + "Row", "gate row", p,
                      &GridStepSequencerPattern::gateRow, continuous(lexical::gate()));
        addIndexedRow(provider, resolver, "probability" + n + "Row", "probability row", p,
                      &GridStepSequencerPattern::probabilityRow, continuous(lexical::percent()));
        addAttribute(provider, ("part" + juce::String(p + 1) + "Note").toRawUTF8(),
                     "Part " + juce::String(p + 1) + " Note", partNote(p), lexical::midiNote());
    }
}

// Targets shared by the mono and poly kinds, whose own setup methods call this one before adding
// theirs.
void PitchStepSequencerOperator::setupControllerSinks(Patterns& kindPatterns)
{
    StepSequencerOperator::setupControllerSinks(kindPatterns);
    auto& provider = getModuleSinkProvider();
    const auto& resolver = getResolver();
    using P = PitchStepSequencerPattern;

    addRowStep(provider, resolver, "velocityRow", "velocity row", &P::velocityRow,
           continuous(lexical::integer()));
    addRowStep(provider, resolver, "octaveRow", "octave row", &P::octaveRow, continuous(lexical::integer()));
    addRowStep(provider, resolver, "gateRow", "gate row", &P::gateRow, continuous(lexical::gate()));
    addPatternAttribute(provider, resolver, "transpose", "transpose", &P::transpose, -12, 12, 1,
                        lexical::integer());
    addPatternAttribute(provider, resolver, "octave", "octave", &P::octave, -5, 5, 1, lexical::integer());
    // 0 to 11 gives 12 choices, matching enum12. For mono patterns the tonic also shifts the
    // window PitchRowHandler sweeps.
    addPatternAttribute(provider, resolver, "tonic", "tonic", &P::tonic, 0, 11, 1, lexical::enum12());
    addRowStep(provider, resolver, "probabilityRow", "probability row", &P::probabilityRow,
           continuous(lexical::percent()));
    // Back to attributes of the operator, which stay put when another pattern is resolved.
    addAttribute(provider, "channel", "channel", channel(), lexical::integer());
    addAttribute(provider, "transposeMod", "+transpose", transposeMod(), lexical::integer());
    addAttribute(provider, "octaveMod", "+octave", octaveMod(), lexical::integer());
    addAttribute(provider, "velocityMod", "+velocity", velocityMod(), lexical::integer());
    addAttribute(provider, "gateMod", "+gate", gateMod(), lexical::percent());
    addAttribute(provider, "tonicMod", "+tonic", tonicMod(), lexical::integer());
    addAttribute(provider, "probabilityMod", "+probability", probabilityMod(), lexical::integer());
}

void MonoStepSequencerOperator::setupControllerSinks(Patterns& kindPatterns)
{
    PitchStepSequencerOperator::setupControllerSinks(kindPatterns);
    auto& provider = getModuleSinkProvider();
    const auto& resolver = getResolver();
    using P = MonoStepSequencerPattern;

    // Pitch steps need the resolver in the handler as well as in the collector, because the swept
    // window depends on the pattern's range and tonic and not on the row alone.
    addRowStep(provider, resolver, "pitchRow", "pitch row", &P::pitchRow,
           std::make_unique<PitchRowHandler::Factory>(resolver));
    addRowStep(provider, resolver, "triggerRow", "trigger row", &P::triggerRow,
           std::make_unique<TriggerRowHandler::Factory>());
    // The range converter is reached through the pitch pattern collection, while the parameter is
    // the general type. The pointer cast yields null for another collection; the target is then
    // still registered, with a null converter.
    const auto* ranges = dynamic_cast<PitchStepSequencerPatterns*>(&kindPatterns);
    // PitchRowHandler reads this same attribute, so moving this target changes which notes a
    // controller sweeps on the pitch steps.
    addPatternAttribute(provider, resolver, "range", "range", &P::range, 0, 4, 1,
                        ranges != nullptr ? ranges->getRangeConverter() : nullptr);
    addAttribute(provider, "triggerMod", "+trigger", triggerMod(), triggerModConverter());
}

// Adds a note grid to the pitch targets. The mono kind has a pitch row in its place.
void PolyStepSequencerOperator::setupControllerSinks(Patterns& kindPatterns)
{
    GridCollectorFactoryImpl<PolyStepSequencerPattern>::Getter pitches = &PolyStepSequencerPattern::pitches;
    PitchStepSequencerOperator::setupControllerSinks(kindPatterns);
    // The 128 rows stand for MIDI notes 0 to 127: the row number is passed to noteName as the
    // note, so rows must not be offset or reordered.
    getModuleSinkProvider().addSink(
        new GridStepMatcher("valueGrid", 128),
        new GridPatternSinkFactory(getResolver(),
                                   std::make_unique<GridCollectorFactoryImpl<PolyStepSequencerPattern>>(
                                       "", [](int row) { return juce::String(midi::noteName(row, true, 3)); },
                                       pitches),
                                   std::make_unique<GridHandler::Factory>()));
}
