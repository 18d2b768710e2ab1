/*
 * Checks the drop-down rows for enumerated values: their texts and order, the mapping tag they
 * carry, the eye that shows or hides a pin category, and how edits and undo move between row and
 * attribute. A table drives the checks that the sequencer rows share, and separate tests cover the
 * arpeggiator, undo, the plain fixed row and missing attributes. Rows are made from a context for
 * the operator and, for pattern values, from accessors that locate the pattern by patch, operator
 * id and index.
 */
#include "ChoiceRig.h"

#include "mappings/base/TargetTags.h"
#include "operators/panel/ButtonOperators.h"
#include "patterns/PatternAccessors.h"
#include "patterns/Patterns.h"
#include "timing/scales/Scale.h"
#include "ui/sheets/choices/ScaleDropDownController.h"
#include "ui/sheets/modules/RowMakers.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/attributes/RtStringAttr.h"

#include <functional>

namespace
{
using namespace choicerig;

class EnumerationRowTest : public ChoiceFixture
{
public:
    // Only fills in where to look and looks nothing up, so an index without a pattern is accepted
    // here and fails later, when a row is made from it.
    PatternAttrAccessors patternOf(const Operator& op, int index = 0)
    {
        PatternAttrAccessors accessors;
        accessors.patch = patch.get();
        accessors.operatorId = op.getId();
        accessors.index = index;
        return accessors;
    }

