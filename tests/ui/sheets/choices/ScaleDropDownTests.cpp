/*
 * Drives a scale drop-down row built over the "scale" attribute of one operator in a test patch. A
 * choice goes from the drop-down through its controller into the attribute as a name, and the
 * controller turns that name back into an item id when asked for the selection. Built-in scales
 * use their index as id, and user scales continue from the number of built-in ones. Changes to the
 * scale list reach the row through a broadcast, while changes to the attribute reach it at the
 * next dispatch, so the tests send one or the other before they read the row.
 */
#include "ChoiceRig.h"

#include "timing/scales/Scale.h"
#include "ui/sheets/choices/ScaleDropDownController.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/attributes/RtStringAttr.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace
{
using namespace choicerig;

constexpr operators::TypeId dataForceToScale = 163;

// Binds one row to the operator's attribute. The tests use the attribute pointer directly to see
// what is stored, and the row to see what is shown.
class ScaleDropDownTest : public ChoiceFixture
{
public:
    ScaleDropDownTest()
    {
        op = &add(dataForceToScale);
        // The cast gives null if the operator has no such string attribute, and the tests
        // dereference the pointer without asking.
        name = dynamic_cast<RtStringAttr*>(op->findPersistable("scale"));
        const OperatorAttributeAccessorFactory accessors(*patch, op->getId());
        row = std::make_unique<DropDownProperty>(
            "Scale", 1,
            std::make_unique<ScaleDropDownController>(scales, accessors.create<RtStringAttr>("scale"),
                                                      *editor, editor->subscriptions),
            component::makeRoundedDropDown());
    }

    ~ScaleDropDownTest() override { row.reset(); }

    int builtIns() const { return scales.getNumBuiltInScales(); }

    // Gives -1 when no built-in scale has exactly this name, otherwise the index, which is also
    // the item id.
    int builtInIndex(const juce::String& scaleName) const
    {
        for (int i = 0; i < builtIns(); ++i)
            if (scales.getBuiltInScale(i)->getName() == scaleName)
                return i;
        return -1;
    }

    // The list is broadcast after the scale is added, so that listeners see it complete. The first
    // user scale gets the id builtIns(), the second builtIns() + 1.
    void addUserScale(const juce::String& scaleName)
    {
        scales.addUserScale(std::make_unique<scale::Scale>(scaleName, scale::Mask(0x91)));
        scales.broadcast();
    }

    ScaleDropDownController& controller()
    {
        return dynamic_cast<ScaleDropDownController&>(row->getController());
    }

    Operator* op = nullptr;
    RtStringAttr* name = nullptr;
    std::unique_ptr<DropDownProperty> row;
};

TEST_F(ScaleDropDownTest, UserScalesComeFirstUnderCustomThenTheBuiltInOnes)
{
    addUserScale("Mine");
    addUserScale("Yours");
    const auto items = controller().getItems();

    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, DropDown::Item::subMenuKind);
    EXPECT_EQ(items[0].text, "Custom");
    ASSERT_EQ(items[0].subItems.size(), 2u);
    // The second user scale has index 1, so its id is the built-in count plus 1.
    EXPECT_EQ(items[0].subItems[1].id, builtIns() + 1);
    EXPECT_EQ(items[0].subItems[1].text, "Yours");
    EXPECT_EQ(items[1].text, "Built-In");
    ASSERT_EQ((int)items[1].subItems.size(), builtIns());
    EXPECT_EQ(items[1].subItems[5].id, 5);
    EXPECT_EQ(items[1].subItems[5].text, scales.getBuiltInScale(5)->getName());

    // No test step has set the attribute, so "Major" is the name it starts with.
    EXPECT_EQ(row->getDropDown().getSelectedText(), "Major");
    EXPECT_EQ(controller().getSelectedItem(), builtInIndex("Major"));
    EXPECT_FALSE(controller().isInvalid());
}

TEST_F(ScaleDropDownTest, CustomIsThereWithoutUserScales)
{
    const auto items = controller().getItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "Custom");
    EXPECT_TRUE(items[0].subItems.empty());
}

TEST_F(ScaleDropDownTest, AUserScaleShadowsTheBuiltInScaleOfTheSameName)
{
    addUserScale("Other");
    addUserScale("Major");
    // "Other" takes index 0 and "Major" index 1, so the expected id tells a match by name from
    // merely taking the first user scale.
    EXPECT_EQ(controller().getSelectedItem(), builtIns() + 1);
    EXPECT_EQ(row->getDropDown().getSelectedId(), builtIns() + 1);
}

