/*
 * Builds the property sheets of the mono, poly, grid and aux step sequencers by adding rows to the
 * groups of a common SeqProperties base. Each layer adds its rows in addSequencerRows; the pitch,
 * mono and grid versions call their base's first, because they insert into groups and at positions
 * it has set up. Rows over the selected pattern are made by factories that look the pattern up
 * when they run, and refreshScaleRows rebinds those that depend on it, while the other rows edit
 * attributes of the operator. The make functions at the end pair each sheet with its operator
 * type.
 */
#include "foundation/text/LexicalConverters.h"
#include "patterns/Patterns.h"
#include "sequencers/AuxStepSequencerOperator.h"
#include "sequencers/GridStepSequencerOperator.h"
#include "sequencers/MonoStepSequencerOperator.h"
#include "sequencers/PolyStepSequencerOperator.h"
#include "ui/mappings/MappableFactories.h"
#include "ui/sheets/choices/EnumerationRows.h"
#include "ui/sheets/choices/ScaleDropDownController.h"
#include "ui/sheets/modules/SheetOrBasic.h"
#include "ui/sheets/sequencers/SeqProperties.h"
#include "ui/sheets/sequencers/SequencerSheetEditor.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/BoolProperty.h"
#include "widgets/properties/ChoiceControllers.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/HorizontalSliderProperty.h"
#include "widgets/properties/SpinnerControllers.h"
#include "widgets/properties/SpinnerProperty.h"
#include "widgets/properties/TextProperty.h"

namespace
{

/** The kinds that play notes: "Step Record", "Note" with its "Channel", and "Note Modulation". */
class NoteStepSequencerProperties : public SeqProperties
{
public:
    using SeqProperties::SeqProperties;

protected:
    // Creates the two note groups, whose pointers are null until this has run, so a derived class
    // must call it before it touches note or noteModulation.
    void addSequencerRows() override
    {
        auto* stepRecord = addGroup("Step Record");
        for (const auto* label : {"Write Index", "Skip Step", "MIDI Input"})
            stepRecord->addProperty(makePin(label, label));

        note = addGroup("Note");
        noteModulation = addGroup("Note Modulation");

        // Channel is the only row in "Note" at this point. The derived sheets insert theirs at low
        // indexes, which pushes it down below them.
        auto channel = std::make_unique<SpinnerProperty>(
            "Channel", 1,
            std::make_unique<SpinnerController<CnAttrInt>>(accessors.create<CnAttrInt>("channel"),
                                                           AsyncNotification(subscriptions), handler,
                                                           juce::String(), 1.0),
            component::makeMappableSpinner(makeOperatorTag("channel"), sheetEditor.getLocalMappings(),
                                           sheetEditor.getShortcuts()));
        // The eye has to be attached before the move in the next statement, which leaves the local
        // pointer null.
        attachPin(*channel, "Channel");
        note->addProperty(std::move(channel));
    }

    PropertiesDisplay::Group* note = nullptr;
    PropertiesDisplay::Group* noteModulation = nullptr;
};

/** Mono and poly: the pitch rows of "Note" over the selected pattern and the note offsets. */
class PitchStepSequencerProperties : public NoteStepSequencerProperties
{
public:
    using NoteStepSequencerProperties::NoteStepSequencerProperties;

    // Edits the record it is given and does not look up the selection itself. If the record has no
    // pattern behind it, a row with the same label stands in, so that the sheet keeps its order.
    std::unique_ptr<PropertyEditor> makeTransposeProperty(const PitchPatternAttrAccessors& record) const
    {
        if (!exists(record))
            return makeAbsentPatternRow("Transpose");
        return makePatternSlider<CnAttrInt>("Transpose", record.transpose(), "transpose", lexical::integer(),
                                            "Transpose");
    }

