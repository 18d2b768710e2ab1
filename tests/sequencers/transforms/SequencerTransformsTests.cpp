/*
 * Runs the whole transform menu against working mono, aux, poly and grid step sequencers and the
 * arpeggiator. A test fills the rows through the operator's item source, applies a transform by
 * name with applyByName, performs the returned action, reads the rows back through the same source
 * and in many cases undoes it. Nothing in the pattern changes until the action is performed, and
 * each action is computed from the rows as they stand at that moment. The remaining tests look at
 * the ranges and shapes of the items and at saving the transform options.
 */
#include "foundation/undo/CompoundAction.h"
#include "patterns/PatternKinds.h"
#include "sequencers/SeqTransformItemSources.h"
#include "sequencers/transforms/OrderTransforms.h"
#include "sequencers/transforms/SequenceData.h"
#include "sequencers/transforms/TransformSettings.h"

#include "SequencerTransformRig.h"
#include "TransformTestItems.h"

#include <gtest/gtest.h>

using namespace transform;
using namespace transformtest;

namespace
{
constexpr int numSteps = 16;

// The exact names and their order: one test compares them by index, and the undo test takes the
// transforms to run from here.
const char* const menu[] = {"Copy",         "Paste",           "Reset",      "Delete",  "Set",
                            "Add",          "Multiply",        "Invert",     "Reverse", "Left Shift",
                            "Right Shift",  "Left Roll",       "Right Roll", "Shuffle", "Select All",
                            "Deselect All", "Invert Selection"};

// Keys come in group order, and a row that stood in two groups would be listed twice.
template <class Op>
std::vector<int> allRowKeys(const Op& op)
{
    std::vector<int> keys;
    for (const auto& group : op.getRowGroups())
        for (const auto& ref : group.refs)
            keys.push_back(ref.rowKey);
    return keys;
}

/** Every row of the edited pattern filled with varied values inside its range, through the item source. */
template <class Op>
void fillRows(Op& op)
{
    auto& source = op.getTransformItemSource();
    auto items = source.getItems(allRowKeys(op), numSteps);
    std::uint32_t seed = 12345;
    // A small generator on wrapping unsigned arithmetic. The lowest bits of such a sequence repeat
    // quickly, so they are shifted out. Every call of fillRows starts from the same seed and thus
    // gives the same contents.
    const auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (auto& item : items)
    {
        // Items with neither a grid nor values stand for rows the operator does not have, and are
        // passed over.
        if (item.grid != nullptr)
            for (int r = 0; r < item.grid->getNumRows(); ++r)
                for (int s = 0; s < numSteps; ++s)
                    item.grid->set(r, s, next() % 3 == 0);
        else if (item.values != nullptr)
            for (int s = 0; s < numSteps; ++s)
            {
                const double span = item.maximum - item.minimum;
                // Counts the whole intervals that fit, so the values stay on the row's raster and
                // inside its range. A span of 35 with an interval of 15 gives 2, and the + 1 below
                // lets the draw reach it: 0, 15 or 30 above the minimum. An interval of 0 falls
                // back to whole numbers.
                const double steps = item.interval > 0 ? std::floor(span / item.interval) : span;
                item.values->set(s, item.minimum + (next() % (static_cast<int>(steps) + 1)) *
                                                       (item.interval > 0 ? item.interval : 1.0));
            }
    }
    // The ASSERT macros return from the enclosing function without a value, which is why this
    // helper is void.
    ASSERT_TRUE(source.makeAction(items)->perform());
}

/** What every row of the edited pattern holds, in words. */
template <class Op>
std::vector<std::string> stateOf(Op& op)
{
    // One text per row, led by its key, so that two states can be compared as a whole and a failed
    // check shows which row differs.
    std::vector<std::string> state;
    for (const auto& item : op.getTransformItemSource().getItems(allRowKeys(op), numSteps))
    {
        std::string text = std::to_string(item.rowKey) + ":";
        if (item.grid != nullptr)
            for (const auto& row : cellsOf(item))
                text += row + "|";
        else if (item.values != nullptr)
            for (const auto v : stepsOf(item))
                text += juce::String(v).toStdString() + ",";
        state.push_back(text);
    }
    return state;
}

// Null for the transforms that get no options here. The caller has to keep the returned element
// alive during the call, as applyByName takes a plain pointer.
std::unique_ptr<juce::XmlElement> settingsFor(const juce::String& name)
{
    if (name == "Set")
        return optionsWith("Value", "3");
    if (name == "Add" || name == "Multiply")
        return optionsWith("Value", "2");
    // Catches the four left and right variants; Shuffle contains neither word.
    if (name.contains("Shift") || name.contains("Roll"))
        return optionsWith("Amount", "3");
    return nullptr;
}

struct Kind
{
    operators::TypeId type;
    CellRegionList selection;
};

// The order is tied to the expected group counts in the first test, which are looked up by
// position. Each selection covers two rows with different extents or shapes, and all of them end
// at step 8 or earlier, which leaves room for the shifted paste.
std::vector<Kind> kinds()
{
    return {
        {operators::types::monoStepSequencer,
         {{rowids::velocityRow, 2, 0, 6, 1}, {rowids::pitchRow, 4, 0, 2, 1}}},
        {operators::types::auxStepSequencer,
         {{rowids::auxRow[0], 2, 0, 6, 1}, {rowids::countRow, 3, 0, 2, 1}}},
        {operators::types::polyStepSequencer,
         {{rowids::pitches, 2, 50, 6, 20}, {rowids::gateRow, 2, 0, 6, 1}}},
        {operators::types::gridStepSequencer,
         {{rowids::onCells, 2, 1, 6, 3}, {rowids::partVelocityRow[1], 2, 0, 6, 1}}},
    };
}
} // namespace

