// The mapping targets of the arpeggiator: its settings, modulation offsets, loop points and row steps.

#include "foundation/text/LexicalConverters.h"
#include "mappings/modules/AttributeSinks.h"
#include "mappings/modules/ModuleSinkProvider.h"
#include "sequencers/ArpeggiatorOperator.h"
#include "sequencers/mapping/PatternAttrSinks.h"
#include "sequencers/mapping/SequencerTags.h"
#include "sequencers/mapping/StepSinks.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PodAttrBase.h"

using namespace module;

namespace
{
// The type A is deduced from the attribute passed in and picks the matching sink type. The two
// strings do separate jobs: name goes to the matcher and decides which tags are accepted, while
// label goes only to the sink factory. A label can therefore be reworded freely, but after a
// changed name, tags carrying the old one no longer match.
template <class A>
void addAttribute(ModuleSinkProvider& provider, const juce::String& name, const juce::String& label,
                  A& attribute, const LexicalConverter<double>* converter)
{
    provider.addSink(makeAttrMatcher(name), makeBasicTypeSinkFactory<A>(label, attribute, converter));
}

// One registration serves the whole row, since RowStepMatcher compares the row name exactly and
// accepts any step from 0 to 1023. With name "gateRow", a tag with Row "gateRow" and Step 5
// matches; Step 1024 does not.
void addRowStep(ModuleSinkProvider& provider, const juce::String& name, const juce::String& label, RowAttr& row,
            const LexicalConverter<double>* converter)
{
    provider.addSink(
        new RowStepMatcher(name),
        new AttrRowSinkFactory(row, label, std::make_unique<ContinuousRowHandler::Factory>(converter)));
}

// Matches steps just as addRowStep does, but hands the factory a TriggerRowHandler, which takes no
// converter because no number has to be turned into text.
void addTriggerRow(ModuleSinkProvider& provider, const juce::String& name, const juce::String& label,
                   RowAttr& row)
{
    provider.addSink(new RowStepMatcher(name),
                     new AttrRowSinkFactory(row, label, std::make_unique<TriggerRowHandler::Factory>()));
}
} // namespace

