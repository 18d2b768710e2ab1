/*
 * Plays up to eight notes per step, one for each part whose cell is on and whose probability
 * passes. Notes, channel and modifiers are attributes of the operator, while cells and the
 * velocity, gate and probability rows live in the pattern. playStep combines both; doReceive
 * writes either side, finding the part from the offset of the inlet key within its block;
 * recordInput turns incoming MIDI notes into cells and row values. The constructor must register
 * pins and matchers under the same keys that doReceive decodes.
 */
#include "sequencers/GridStepSequencerOperator.h"

#include "patch/operators/OperatorVisitor.h"
#include "patch/pins/Pins.h"
#include "patterns/PatternKinds.h"
#include "patterns/Patterns.h"
#include "sequencers/InletTable.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"
#include "values/grids/GridAttr.h"
#include "values/grids/RowAttr.h"
#include "values/grids/SequencerRowUpdaters.h"
#include "values/heap/MidiConversion.h"
#include "values/heap/MidiObjects.h"
#include "values/heap/Object.h"
#include "values/heap/StringObj.h"
#include "values/heap/ValueFunctions.h"
#include "values/pins/OptionalPinCategories.h"
#include "values/types/TypeMatcher.h"

#include <algorithm>

namespace
{

/** The part's note from a number 0 .. 127 or a note name ("C3", "c#-1"): MIDI note names, 60 = "C3". */
bool setPartNote(AttrEnum& note, const vm::Object* value)
{
    // Text goes by name only: "60" as a string matches no candidate and is refused, and so is a
    // flat such as "Db3", since the table spells black keys with sharps.
    if (const auto* text = vm::objectCast<vm::StringObj>(value))
    {
        const auto name = juce::String::fromUTF8(text->getBytes(), text->getLength()).trim();
        static const char* const classes[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                              "F#", "G",  "G#", "A",  "A#", "B"};
        for (int n = 0; n < 128; ++n)
        {
            // For n = 13 this gives classes[1] and 13 / 12 - 2 = -1, so "C#-1"; the names run from
            // "C-2" at 0 to "G8" at 127.
            const auto candidate = juce::String(classes[n % 12]) + juce::String(n / 12 - 2);
            if (name.equalsIgnoreCase(candidate))
            {
                note.setValue(n);
                return true;
            }
        }
        return false;
    }

    const auto n = vm::toInt(value);
    // The range is tested on the wide value, before the cast to int, so a huge number cannot wrap
    // into 0 .. 127.
    if (n < 0 || n > 127)
        return false;
    note.setValue((int)n);
    return true;
}
} // namespace