TEST(SequencerTransforms, EveryKindOffersTheSeventeenTransformsInMenuOrder)
{
    SequencerTransformRig rig;
    // In the order of kinds(): mono, aux, poly, grid. The ids start at 1, hence the id - 1 below.
    const int expectedGroups[] = {5, 4, 5, 12};
    int id = 1;
    for (const auto& kind : kinds())
    {
        auto* op = rig.add(kind.type, id);
        ASSERT_NE(op, nullptr);
        auto& transforms = op->getTransforms();
        ASSERT_EQ(transforms.size(), 17);
        for (int i = 0; i < 17; ++i)
            EXPECT_EQ(transforms.getName(i), menu[i]);
        // Names are matched with their case, so the lower-case form finds nothing.
        EXPECT_EQ(transforms.create("copy"), nullptr);
        EXPECT_EQ(static_cast<int>(op->getRowGroups().size()), expectedGroups[id - 1]);
        ++id;
    }
}

namespace
{
/** Applies every transform of the menu to the selection, performs it and undoes it: the rows end as they
 * began. */
template <class Op>
void expectEveryTransformUndoneExactly(Op& op, const CellRegionList& selection, const juce::String& kindName)
{
    fillRows(op);
    // The reference for all 34 runs, 17 names in 2 modes. Each run ends with an undo, so the next
    // one starts from this state again.
    const auto before = stateOf(op);

    for (const auto* name : menu)
        for (const int insertMode : {0, 1})
        {
            const auto context =
                juce::String(name) + " on " + kindName + " insert " + juce::String(insertMode);
            // A fresh copy for each run gives Paste something to read and keeps the runs
            // independent of each other.
            juce::String clipboard;
            ASSERT_TRUE(applyByName(op, "Copy", selection, numSteps, 1, 0, clipboard));

            auto cells = selection;
            // Pasting onto the copied cells would write the values they already hold, and the
            // check for a change would fail. Moving by 7 turns steps 2 to 7 into 9 to 14, still
            // inside the 16 steps.
            if (juce::String(name) == "Paste")
            {
                CellRegionList moved;
                for (auto r : cells.getEntries())
                    moved.add({r.rowKey, r.step + 7, r.subRow, r.numSteps, r.numSubRows});
                cells = moved;
            }

            // Kept in a variable so that the options live through the call below.
            const auto settings = settingsFor(name);
            const auto outcome =
                applyByName(op, name, cells, numSteps, 1, insertMode, clipboard, settings.get());
            ASSERT_TRUE(outcome.has_value()) << context;
            ASSERT_NE(outcome->action, nullptr) << context;

            // These four touch the clipboard or the selection but not the rows. They still return
            // an action, one of size 0, which has to perform and undo without failing.
            const juce::StringArray selectionOnly{"Copy", "Select All", "Deselect All", "Invert Selection"};
            const bool editsData = !selectionOnly.contains(name);
            EXPECT_EQ(outcome->action->size() > 0, editsData) << context;

            ASSERT_TRUE(outcome->action->perform()) << context;
            if (editsData)
            {
                // Guards against a transform that does nothing, for which the undo check below
                // would pass without meaning.
                EXPECT_NE(stateOf(op), before) << context;
            }
            ASSERT_TRUE(outcome->action->undo()) << context;
            EXPECT_EQ(stateOf(op), before) << context;
        }
}
} // namespace

