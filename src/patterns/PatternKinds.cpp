/*
 * Builds the pattern kinds by registering their attributes under fixed names. The constructors run
 * from the base outwards, so the shared attributes are in place before a kind adds its own, and
 * the concrete kind sets the type name at the end. The registering calls return the pointers that
 * the typed accessors hand out later.
 */
#include "patterns/PatternKinds.h"

namespace
{

// How a row stores a step, chosen per row in the addRow calls: one bit for the mono trigger,
// signed for the octave row, unsigned for velocity, gate, probability and mono pitch.
enum RowStorage
{
    bitPerStep = 0,
    signedByte = 1,
    unsignedByte = 2
};

} // namespace

PitchStepSequencerPattern::PitchStepSequencerPattern(int operatorId, int index, AsyncBroadcaster* changes,
                                                     const PatternRanges& ranges, double verticalPosition)
    : NoteStepSequencerPattern(operatorId, index, changes, ranges)
{
    // The text is set while this pointer still owns the attribute; after the move only the pointer
    // returned by addAsync may be used.
    auto scaleText = std::make_unique<RtStringAttr>(32);
    scaleText->setText("Chromatic");
    scaleAttr = addAsync("scale", std::move(scaleText));
    // The 12 has to match the length of patternChoices::tonics, where index 0 is "C".
    tonicAttr = addAsync("tonic", std::make_unique<AttrEnum>(12, 0));
    transposeAttr = addAsync("transpose", std::make_unique<CnAttrInt>(0, -12, 12));
    octaveAttr = addAsync("octave", std::make_unique<CnAttrInt>(0, -5, 5));
    velocityRowAttr = addRow("velocityRow", unsignedByte, ranges.velocity, 64);
    octaveRowAttr = addRow("octaveRow", signedByte, ranges.octave, 0);
    gateRowAttr = addRow("gateRow", unsignedByte, ranges.gate, 90);
    probabilityRowAttr = addRow("probabilityRow", unsignedByte, ranges.probability, 100);
    verticalViewAttr = addAsync("verticalView", std::make_unique<ui::ViewTransform>(10.0, verticalPosition));
}

MonoStepSequencerPattern::MonoStepSequencerPattern(int operatorId, int index, AsyncBroadcaster* changes,
                                                   const PatternRanges& ranges)
    : PitchStepSequencerPattern(operatorId, index, changes, ranges, 0.0)
{
    // The 5 has to match the length of patternChoices::ranges.
    rangeAttr = addAsync("range", std::make_unique<AttrEnum>(5, 0));
    // A row of one value per step here, but a grid under the same name in the poly kind, so the
    // name alone does not tell the type of the attribute.
    pitchRowAttr = addRow("pitchRow", unsignedByte, ranges.pitch, 60);
    triggerRowAttr = addRow("triggerRow", bitPerStep, ranges.trigger, 0);
    setTypeName(monoKind);
}

PolyStepSequencerPattern::PolyStepSequencerPattern(int operatorId, int index, AsyncBroadcaster* changes,
                                                   const PatternRanges& ranges)
    : PitchStepSequencerPattern(operatorId, index, changes, ranges, 48.0)
{
    // Takes the trigger range, not the pitch range: the note is the cell's position in the grid,
    // and the cell only says whether it is on.
    pitchesAttr = addGrid("pitchRow", 128, ranges.trigger);
    setTypeName(polyKind);
}

GridStepSequencerPattern::GridStepSequencerPattern(int operatorId, int index, AsyncBroadcaster* changes,
                                                   const PatternRanges& ranges)
    : NoteStepSequencerPattern(operatorId, index, changes, ranges)
{
    onCellsAttr = addGrid("onCells", numParts, ranges.trigger);

    // Part 3, for example, registers "velocity3Row", "gate3Row" and "probability3Row" and keeps
    // them at position 3 of the three arrays, which is what the accessors rely on.
    for (int part = 0; part < numParts; ++part)
    {
        velocityRows[part] = addRow(velocityRowName(part), unsignedByte, ranges.velocity, 64);
        gateRows[part] = addRow(gateRowName(part), unsignedByte, ranges.gate, 90);
        probabilityRows[part] = addRow(probabilityRowName(part), unsignedByte, ranges.probability, 100);
    }

    setTypeName(gridKind);
}

AuxStepSequencerPattern::AuxStepSequencerPattern(int operatorId, int index, AsyncBroadcaster* changes,
                                                 const PatternRanges& ranges)
    : Pattern(operatorId, index, changes, ranges)
{
    probabilityRowAttr = addRow("probabilityRow", unsignedByte, ranges.probability, 100);
    setTypeName(auxKind);
}

juce::String velocityRowName(int part)
{
    return "velocity" + juce::String(part) + "Row";
}

juce::String gateRowName(int part)
{
    return "gate" + juce::String(part) + "Row";
}

juce::String probabilityRowName(int part)
{
    return "probability" + juce::String(part) + "Row";
}