GridStepSequencerOperator::GridStepSequencerOperator(int id, int serial, operators::TypeId type,
                                                     Operator* parent, const CommonOpObjs& common,
                                                     const Services& services)
    : NoteStepSequencerOperator(id, serial, type, parent, common, services)
{
    selectedRowAttr = addPersistable("selectedRow", std::make_unique<AttrInt>(0));
    channelAttr = addPersistable("channel", std::make_unique<CnAttrInt>(1, 1, 16));
    velocityModAttr = addPersistable("velocityMod", std::make_unique<CnAttrInt>(0, -127, 127));
    gateModAttr = addPersistable("gateMod", std::make_unique<CnAttrInt>(0, -101, 101));
    probabilityModAttr = addPersistable("probabilityMod", std::make_unique<CnAttrInt>(0, -100, 100));

    auto kindPatterns = std::make_unique<GridStepSequencerPatterns>(id, services.refresh, getPatternRanges());

    getPropertiesSettings()->addDefaultOpenGroup("Part Notes");
    getOutlets()->addPin(noteOutletKey, {}, Pins::midi, true);

    auto& pins = optionalPins();
    auto inlet = [&pins](const juce::String& category, int key, const juce::String& name)
    { pins.addCategory(category, false).addPin(key, true, name, Pins::data, 0); };
    inlet("Channel", channelInlet, "channel");
    addIntegerInlet(channelInlet, "channel");
    inlet("+Velocity", velocityModInlet, "+velocity");
    addIntegerInlet(velocityModInlet, "+velocity");
    inlet("+Gate", gateModInlet, "+gate");
    addIntegerInlet(gateModInlet, "+gate");
    inlet("+Probability", probabilityModInlet, "+probability");
    addIntegerInlet(probabilityModInlet, "+probability");

    // Parts count from 1 in names and from 0 in keys and arrays, hence the - 1: part 3 gets note
    // inlet 627 - 1 + 3 = 629.
    for (int n = 1; n <= numParts; ++n)
    {
        const auto category = "Part " + juce::String(n) + " Note";
        inlet(category, partNoteInlet - 1 + n, category.toLowerCase());
        addInletMatcher(
            partNoteInlet - 1 + n, category.toLowerCase().toStdString(),
            vm::makeOrMatcher(vm::makeIntRangeMatcher(0, 127), vm::makeTypeMatcher(vm::kinds::string)));
    }
    for (int n = 1; n <= numParts; ++n)
    {
        const auto part = "Part " + juce::String(n);
        const struct
        {
            const char* suffix;
            int key;
            int element;
        } rows[] = {{" Trigger Row", partTriggerRowInlet - 1 + n, 2},
                    {" Velocity Row", partVelocityRowInlet - 1 + n, 0},
                    {" Gate Row", partGateRowInlet - 1 + n, 0},
                    {" Probability Row", partProbabilityRowInlet - 1 + n, 0}};
        for (const auto& row : rows)
        {
            const auto category = part + row.suffix;
            inlet(category, row.key, category.toLowerCase());
            addChangesInlet(row.key, category.toLowerCase().toRawUTF8(), row.element);
        }
    }

    appendInlets({channelInlet, velocityModInlet, gateModInlet, probabilityModInlet});
    for (int n = 1; n <= numParts; ++n)
        insertInletsBefore(divideRowInlet, {partTriggerRowInlet - 1 + n, partVelocityRowInlet - 1 + n,
                                            partGateRowInlet - 1 + n, partProbabilityRowInlet - 1 + n,
                                            partNoteInlet - 1 + n});
    applyOptionalPins();

    selectedRowAttr->addNotifier(std::make_unique<SyncNotifier>());
    for (auto* attribute : {channelAttr, velocityModAttr, gateModAttr, probabilityModAttr})
        attribute->addNotifier(std::make_unique<AsyncNotifier>(services.refresh));

    for (int n = 1; n <= numParts; ++n)
    {
        // There are 128 choices, one for each MIDI note, so the stored choice is the note number
        // itself; 59 + n starts part 1 at 60 and part 8 at 67.
        partNotes[n - 1] =
            addPersistable("part" + juce::String(n) + "Note", std::make_unique<AttrEnum>(128, 59 + n));
        partNotes[n - 1]->addNotifier(std::make_unique<AsyncNotifier>(services.refresh));
        partNames[n - 1] = addPersistable("part" + juce::String(n) + "Name", std::make_unique<AttrString>());
        partNames[n - 1]->addNotifier(std::make_unique<SyncNotifier>());
    }

    attachPatterns(std::move(kindPatterns));
    setupControllerSinks(*getPatterns());
}

int GridStepSequencerOperator::getChannel() const
{
    return channelAttr->getValue();
}

int GridStepSequencerOperator::partNoteValue(int part) const
{
    return partNotes[part]->getValue();
}

int GridStepSequencerOperator::velocityAt(int part, int step, const Pattern& pattern) const
{
    const auto* grid = dynamic_cast<const GridStepSequencerPattern*>(&pattern);
    if (grid == nullptr)
        return 1;
    // The cast applies to the row value alone: 100.7 with a modifier of 40 becomes 100 + 40 = 140,
    // which clampVelocity brings to 127.
    return clampVelocity((int)grid->velocityRow(part)->getValue(step) + velocityModAttr->getValue());
}

void GridStepSequencerOperator::playStep(std::int64_t tick, const StepEvent& event, Pattern& pattern,
                                         dataflow::CallState* state)
{
    auto* grid = dynamic_cast<GridStepSequencerPattern*>(&pattern);
    if (grid == nullptr || state == nullptr)
        return;

    const int step = event.step;
    // The aux values go out once per step whatever the parts do, because probability here is
    // judged per part.
    emitAuxValues(pattern, step, state);

    const int channel = std::clamp(channelAttr->getValue(), 1, 16);

    for (int part = 0; part < numParts; ++part)
    {
        // Tested for all eight parts even where the cell is off; swapping the two tests would
        // change how often passesProbability is called in a step.
        const bool passes =
            passesProbability(grid->probabilityRow(part)->getValue(step) + probabilityModAttr->getValue());
        if (!passes || !grid->onCells()->getCell(part, step))
            continue;

        // The sum is not limited here: 90 with a modifier of 20 gives 110, which sets the flag for
        // startNote, while exactly 100 does not.
        const double gatePercent = grid->gateRow(part)->getValue(step) + gateModAttr->getValue();
        startNote(partNotes[part]->getValue(), velocityAt(part, step, pattern), channel,
                  noteLength(tick, event, gatePercent), gatePercent > 100.0, *state);
    }
}