TEST(SequencerTransforms, EachTransformOnEachKindIsOneActionThatUndoRevertsExactly)
{
    // A shuffle drawn at random may leave a short region as it was; a fixed
    // seed makes every shuffle here move something.
    transform::randomEngine.seed(42);
    SequencerTransformRig rig;
    int id = 1;
    for (const auto& kind : kinds())
    {
        // All operators share one patch, and undo actions look them up by id, so each gets its
        // own. After the loop id is the next free one, which the arpeggiator takes.
        auto* op = rig.add(kind.type, id++);
        ASSERT_NE(op, nullptr);
        expectEveryTransformUndoneExactly(*op, kind.selection, "type " + juce::String(kind.type));
    }

    auto* arp = rig.addArpeggiator(id);
    ASSERT_NE(arp, nullptr);
    // The helper is a template because the arpeggiator is handed out as its own class and not as a
    // StepSequencerOperator.
    expectEveryTransformUndoneExactly(
        *arp, CellRegionList{{rowids::velocityRow, 2, 0, 6, 1}, {rowids::pitchRow, 4, 0, 2, 1}},
        "arpeggiator");
}

TEST(SequencerTransforms, TheArpeggiatorsVelocityDeleteClearsOnlyItsOverride)
{
    SequencerTransformRig rig;
    auto* arp = rig.addArpeggiator(1);
    ASSERT_NE(arp, nullptr);
    EXPECT_EQ(arp->getRowGroups().size(), 5u);
    EXPECT_EQ(arp->getTransforms().size(), 17);

    auto& source = arp->getTransformItemSource();
    // Items come back in the order of the requested keys: index 0 is the velocity, index 1 its
    // override.
    auto items = source.getItems({rowids::velocityRow, rowids::velocityOverrideRow}, numSteps);
    for (int s = 0; s < numSteps; ++s)
    {
        items[0].values->set(s, 100);
        items[1].values->set(s, 1);
    }
    ASSERT_TRUE(source.makeAction(items)->perform());
    EXPECT_EQ(arp->velocityOverrideRow().getValue(3), 1.0);

    juce::String clipboard;
    // Deletes steps 2 and 3 of the velocity row. The override drops to 0 there and stays 1 from
    // step 4, while the velocity keeps its 100.
    const auto deleted = applyByName(*arp, "Delete", {{rowids::velocityRow, 2, 0, 2, 1}}, numSteps,
                                     selectedOnly, overwrite, clipboard);
    ASSERT_TRUE(deleted.has_value());
    ASSERT_TRUE(deleted->action->perform());
    EXPECT_EQ(arp->velocityOverrideRow().getValue(2), 0.0);
    EXPECT_EQ(arp->velocityOverrideRow().getValue(3), 0.0);
    EXPECT_EQ(arp->velocityOverrideRow().getValue(4), 1.0);
    EXPECT_EQ(arp->velocityRow().getValue(2), 100.0);

    ASSERT_TRUE(deleted->action->undo());
    EXPECT_EQ(arp->velocityOverrideRow().getValue(2), 1.0);
    // A row the arpeggiator lacks still gets an entry, an empty one, so results can be indexed by
    // the position of the key.
    EXPECT_TRUE(source.getItems({rowids::pitches}, numSteps)[0].isEmpty());
}