    std::unique_ptr<PropertyEditor> makeOctaveProperty(const PitchPatternAttrAccessors& record) const
    {
        if (!exists(record))
            return makeAbsentPatternRow("Octave");
        return makePatternSlider<CnAttrInt>("Octave", record.octave(), "octave", lexical::integer(),
                                            "Octave");
    }

protected:
    // Lays out "Note" as Transpose, Octave, Tonic, Scale, Highlight Scale and Channel. The indexes
    // are valid only in this order of calls, as each one counts the rows inserted before it.
    void addSequencerRows() override
    {
        NoteStepSequencerProperties::addSequencerRows();

        // The lambda asks for the selected pattern on each run, so a row made again later edits
        // the pattern selected then. It captures this, so it must not be run after the sheet is
        // gone.
        transpose = &addPatternRow(
            *note, [this] { return makeTransposeProperty(selectedPattern<PitchPatternAttrAccessors>()); }, 0);
        octave = &addPatternRow(
            *note, [this] { return makeOctaveProperty(selectedPattern<PitchPatternAttrAccessors>()); }, 1);
        tonic = &addPatternRow(
            *note, [this] { return makeTonicProperty(selectedPattern<PitchPatternAttrAccessors>()); }, 2);
        scale = &addPatternRow(
            *note, [this] { return makeScaleProperty(selectedPattern<PitchPatternAttrAccessors>()); }, 3);
        // This setting belongs to the operator and not to a pattern, so it is an ordinary property
        // and needs no rebinding when the selection changes.
        note->insertProperty(std::make_unique<BoolProperty>("Highlight Scale", 1,
                                                            std::make_unique<BoolAttributeController>(
                                                                accessors.create<AttrBool>("highlightScale"),
                                                                SyncNotification(subscriptions), handler)),
                             4);

        // The modulation amounts are attributes of the operator as well, so these rows stay bound
        // whichever pattern is selected.
        noteModulation->addProperty(makeOperatorSlider<CnAttrInt>("+Probability", "probabilityMod",
                                                                  lexical::percent(), "+Probability"));
        noteModulation->addProperty(
            makeOperatorSlider<CnAttrInt>("+Transpose", "transposeMod", lexical::integer(), "+Transpose"));
        noteModulation->addProperty(
            makeOperatorSlider<CnAttrInt>("+Octave", "octaveMod", lexical::integer(), "+Octave"));
        noteModulation->addProperty(
            makeOperatorSlider<CnAttrInt>("+Velocity", "velocityMod", lexical::integer(), "+Velocity"));
        noteModulation->addProperty(
            makeOperatorSlider<CnAttrInt>("+Gate", "gateMod", lexical::percent(), "+Gate"));
        noteModulation->addProperty(
            makeOperatorSlider<CnAttrInt>("+Tonic", "tonicMod", lexical::integer(), "+Tonic"));

        rows->insertProperty(makePin("Velocity Row", "Velocity Row"), 0);
        rows->insertProperty(makePin("Octave Row", "Octave Row"), 1);
        rows->insertProperty(makePin("Gate Row", "Gate Row"), 2);
        // The index counts the three pins just inserted: 7 is place 4 of the group as it was
        // before them, the same place that AuxSeqProperties gives its Probability Row.
        rows->insertProperty(makePin("Probability Row", "Probability Row"), 7);
    }

    // The four pointers are set by addSequencerRows, so this must not be called before it. A new
    // row made by addPatternRow that depends on the pattern's scale has to be added to this list.
    void refreshScaleRows() override { rebindRows({tonic, scale, transpose, octave}); }

    std::unique_ptr<PropertyEditor> makeTonicProperty(const PitchPatternAttrAccessors& record) const
    {
        if (!exists(record))
            return makeAbsentPatternRow("Tonic");
        return enumrows::makeTonicProperty(makeEnumRowContext(sheetEditor, operatorId), record);
    }

    /** A plain drop-down over the pattern's scale name, listing the document's scales. */
    std::unique_ptr<PropertyEditor> makeScaleProperty(const PitchPatternAttrAccessors& record) const
    {
        if (!exists(record))
            return makeAbsentPatternRow("Scale");
        auto row = std::make_unique<DropDownProperty>(
            "Scale", 1,
            std::make_unique<ScaleDropDownController>(sheetEditor.getScales(), record.scale(), handler,
                                                      subscriptions),
            component::makeRoundedDropDown());
        // Attached by hand because this row is built here directly and not by one of the helpers
        // that take the pin's name.
        attachPin(*row, "Scale");
        return row;
    }