void GridStepSequencerOperator::recordInput(Pattern& pattern, const vm::Object* midi)
{
    auto* grid = dynamic_cast<GridStepSequencerPattern*>(&pattern);
    if (grid == nullptr)
        return;

    // Notes held together land on one step, because the write index moves only when the held count
    // returns to 0: two note-ons raise it to 2, and the second note-off advances once.
    if (const auto* noteOn = vm::objectCast<vm::NoteOnObj>(midi))
    {
        const int step = recordStep(pattern);
        for (int part = 0; part < numParts; ++part)
        {
            if (partNotes[part]->getValue() != noteOn->getKey())
                continue;
            grid->onCells()->setCell(part, step, true);
            grid->velocityRow(part)->setValue(step, clampVelocity(noteOn->getVelocity()));
            // A note-on carries neither gate nor probability, so both return to their defaults
            // rather than keep what the step held before.
            grid->gateRow(part)->setValue(step, grid->gateRow(part)->getDefault());
            grid->probabilityRow(part)->setValue(step, grid->probabilityRow(part)->getDefault());
            // With two parts on the same note, only the lower-numbered one records it.
            break;
        }
        // Keys that match no part are counted too, so releasing such a key still advances the
        // write index once nothing is held.
        setHeldCount(getHeldCount() + 1);
    }
    else if (vm::objectCast<vm::NoteOffObj>(midi) != nullptr && getHeldCount() > 0)
    {
        setHeldCount(getHeldCount() - 1);
        if (getHeldCount() == 0)
            advanceWriteIndex(pattern);
    }
}

bool GridStepSequencerOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    using Integer = sequencers::AttributeInlet<GridStepSequencerOperator, CnAttrInt>;
    static constexpr Integer integers[] = {
        {channelInlet, [](GridStepSequencerOperator& g) { return g.channelAttr; }},
        {velocityModInlet, [](GridStepSequencerOperator& g) { return g.velocityModAttr; }},
        {gateModInlet, [](GridStepSequencerOperator& g) { return g.gateModAttr; }},
        {probabilityModInlet, [](GridStepSequencerOperator& g) { return g.probabilityModAttr; }},
    };

    if (sequencers::setFromInlet(integers, *this, inlet, value))
        return true;

    if (inlet >= partNoteInlet && inlet < partNoteInlet + numParts)
    {
        if (!setPartNote(*partNotes[inlet - partNoteInlet], value))
        {
            raiseError("given value doesn't match the enumeration values", 0);
            return false;
        }
        return true;
    }

    // The trigger, velocity and gate blocks are eight keys each and adjoin (603, 611, 619, up to
    // 627), so one range covers them; the probability block lies apart, from 636.
    const bool partRow = (inlet >= partTriggerRowInlet && inlet < partNoteInlet) ||
                         (inlet >= partProbabilityRowInlet && inlet < partProbabilityRowInlet + numParts);
    if (!partRow)
        return NoteStepSequencerOperator::doReceive(inlet, value, state);

    // Without a grid pattern to write to, the value is dropped and still reported as handled. Part
    // notes above need no pattern, as they belong to the operator.
    auto* grid = dynamic_cast<GridStepSequencerPattern*>(getResolver().resolve());
    if (grid == nullptr)
        return true;

    // The upper bounds are tested in ascending key order, so each branch may assume that the lower
    // blocks are ruled out: 615 fails the first test, passes the second and writes velocity row
    // 615 - 611 = 4.
    if (inlet < partVelocityRowInlet)
    {
        const int part = inlet - partTriggerRowInlet;
        // A sub-row beyond the grid is refused before anything is touched.
        if (part < 0 || part >= grid->onCells()->getNumRows())
        {
            raiseError("index out of range", 0);
            return false;
        }
        // A part's triggers are one sub-row of the shared cell grid, not a RowAttr, so writeRow
        // does not fit and the updater gets the grid and the part.
        attributes::SequencerPolyPitchesBoolUpdater updater(getErrorRaiser(), "trigger row", *getPool(),
                                                            *grid->onCells(), part);
        return attributes::parseChanges(value, updater);
    }
    if (inlet < partGateRowInlet)
        return writeRow(grid->velocityRow(inlet - partVelocityRowInlet), "velocity row", value);
    if (inlet < partNoteInlet)
        return writeRow(grid->gateRow(inlet - partGateRowInlet), "gate row", value);
    return writeRow(grid->probabilityRow(inlet - partProbabilityRowInlet), "probability row", value);
}

GridStepSequencerPatterns& GridStepSequencerOperator::getKindPatterns()
{
    // attachPatterns() took the kind's own collection in the constructor.
    return static_cast<GridStepSequencerPatterns&>(*getPatterns());
}

int GridStepSequencerOperator::accept(OperatorVisitor& visitor)
{
    return visitor.visitSequencer(*this);
}