TEST(SequencerTransforms, DeleteFollowsTheKindsRoutesInOverwriteModeAndTheScopeInInsertMode)
{
    SequencerTransformRig rig;
    auto* mono = rig.add(operators::types::monoStepSequencer, 1);
    auto& source = mono->getTransformItemSource();
    auto items = source.getItems({rowids::triggerRow, rowids::gateRow}, numSteps);
    // Triggers are on everywhere and each gate step holds its own index, so a cleared trigger and
    // a shifted gate can be told apart.
    for (int s = 0; s < numSteps; ++s)
    {
        items[0].values->set(s, 1);
        items[1].values->set(s, s);
    }
    ASSERT_TRUE(source.makeAction(items)->perform());
    const CellRegionList gateSteps{{rowids::gateRow, 2, 0, 2, 1}};
    juce::String clipboard;

    const auto onlyGate =
        applyByName(*mono, "Delete", gateSteps, numSteps, selectedOnly, overwrite, clipboard);
    ASSERT_TRUE(onlyGate.has_value());
    EXPECT_EQ(onlyGate->action->size(), 0); // the gate row has no route

    // The wider scope brings in the trigger row of the same group. That row does have a route, so
    // its steps 2 and 3 are cleared, while the gate keeps its value 2 on step 2.
    const auto withGroup =
        applyByName(*mono, "Delete", gateSteps, numSteps, withDependencies, overwrite, clipboard);
    ASSERT_TRUE(withGroup->action->perform());
    auto after = source.getItems({rowids::triggerRow, rowids::gateRow}, numSteps);
    EXPECT_EQ(stepsOf(after[0]), (std::vector<double>{1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(after[1].values->get(2), 2.0);
    // Puts the triggers back, so that the insert-mode case starts from the filled rows.
    ASSERT_TRUE(withGroup->action->undo());

    // In insert mode the steps are cut out and the later ones move up by two, so step 2 now holds
    // 4. The routes play no part here: the gate row itself changes, and nothing stays selected.
    const auto removed = applyByName(*mono, "Delete", gateSteps, numSteps, selectedOnly, insert, clipboard);
    ASSERT_TRUE(removed->action->perform());
    after = source.getItems({rowids::triggerRow, rowids::gateRow}, numSteps);
    EXPECT_EQ(after[1].values->get(2), 4.0);
    EXPECT_EQ(after[0].values->get(2), 1.0);
    EXPECT_TRUE(removed->selection.isEmpty());

    auto* aux = rig.add(operators::types::auxStepSequencer, 2);
    auto auxItems =
        aux->getTransformItemSource().getItems({rowids::auxRow[0], rowids::auxTriggerRow[0]}, numSteps);
    for (int s = 0; s < numSteps; ++s)
    {
        auxItems[0].values->set(s, 50);
        auxItems[1].values->set(s, 1);
    }
    ASSERT_TRUE(aux->getTransformItemSource().makeAction(auxItems)->perform());
    // The aux row has a route to its trigger row, so even with the narrowest scope the trigger is
    // cleared and the value 50 stays.
    const auto auxDelete = applyByName(*aux, "Delete", {{rowids::auxRow[0], 2, 0, 2, 1}}, numSteps,
                                       selectedOnly, overwrite, clipboard);
    ASSERT_TRUE(auxDelete->action->perform());
    auxItems =
        aux->getTransformItemSource().getItems({rowids::auxRow[0], rowids::auxTriggerRow[0]}, numSteps);
    EXPECT_EQ(auxItems[1].values->get(2), 0.0);
    EXPECT_EQ(auxItems[1].values->get(4), 1.0);
    EXPECT_EQ(auxItems[0].values->get(2), 50.0);
}

TEST(SequencerTransforms, SettingTheValuesACellAlreadyHoldsMakesAnEmptyAction)
{
    SequencerTransformRig rig;
    auto* aux = rig.add(operators::types::auxStepSequencer, 1);
    juce::String clipboard;
    const CellRegionList cells{{rowids::auxRow[0], 0, 0, 4, 1}};
    // The options are a temporary that lasts until the end of this statement, long enough for the
    // transform to be computed; performing the action later no longer has them at hand.
    const auto set =
        applyByName(*aux, "Set", cells, numSteps, 0, 0, clipboard, optionsWith("Value", "40").get());
    ASSERT_TRUE(set->action->perform());
    // Must come after the first action is performed: the cells then hold 40 already, and there is
    // no change to record.
    const auto again =
        applyByName(*aux, "Set", cells, numSteps, 0, 0, clipboard, optionsWith("Value", "40").get());
    EXPECT_EQ(again->action->size(), 0);
}

TEST(SequencerTransforms, ItemsCarryTheRowsRangesAndShapes)
{
    SequencerTransformRig rig;
    auto* mono = rig.add(operators::types::monoStepSequencer, 1);
    auto* aux = rig.add(operators::types::auxStepSequencer, 2);
    auto* poly = rig.add(operators::types::polyStepSequencer, 3);
    auto* grid = rig.add(operators::types::gridStepSequencer, 4);

    // The item source reads the pattern being edited, so range and tonic are set on the selected
    // one.
    auto* pattern = dynamic_cast<MonoStepSequencerPattern*>(
        mono->getPatterns()->find(mono->getPatterns()->getSelectedIndex()));
    ASSERT_NE(pattern, nullptr);
    pattern->range()->setValue(0);
    pattern->tonic()->setValue(2);
    auto pitch = mono->getTransformItemSource().getItems({rowids::pitchRow}, numSteps)[0];
    // With tonic 2 the narrowest range tested runs from 50 to 74, 12 on either side of 62. Range 4
    // below opens up the full 0 to 127.
    EXPECT_EQ(pitch.minimum, 50);
    EXPECT_EQ(pitch.maximum, 74);
    EXPECT_EQ(pitch.interval, 1);
    pattern->range()->setValue(4);
    // Fetched anew, since the limits in an item are those that held when it was requested.
    pitch = mono->getTransformItemSource().getItems({rowids::pitchRow}, numSteps)[0];
    EXPECT_EQ(pitch.minimum, 0);
    EXPECT_EQ(pitch.maximum, 127);

    const auto pitches = poly->getTransformItemSource().getItems({rowids::pitches}, numSteps)[0];
    // Both are grids, but the poly one has a sub-row per pitch, 128 in all, and the grid sequencer
    // one per part. The pitchGrid flag tells them apart.
    EXPECT_EQ(pitches.grid->getNumRows(), 128);
    EXPECT_TRUE(pitches.pitchGrid);
    const auto cells = grid->getTransformItemSource().getItems({rowids::onCells}, numSteps)[0];
    EXPECT_EQ(cells.grid->getNumRows(), 8);
    EXPECT_FALSE(cells.pitchGrid);

    // Asking for a row that a kind does not have gives an empty item. The grid sequencer has
    // probability rows per part, not the common one.
    EXPECT_TRUE(aux->getTransformItemSource().getItems({rowids::pitchRow}, numSteps)[0].isEmpty());
    EXPECT_TRUE(grid->getTransformItemSource().getItems({rowids::probabilityRow}, numSteps)[0].isEmpty());
}

TEST(SequencerTransforms, TheOptionsOfEachTransformTravelWithTheOperator)
{
    SequencerTransformRig rig;
    auto* op = rig.add(operators::types::polyStepSequencer, 1);
    // Options are kept under the transform's menu name, so different transforms do not share them.
    op->transformSettings().set("Left Shift", optionsWith("Amount", "3").get());

    juce::XmlElement saved("Operator");
    op->savePersistables(saved, false);
    ASSERT_NE(saved.getChildByName("TransformSettings"), nullptr);
    // A second operator of the same kind that was never given the option, so the 3 read at the end
    // can have come from the saved XML alone.
    auto* copy = rig.add(operators::types::polyStepSequencer, 2);
    ASSERT_TRUE(copy->loadPersistables(saved, false));
    ASSERT_NE(copy->transformSettings().get("Left Shift"), nullptr);
    EXPECT_EQ(copy->transformSettings().get("Left Shift")->getChildByName("Amount")->getAllSubText(), "3");
}