// Dereferences sinkProvider without a check, so the provider must exist before this runs.
// Attributes are passed on by reference, so each sink works on this operator's own settings
// instead of looking up a pattern. The names are the keys that mapping tags carry; keep them
// stable even where an accessor is called something else.
void ArpeggiatorOperator::setupControllerSinks()
{
    auto& provider = *sinkProvider;
    const auto* integer = lexical::integer();

    addAttribute(provider, "numSteps", "steps", numSteps(), integer);
    // The factory takes the point first and the step count second. Both are integer attributes, so
    // swapping them would still compile. With numSteps at 16, a full controller proportion gives
    // step 15, although the sink reports a range of 0 to 1023.
    provider.addSink(makeAttrMatcher("begin"), new ArpLoopHandler::Factory(begin(), numSteps()));
    // The sink tells begin from end by the tag's "Attribute" text, not by the attribute given
    // here, so the matcher's name and the accessor must be kept in agreement.
    provider.addSink(makeAttrMatcher("end"), new ArpLoopHandler::Factory(end(), numSteps()));
    addAttribute(provider, "divide", "divide", divide(), integer);
    addAttribute(provider, "multiply", "multiply", multiply(), integer);
    addAttribute(provider, "transpose", "transpose", transpose(), integer);
    addAttribute(provider, "octave", "octave", octave(), integer);

    // The leading "+" in the labels sets an offset apart from the setting it modifies, as in
    // "+transpose" beside "transpose". An offset need not share its setting's converter: duration
    // uses noteLength, durationMod plain integers.
    addAttribute(provider, "beginMod", "+begin", beginMod(), integer);
    addAttribute(provider, "endMod", "+end", endMod(), integer);
    addAttribute(provider, "durationMod", "+duration", durationMod(), integer);
    addAttribute(provider, "divideMod", "+divide", divideMod(), integer);
    addAttribute(provider, "multiplyMod", "+multiply", multiplyMod(), integer);
    addAttribute(provider, "countMod", "+count", countMod(), integer);
    addAttribute(provider, "triggerMod", "+trigger", triggerMod(), integer);
    addAttribute(provider, "transposeMod", "+transpose", transposeMod(), integer);
    addAttribute(provider, "octaveMod", "+octave", octaveMod(), integer);
    addAttribute(provider, "velocityMod", "+velocity", velocityMod(), integer);
    addAttribute(provider, "gateMod", "+gate", gateMod(), lexical::percent());
    addAttribute(provider, "probabilityMod", "+probability", probabilityMod(), lexical::percent());
    addAttribute(provider, "tonicMod", "+tonic", tonicMod(), integer);
    addAttribute(provider, "sourceNoteMod", "+source note", sourceNoteMod(), integer);
    // Uses percent2 like speed itself, whereas the speed row further down uses percent.
    addAttribute(provider, "speedMod", "+speed", speedMod(), lexical::percent2());

    addAttribute(provider, "speed", "speed", speed(), lexical::percent2());
    addAttribute(provider, "swingAmount", "swing amount", swingAmount(), lexical::percent2());
    // An on/off setting has no number to format, so it takes a boolean sink factory and no
    // converter.
    provider.addSink(makeAttrMatcher("retrigger"), makeBoolSinkFactory("retrigger", retrigger()));
    addAttribute(provider, "release", "release", release(), releaseConverter());
    addAttribute(provider, "swingBase", "swing base", swingBase(), lexical::shortNoteLength());
    // The tag names "sort" and "mode" differ from their accessors, sortMode() and arpMode(). The
    // tag name is what has to stay unchanged.
    addAttribute(provider, "sort", "sort", sortMode(), sortModeConverter());
    addAttribute(provider, "mode", "mode", arpMode(), arpModeConverter());
    addAttribute(provider, "tonic", "tonic", tonic(), lexical::enum12());
    addAttribute(provider, "range", "range", range(), rangeConverter());
    addAttribute(provider, "duration", "duration", duration(), lexical::noteLength());
    addAttribute(provider, "channel", "channel", channel(), integer);

    addRowStep(provider, "countRow", "count row", countRow(), integer);
    addRowStep(provider, "octaveRow", "octave row", octaveRow(), integer);
    addRowStep(provider, "velocityModRow", "+velocity row", velocityModRow(), integer);
    addRowStep(provider, "velocityRow", "velocity row", velocityRow(), integer);
    addTriggerRow(provider, "velocityOverrideRow", "velocity override", velocityOverrideRow());
    addRowStep(provider, "multiplyRow", "multiply row", multiplyRow(), integer);
    addRowStep(provider, "gateRow", "gate row", gateRow(), lexical::gate());
    addRowStep(provider, "divideRow", "divide row", divideRow(), integer);
    addTriggerRow(provider, "triggerRow", "trigger row", triggerRow());
    // The row's steps go through the followAction converter, while the sourceNoteMod offset is a
    // plain integer.
    addRowStep(provider, "sourceNoteRow", "source note row", sourceNoteRow(), lexical::followAction());
    addRowStep(provider, "speedRow", "speed row", speedRow(), lexical::percent());
    addRowStep(provider, "pitchRow", "pitch row", pitchRow(), integer);
    addRowStep(provider, "probabilityRow", "probability row", probabilityRow(), lexical::percent());

    // Accessors count lanes from 0, names and labels from 1: lane 0 registers "aux1Row",
    // "aux1TriggerRow" and "aux1TriggerMod", and lane 2 registers "aux3Row" and its companions.
    // The bound must not exceed the lanes that the three accessors accept.
    for (int lane = 0; lane < 3; ++lane)
    {
        const auto n = juce::String(lane + 1);
        addRowStep(provider, "aux" + n + "Row", "aux " + n + " row", auxRow(lane), lexical::decimal());
        addTriggerRow(provider, "aux" + n + "TriggerRow", "aux " + n + " trigger row", auxTriggerRow(lane));
        // A single attribute per lane, not a row, so it is matched by attribute name and no step
        // is involved.
        addAttribute(provider, "aux" + n + "TriggerMod", "aux " + n + " trigger mod", auxTriggerMod(lane),
                     triggerModConverter());
    }
}