    // Does the same for the accessor classes of pitch patterns, always for the first pattern.
    template <typename Accessors>
    Accessors pitchPatternOf(const Operator& op)
    {
        Accessors accessors;
        accessors.patch = patch.get();
        accessors.operatorId = op.getId();
        accessors.index = 0;
        return accessors;
    }
};

struct RowCase
{
    const char* name;
    operators::TypeId type;
    std::function<std::unique_ptr<DropDownProperty>(EnumerationRowTest&, StepSequencerOperator&)> make;
    juce::StringArray items;
    // The text a newly added operator starts with.
    const char* selected;
    const char* tagType;
    const char* tagAttribute;
    // The category the eye switches. It can differ from the row's label: "Auto/Play Q" goes with
    // "AutoPlayQ".
    const char* pin;
};

class EnumerationRowCases : public EnumerationRowTest
{
public:
    static std::vector<RowCase> cases()
    {
        // The position in the list is the value: "5 bars" is 3, "1 bar" is 7 and "Off", the last
        // of 22, is 21. The undo test below relies on these numbers.
        const juce::StringArray intervals{"8 bars", "7 bars", "6 bars", "5 bars", "4 bars", "3 bars",
                                          "2 bars", "1 bar",  "1/2",    "1/2t",   "1/4",    "1/4t",
                                          "1/8",    "1/8t",   "1/16",   "1/16t",  "1/32",   "1/32t",
                                          "1/64",   "1/64t",  "1/128",  "Off"};
        const juce::StringArray swingBases{"1/4", "1/4t", "1/8", "1/8t", "1/16", "1/16t", "1/32", "1/32t"};
        const juce::StringArray triggers{"None", "Always On", "Always Off", "Invert"};
        // Trigger rows take a row index counted from zero while the attribute names count from
        // one, so 2 leads to "aux3TriggerMod"; -1 stands for the sequencer's own "triggerMod".
        return {
            {"Swing Base", 1,
             [](auto& f, auto& op)
             { return enumrows::makeSwingBaseProperty(f.context(op), f.patternOf(op)); },
             swingBases, "1/8", "patternAttribute", "swingBase", "Swing Base"},
            {"Auto/Play Q", 1,
             [](auto& f, auto& op)
             { return enumrows::makeAutoPlayQProperty(f.context(op), f.patternOf(op)); },
             intervals, "1 bar", "patternAttribute", "autoPlayQ", "AutoPlayQ"},
            {"Direction",
             2,
             [](auto& f, auto& op)
             { return enumrows::makeDirectionProperty(f.context(op), f.patternOf(op), *op.getPatterns()); },
             {"Forward", "Reverse", "Random", "Alternate", "Pendulum", "Reverse Alternate",
              "Reverse Pendulum", "Brownian", "Stationary"},
             "Forward",
             "patternAttribute",
             "direction",
             "Direction"},
            {"Control Action",
             4,
             [](auto& f, auto& op) {
                 return enumrows::makeControlActionProperty(f.context(op), f.patternOf(op),
                                                            *op.getPatterns());
             },
             {"Restart", "Gate", "Toggle", "One-Shot", "One-Step"},
             "Restart",
             "patternAttribute",
             "controlAction",
             "Control Action"},
            {"Tonic",
             3,
             [](auto& f, auto& op)
             {
                 // The lambda is generic, so the type of f is not known when it is parsed; the
                 // template keyword is needed for the angle brackets to be read as template
                 // arguments.
                 return enumrows::makeTonicProperty(f.context(op),
                                                    f.template pitchPatternOf<PitchPatternAttrAccessors>(op));
             },
             {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"},
             "C",
             "patternAttribute",
             "tonic",
             "Tonic"},
            {"Range",
             1,
             [](auto& f, auto& op)
             {
                 // The range needs pitch patterns; the reference cast throws std::bad_cast if the
                 // operator has another kind.
                 return enumrows::makeRangeProperty(
                     f.context(op), f.template pitchPatternOf<MonoPatternAttrAccessors>(op),
                     dynamic_cast<PitchStepSequencerPatterns&>(*op.getPatterns()));
             },
             {"+/- 1 Octave", "+/- 2 Octaves", "+/- 3 Octaves", "+/- 4 Octaves", "Full MIDI Range"},
             "+/- 1 Octave",
             "patternAttribute",
             "range",
             "Range"},
            {"+Trigger of aux row 3", 2,
             [](auto& f, auto& op) { return enumrows::makeTriggerModProperty(f.context(op), op, 2); },
             triggers, "None", "attribute", "aux3TriggerMod", "+Aux 3 Trigger"},
            {"+Trigger of the mono sequencer", 1,
             [](auto& f, auto& op) { return enumrows::makeTriggerModProperty(f.context(op), op, -1); },
             triggers, "None", "attribute", "triggerMod", "+Trigger"},
        };
    }
};

TEST_F(EnumerationRowCases, EachRowListsItsNamesInOrderUnderItsTagWithTheEyeOfItsCategory)
{
    for (auto& c : cases())
    {
        SCOPED_TRACE(c.name);
        // A new operator for each case, so the selected text is the default and not left over from
        // an earlier edit.
        auto& op = addSequencer(c.type);
        auto row = c.make(*this, op);

        EXPECT_EQ(textsOf(*row), c.items);
        EXPECT_EQ(row->getFlags(), 1);
        const auto items = row->getController().getItems();
        // Ids have to equal positions, which is what lets the selected id serve as an index into
        // the expected texts below.
        for (int i = 0; i < (int)items.size(); ++i)
            EXPECT_EQ(items[(size_t)i].id, i);
        EXPECT_EQ(c.items[row->getController().getSelectedItem()], c.selected);

        const auto tag = tagOf(*row);
        ASSERT_TRUE(tag.has_value());
        EXPECT_EQ(tag->getString("OwnerId"), "module-" + juce::String(op.getId()));
        EXPECT_EQ(tag->getString("Type"), c.tagType);
        EXPECT_EQ(tag->getString("Attribute"), c.tagAttribute);
        // With the three entries checked above, this rules out extra ones, which would make the
        // tag a different mapping target.
        EXPECT_EQ(tag->size(), 3);

        auto* eye = eyeOf(*row);
        ASSERT_NE(eye, nullptr);
        // The category may start shown or hidden, so the test reads its state first and expects
        // the opposite after the click.
        const bool shown = isShown(op, c.pin);
        eye->getToggle().setToggleState(!shown, true);
        EXPECT_NE(isShown(op, c.pin), shown);
    }
}

TEST_F(EnumerationRowTest, TheArpeggiatorsSwingBaseEditsTheOperatorUnderAnAttributeTag)
{
    auto& op = add(5);
    auto row = enumrows::makeArpSwingBaseProperty(context(op));

    EXPECT_EQ(textsOf(*row),
              juce::StringArray({"1/4", "1/4t", "1/8", "1/8t", "1/16", "1/16t", "1/32", "1/32t"}));
    EXPECT_EQ(row->getDropDown().getSelectedText(), "1/8");
    EXPECT_EQ(tagOf(*row),
              controller::makeAttributeSinkTag("module-" + juce::String(op.getId()), "swingBase"));

    // Item 5 is "1/16t", counted from zero, and the attribute stores that same number.
    row->getController().setSelectedItem(5);
    EXPECT_EQ(dynamic_cast<AttrEnum*>(op.findPersistable("swingBase"))->getValue(), 5);

    const bool shown = isShown(op, "Swing Base");
    eyeOf(*row)->getToggle().setToggleState(!shown, true);
    EXPECT_NE(isShown(op, "Swing Base"), shown);
}

TEST_F(EnumerationRowTest, TheArpeggiatorsScaleIsAPlainPickerWithTheEyeOfScale)
{
    auto& op = add(5);
    auto row = enumrows::makeScaleProperty(context(op), scales);

    EXPECT_EQ(row->getName(), "Scale");
    EXPECT_FALSE(tagOf(*row).has_value());
    // Found by name, so the test does not depend on the order of the built-in scales. The
    // attribute stores the scale's name as text, not its position.
    int dorian = -1;
    for (int i = 0; i < scales.getNumBuiltInScales(); ++i)
        if (scales.getBuiltInScale(i)->getName() == "Dorian")
            dorian = i;
    row->getController().setSelectedItem(dorian);
    EXPECT_EQ(dynamic_cast<RtStringAttr*>(op.findPersistable("scale"))->getText(), "Dorian");

    const bool shown = isShown(op, "Scale");
    eyeOf(*row)->getToggle().setToggleState(!shown, true);
    EXPECT_NE(isShown(op, "Scale"), shown);
}

TEST_F(EnumerationRowTest, EveryChoiceIsAnUndoStepOfItsOwnAndTheRowFollowsUndoAtTheNextDispatch)
{
    auto& op = addSequencer(1);
    auto row = enumrows::makeAutoPlayQProperty(context(op), patternOf(op));
    // The pattern's live attribute, read directly to tell the document's value apart from what the
    // row shows.
    auto& quantize = *patternOf(op).quantize()->get();

    // Goes from the default 7 to 21 and then to 3. The two edits must not merge, so a single undo
    // returns to 21, "Off".
    row->getDropDown().setSelectedId(21, true);
    row->getDropDown().setSelectedId(3, true);
    EXPECT_EQ(quantize.getValue(), 3);
    EXPECT_EQ(editor->steps(), 2);

    ASSERT_TRUE(editor->history.undo());
    EXPECT_EQ(quantize.getValue(), 21);
    // Undo has changed the attribute, but the row still shows 3 until dispatch() delivers the
    // change.
    EXPECT_EQ(row->getDropDown().getSelectedId(), 3) << "changes arrive through the editor's subscriptions";
    dispatch();
    EXPECT_EQ(row->getDropDown().getSelectedText(), "Off");
}

TEST_F(EnumerationRowTest, AFixedRowIsAPlainDropDownWithoutEyeThatFollowsItsAttributeAtOnce)
{
    auto& op = add(SignalButtonOperator::typeId);
    const OperatorAttributeAccessorFactory accessors(*patch, op.getId());
    auto row = enumrows::makeFixedEnumDropDownProp(accessors, *editor, "Style", 3, "fontStyle",
                                                   makeFontWeightChoices());

    EXPECT_EQ(row->getFlags(), 3);
    EXPECT_FALSE(tagOf(*row).has_value());
    // The drop-down is the only component, which means there is no eye.
    EXPECT_EQ(row->getNumComponents(), 1);
    EXPECT_EQ(row->getDropDown().getSelectedText(), "Regular");

    row->getDropDown().setSelectedId(3, true);
    EXPECT_EQ(editor->steps(), 1);
    ASSERT_TRUE(editor->history.undo());
    // No dispatch() is called here: unlike the rows with a context, this one has to follow the
    // undo by itself.
    EXPECT_EQ(row->getDropDown().getSelectedText(), "Regular");
}

TEST_F(EnumerationRowTest, ARowOfAPatternOrAttributeThatIsNotThereIsNotMade)
{
    auto& op = addSequencer(1);
    // The sequencer has no pattern at index 9. The maker has to throw rather than return a row
    // with nothing behind it.
    EXPECT_THROW(enumrows::makeSwingBaseProperty(context(op), patternOf(op, 9)), std::bad_cast);
    // The converter and the tag are usable, so the unknown attribute name is the only reason to
    // throw.
    EXPECT_THROW(enumrows::makeEnumDropDownProp(context(op), "Mode", "noSuchEnum", *op.triggerModConverter(),
                                                controller::makeAttributeSinkTag("module-1", "mode")),
                 std::bad_cast);
}
} // namespace