TEST_F(ScaleDropDownTest, DeletingTheUserScaleInUseShowsNonexistentAfterASeparator)
{
    addUserScale("Mine");
    row->getController().setSelectedItem(builtIns());
    ASSERT_EQ(name->getText(), "Mine");

    // The argument is an index among the user scales alone, unlike the item id builtIns() used to
    // choose the same scale above.
    scales.removeUserScale(0);
    scales.broadcast();

    EXPECT_TRUE(controller().isInvalid());
    EXPECT_EQ(row->getDropDown().getSelectedId(), ScaleDropDownController::nonexistent);
    EXPECT_EQ(row->getDropDown().getSelectedText(), "(nonexistent)");
    const auto items = controller().getItems();
    // Two submenus, the separator and the entry for the missing scale make four; the last two go
    // again once an existing scale is chosen.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[2].kind, DropDown::Item::separatorKind);
    EXPECT_EQ(items[3].id, ScaleDropDownController::nonexistent);
    EXPECT_EQ(items[3].text, "(nonexistent)");
    EXPECT_EQ(name->getText(), "Mine") << "the name stays until the user picks a scale";
    EXPECT_EQ(row->getDropDown().getBorderColour(), getStyleColour(13)) << "the warning colour";

    row->getDropDown().setSelectedId(builtInIndex("Dorian"), true);
    dispatch();
    EXPECT_FALSE(controller().isInvalid());
    EXPECT_EQ(row->getDropDown().getBorderColour(), getStyleColour(5));
    EXPECT_EQ(controller().getItems().size(), 2u);
}

// Choosing the current scale, the placeholder or an id past the end of the list leaves the history
// empty. Two real changes in a row are not merged, so one undo leads from "Dorian" to "Minor" and
// not back to "Major".
TEST_F(ScaleDropDownTest, OnlyAChangedChoiceIsAnUndoStepAndEachOneIsItsOwn)
{
    row->getDropDown().setSelectedId(builtInIndex("Major"), true);
    row->getDropDown().setSelectedId(ScaleDropDownController::nonexistent, true);
    row->getDropDown().setSelectedId(builtIns() + 3, true);
    EXPECT_EQ(editor->steps(), 0);

    row->getDropDown().setSelectedId(builtInIndex("Minor"), true);
    row->getDropDown().setSelectedId(builtInIndex("Dorian"), true);
    EXPECT_EQ(editor->steps(), 2);

    ASSERT_TRUE(editor->history.undo());
    EXPECT_EQ(name->getText(), "Minor");
    // The undo has already changed the attribute, but the row shows it only after this dispatch.
    dispatch();
    EXPECT_EQ(row->getDropDown().getSelectedText(), "Minor");
}

TEST_F(ScaleDropDownTest, AScaleNameLongerThanTheAttributeHoldsStaysSelectable)
{
    struct Case
    {
        const char* what;
        juce::String scaleName;
        // Length in UTF-8 bytes of the name the attribute is expected to hold after the choice.
        int storedBytes;
    };
    // 29 ASCII bytes, then two-byte characters: the 31-byte limit falls inside the second.
    const auto accented =
        juce::String("Phrygian dominant with extras") + juce::String::fromUTF8("\xc3\xa9\xc3\xa9\xc3\xa9");
    // The ASCII name has 39 bytes and is stored as "Mixolydian flat six with a rais". The accented
    // one has 29 + 6 bytes and keeps its ASCII part and one whole two-byte character.
    const Case cases[] = {
        {"ASCII", "Mixolydian flat six with a raised ninth", 31},
        {"cut between whole characters", accented, 29 + 2},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        scales.addUserScale(std::make_unique<scale::Scale>("Decoy", scale::Mask(0x91)));
        addUserScale(c.scaleName);
        // The scale just added is the last one. The first pass has two user scales and gives
        // builtIns() + 1; the second has four, because the earlier ones stay, and gives builtIns()
        // + 3.
        const int id = builtIns() + scales.getNumUserScales() - 1;
        const int before = editor->steps();

        row->getController().setSelectedItem(id);
        EXPECT_EQ((int)name->getText().getNumBytesAsUTF8(), c.storedBytes);
        EXPECT_TRUE(c.scaleName.startsWith(name->getText()));
        // The attribute holds only the start of the name, yet the selection must still lead to the
        // scale with the full name.
        EXPECT_EQ(controller().getSelectedItem(), id);
        EXPECT_FALSE(controller().isInvalid());
        EXPECT_EQ(editor->steps(), before + 1);

        row->getController().setSelectedItem(id);
        EXPECT_EQ(editor->steps(), before + 1) << "choosing the stored scale again records nothing";
    }
}

TEST_F(ScaleDropDownTest, ARowFollowsTheAttributeAtTheNextDispatch)
{
    // Writes the attribute without going through the controller, so the row keeps its old text
    // until the dispatch.
    name->setText("Nowhere");
    EXPECT_EQ(row->getDropDown().getSelectedText(), "Major");
    dispatch();
    EXPECT_EQ(row->getDropDown().getSelectedText(), "(nonexistent)");
}
} // namespace