    PatternRow* transpose = nullptr;
    PatternRow* octave = nullptr;
    PatternRow* tonic = nullptr;
    PatternRow* scale = nullptr;
};

// Poly needs nothing beyond the shared pitch rows; the separate type gives makeSequencerSheet a
// final class to build.
class PolyNoteProperties final : public PitchStepSequencerProperties
{
public:
    using PitchStepSequencerProperties::PitchStepSequencerProperties;
};

class MonoNoteProperties final : public PitchStepSequencerProperties
{
public:
    using PitchStepSequencerProperties::PitchStepSequencerProperties;

protected:
    // Adds the mono rows around those of the pitch sheet, which must be in place first because the
    // indexes here refer to them.
    void addSequencerRows() override
    {
        PitchStepSequencerProperties::addSequencerRows();

        // Takes the place of Highlight Scale, which moves from 4 to 5, so that Range follows Scale
        // directly.
        range = &addPatternRow(
            *note, [this] { return makeRangeProperty(); }, 4);
        // These two go in front of the pins of the pitch sheet and shift them by two, so Velocity
        // Row ends at 2 and Probability Row at 9.
        rows->insertProperty(makePin("Pitch Row", "Pitch Row"), 0);
        rows->insertProperty(makePin("Trigger Row", "Trigger Row"), 1);
        // Index 0 puts the trigger modulation ahead of +Probability, which the pitch sheet added
        // first.
        noteModulation->insertProperty(
            enumrows::makeTriggerModProperty(makeEnumRowContext(sheetEditor, operatorId), sequencer, -1), 0);
        note->addProperty(makePin("Trigger Out", "Trigger Out"));
    }

    // Range is known only to this class, so it is rebound here and the base call takes care of the
    // other four rows.
    void refreshScaleRows() override
    {
        rebindRows({range});
        PitchStepSequencerProperties::refreshScaleRows();
    }

private:
    std::unique_ptr<PropertyEditor> makeRangeProperty() const
    {
        // The range is read through the mono record type, not the pitch record that the other
        // pattern rows share.
        const auto record = selectedPattern<MonoPatternAttrAccessors>();
        if (!exists(record))
            return makeAbsentPatternRow("Range");
        // The cast is to a reference, so it throws std::bad_cast if the patterns are of another
        // type. It is reached only when a pattern exists.
        return enumrows::makeRangeProperty(makeEnumRowContext(sheetEditor, operatorId), record,
                                           dynamic_cast<const PitchStepSequencerPatterns&>(patterns));
    }

    PatternRow* range = nullptr;
};

class GridSeqProperties final : public NoteStepSequencerProperties
{
public:
    using NoteStepSequencerProperties::NoteStepSequencerProperties;

protected:
    void addSequencerRows() override
    {
        NoteStepSequencerProperties::addSequencerRows();

        // Each pair holds a short ending and a full one: for part 3 the second pair gives "Part 3
        // Vel Row" and "Part 3 Velocity Row". The inner loop below relies on there being four
        // pairs.
        static const char* const endings[][2] = {{" Trig Row", " Trigger Row"},
                                                 {" Vel Row", " Velocity Row"},
                                                 {" Gate Row", " Gate Row"},
                                                 {" Prob Row", " Probability Row"}};
        for (int p = 1; p <= 8; ++p)
        {
            const auto part = "Part " + juce::String(p);
            // Four pins per part, inserted in rising order so that none displaces an earlier one.
            // Gate Row of part 3 goes to 4 * 2 + 2 = 10, and the rows already in the group end up
            // after all 32 pins.
            for (int k = 0; k < 4; ++k)
                rows->insertProperty(makePin(part + endings[k][0], part + endings[k][1]), 4 * (p - 1) + k);
        }

        for (int p = 1; p <= 8; ++p)
        {
            const auto label = "Part " + juce::String(p) + " Note";
            // The part notes are AttrEnum attributes, unlike the integer sliders below, and the
            // accessor type has to match. Part 1 goes to index 0 and part 8 to index 7, which
            // leaves Channel last.
            note->insertProperty(makeOperatorSlider<AttrEnum>(label, "part" + juce::String(p) + "Note",
                                                              lexical::midiNote(), label),
                                 p - 1);
        }

        noteModulation->addProperty(
            makeOperatorSlider<CnAttrInt>("+Velocity", "velocityMod", lexical::integer(), "+Velocity"));
        noteModulation->addProperty(
            makeOperatorSlider<CnAttrInt>("+Gate", "gateMod", lexical::percent(), "+Gate"));
        noteModulation->addProperty(makeOperatorSlider<CnAttrInt>("+Probability", "probabilityMod",
                                                                  lexical::percent(), "+Probability"));

        auto* names = addGroup("Part Names");
        for (int p = 1; p <= 8; ++p)
            names->addProperty(std::make_unique<TextProperty>(
                "Part " + juce::String(p) + " Name", 1,
                std::make_unique<TextAttributeController>(
                    accessors.create<AttrString>("part" + juce::String(p) + "Name"), handler),
                makeTextEditor(), TextProperty::Access::editable));
    }

    // Grid adds no rows that depend on a pattern's scale, so there is nothing to rebind.
    void refreshScaleRows() override {}
};

// Derives from SeqProperties directly, so it has no step record, note or note modulation groups.
class AuxSeqProperties final : public SeqProperties
{
public:
    using SeqProperties::SeqProperties;

protected:
    void addSequencerRows() override
    {
        // Without a "Note Modulation" group, the probability modulation goes into the transport
        // group.
        transport->addProperty(makeOperatorSlider<CnAttrInt>("+Probability", "probabilityMod",
                                                             lexical::percent(), "+Probability"));
        rows->insertProperty(makePin("Probability Row", "Probability Row"), 4);
    }

    void refreshScaleRows() override {}
};

/** The sequencer sheets read the launch grid's playlist: an editor without one gets none of them. */
template <class Sheet>
std::unique_ptr<ModuleProperties> makeSequencerSheet(Operator& op, PropertiesDisplay& display,
                                                     SequencerSheetEditor& editor)
{
    // Checked before the sheet is constructed, so the constructors can count on a playlist. Null
    // tells the caller that there is no special sheet for this editor.
    if (editor.getPlaylist() == nullptr)
        return nullptr;
    return std::make_unique<Sheet>(op, display, editor, getModuleHelpText(op));
}

} // namespace

std::unique_ptr<ModuleProperties> makeMonoNoteProperties(Operator& op, PropertiesDisplay& display,
                                                         ModuleSheetEditor& editor)
{
    return makeSheetOrBasic<MonoStepSequencerOperator, SequencerSheetEditor>(
        op, display, editor, makeSequencerSheet<MonoNoteProperties>);
}

std::unique_ptr<ModuleProperties> makePolyNoteProperties(Operator& op, PropertiesDisplay& display,
                                                         ModuleSheetEditor& editor)
{
    return makeSheetOrBasic<PolyStepSequencerOperator, SequencerSheetEditor>(
        op, display, editor, makeSequencerSheet<PolyNoteProperties>);
}

std::unique_ptr<ModuleProperties> makeGridSeqProperties(Operator& op, PropertiesDisplay& display,
                                                        ModuleSheetEditor& editor)
{
    return makeSheetOrBasic<GridStepSequencerOperator, SequencerSheetEditor>(
        op, display, editor, makeSequencerSheet<GridSeqProperties>);
}

std::unique_ptr<ModuleProperties> makeAuxSeqProperties(Operator& op, PropertiesDisplay& display,
                                                       ModuleSheetEditor& editor)
{
    return makeSheetOrBasic<AuxStepSequencerOperator, SequencerSheetEditor>(
        op, display, editor, makeSequencerSheet<AuxSeqProperties>);
}
