/*
 * Opens the "Make Mapping" dialog for a fixed target, fills in its pane through the child widgets
 * and confirms with the return key. The tests then check the mappings and the undo record, where a
 * new module or curve and its mapping must count as one step. The last source type and field
 * values live in a memory shared by all dialogs, which is cleared before each test and explains
 * why one opening can affect the next. Closing is asynchronous, so the message loop has to run
 * before a dialog counts as gone.
 */
#include "PanelRig.h"

#include "arrangement/AutomationCurveSourceProvider.h"
#include "arrangement/AutomationCurves.h"
#include "arrangement/Curve.h"
#include "arrangement/Lane.h"
#include "arrangement/Lanes.h"
#include "core/document/UiState.h"
#include "foundation/notification/AsyncButler.h"
#include "mappings/base/InternalMappingSources.h"
#include "mappings/sources/SourceTags.h"
#include "patch/settings/RackSettings.h"
#include "support/WindowFixture.h"
#include "ui/mappings/ManualMapper.h"
#include "ui/mappings/NewMappingDialog.h"
#include "widgets/buttons/RadioButton.h"
#include "widgets/controls/DropDown.h"
#include "widgets/controls/KeyMapDisplay.h"
#include "widgets/controls/Spinner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

using guiworld::sinkTag;

// Collects all descendants of one type, depth first and in child order, with a parent ahead of its
// own children; the root itself is not included. The tests pick widgets by index from this order,
// so reordering a pane's children changes which widget they get.
template <typename T>
std::vector<T*> allOf(juce::Component& root)
{
    std::vector<T*> found;
    // A std::function, since the lambda has to call itself by name.
    std::function<void(juce::Component&)> walk = [&](juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* t = dynamic_cast<T*>(child))
                found.push_back(t);
            walk(*child);
        }
    };
    walk(root);
    return found;
}

// Fixture with a visible main window and all six source types. The rig supplies the first four, so
// the type numbers passed to open() are 0 MIDI CC, 1 MIDI Note, 2 Key, 3 Performance Parameter, 4
// Internal Source and 5 Automation.
class NewMappingDialogTest : public ::testing::Test, public guiworld::PanelRig
{
protected:
    void SetUp() override
    {
        if (!testsupport::haveDisplay())
            GTEST_SKIP() << "no X display";
        testsupport::ignoreXErrors();
        main.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        main.setVisible(true);
        // This memory outlives the dialogs and the fixture, so without a reset the choices of one
        // test would show up in the next.
        controller::ManualMapperMemory::get() = {};
        // The order of these two calls fixes the numbers 4 and 5 that the tests use.
        mappers.add(std::make_unique<controller::InternalSourceManualMapper>(internalSources, *patch, rack,
                                                                             *selection));
        mappers.add(std::make_unique<controller::AutomationCurveManualMapper>(curves, lanes));
        // Lets the world find the providers of curves. It must be taken out again in TearDown, as
        // this object is destroyed before the rig.
        world.sources.add(curveSources);
    }

    void TearDown() override
    {
        // A dismissed modal component is deleted by a later message: the fixture waits for that,
        // or JUCE drops the message when it shuts down and the component is never deleted.
        std::vector<juce::Component::SafePointer<juce::Component>> closing;
        // Modal components can be stacked, so they are closed one at a time from the front until
        // none is left.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            // Noted before closing, while the pointer is still valid; the safe pointer later tells
            // when the component has been deleted.
            closing.emplace_back(modal);
            if (auto* box = dynamic_cast<HoverBox*>(modal))
                closeModalComponent(box);
            else
                modal->exitModalState(0);
            // Uses the raw pointer for comparison alone and never follows it, as the component may
            // be deleted during the wait.
            world.loop.runUntil([modal] { return juce::Component::getCurrentlyModalComponent() != modal; },
                                500);
        }
        world.loop.runUntil(
            [&closing]
            { return std::all_of(closing.begin(), closing.end(), [](auto& c) { return c == nullptr; }); },
            500);

        // The mappings outlive this fixture's members (they belong to the rig), and a curve's
        // source follows its curve: they go before the curves do.
        world.mappings->clear();
        world.sources.remove(curveSources);
    }

    /** Opens the dialog for the target in the middle of the main component. */
    juce::Component& open(int sourceType = -1)
    {
        // With the default of -1 the remembered type stays, which is how the tests check what the
        // dialog recalls. A number from 0 to 5 overrides it.
        if (sourceType >= 0)
            controller::ManualMapperMemory::get().sourceType = sourceType;
        box = showNewMappingDialog(target, {400, 300}, *this);
        EXPECT_NE(box, nullptr);
        // The content belongs to the box, so this reference must not be used once the dialog has
        // closed.
        return *box->getContent();
    }

    bool isOpen()
    {
        // Waits up to 300 ms for the box to be deleted and reports it open when that doesn't
        // happen. A dialog that has been confirmed therefore gets time to go, while one that stays
        // open costs the full wait.
        return world.loop.runUntil([this] { return box == nullptr; }, 300) == false;
    }

    juce::Component& pane() { return *open().getChildren().getLast(); }

    bool pressReturn(juce::Component& dialog)
    {
        // Calls the dialog's key handler directly, so keyboard focus plays no part. A true result
        // means the key was handled, not that a mapping was made.
        return dialog.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    }

    const controller::Tag target = sinkTag("module-3", "cutoff");
    controller::InternalMappingSources internalSources;
    RackSettings rack;
    zu::AsyncButler butler{nullptr};
    // The order of these members matters: the curves take the butler and the source provider takes
    // the curves, so each must be declared after what it refers to and is destroyed before it.
    arrange::AutomationCurves curves{butler};
    arrange::Lanes lanes;
    controller::AutomationCurveSourceProvider curveSources{curves};
    juce::Component::SafePointer<HoverBox> box;
};

TEST_F(NewMappingDialogTest, WithoutATargetOnlyTheWarningShows)
{
    showNewMappingDialogForTarget(*this);

    auto* alert = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ(
        juce::String(noMappingTargetMessage),
        "Cannot make a mapping as no target has been selected. Please select a potential mapping target "
        "(hilighted in purple.)");
    // The warning comes before any change of state, so mapping mode stays off.
    EXPECT_FALSE(world.mapper->isMappingMode());
}

TEST_F(NewMappingDialogTest, OpensAt256By228WithTheSourceTypesAndSwitchesMappingModeOn)
{
    world.mapper->setTarget(target);
    showNewMappingDialogForTarget(*this);
    ASSERT_NE(dynamic_cast<HoverBox*>(juce::Component::getCurrentlyModalComponent()), nullptr);
    auto& dialog = *dynamic_cast<HoverBox*>(juce::Component::getCurrentlyModalComponent())->getContent();

    EXPECT_EQ(dialog.getWidth(), 256);
    EXPECT_EQ(dialog.getHeight(), 228);
    EXPECT_TRUE(world.mapper->isMappingMode());
    EXPECT_EQ(uiState.getUtilityItem(), ui::mappingsUtility);

    juce::StringArray labels;
    for (auto* label : allOf<juce::Label>(dialog))
        labels.add(label->getText());
    EXPECT_TRUE(labels.contains("Make Mapping"));
    EXPECT_TRUE(labels.contains("Source Type:"));

    std::vector<juce::String> types;
    // The source type selector is the last drop-down in the walk, behind those of the current
    // pane, which is why the tests reach it with back().
    for (auto& item : allOf<DropDown>(dialog).back()->getItems())
        types.push_back(item.text);
    EXPECT_EQ(types, (std::vector<juce::String>{"MIDI CC", "MIDI Note", "Key", "Performance Parameter",
                                                "Internal Source", "Automation"}));
}

TEST_F(NewMappingDialogTest, TheSourceTypeAndTheFieldsChosenLastComeBack)
{
    // The defaults of a fresh memory. The note of 60 turns up again at the end, as this test never
    // changes it.
    EXPECT_EQ(controller::ManualMapperMemory{}.channel, 1);
    EXPECT_EQ(controller::ManualMapperMemory{}.controller, 0);
    EXPECT_EQ(controller::ManualMapperMemory{}.note, 60);
    EXPECT_EQ(controller::ManualMapperMemory{}.parameter, 0);

    auto& first = open(0);
    auto spinners = allOf<Spinner>(first);
    ASSERT_EQ(spinners.size(), 2u);
    // In this pane the first spinner is the controller and the second the channel.
    spinners[0]->setValue(7, false);
    spinners[1]->setValue(5, false);
    EXPECT_TRUE(pressReturn(first));
    EXPECT_FALSE(isOpen());

    auto& second = open();
    EXPECT_EQ(allOf<Spinner>(second)[0]->getValue(), 7.0);
    // Item ids match the type numbers, so 1 is MIDI Note. This dialog is then closed without
    // confirming, and the type is remembered all the same.
    allOf<DropDown>(second).back()->setSelectedId(1, true);
    EXPECT_EQ(world.mappings->getNumMappings(), 1) << "changing the type makes nothing";
    closeModalComponent(box);
    world.loop.runUntil([this] { return box == nullptr; });

    auto& third = open();
    EXPECT_EQ(allOf<DropDown>(third).back()->getSelectedId(), 1);
    auto noteSpinners = allOf<Spinner>(third);
    ASSERT_EQ(noteSpinners.size(), 2u);
    EXPECT_EQ(noteSpinners[0]->getValue(), 60.0);
    // The channel is shared between the two panes, so the 5 entered for the controller appears
    // here, beside the untouched default note.
    EXPECT_EQ(noteSpinners[1]->getValue(), 5.0) << "the channel of the CC pane";
}

TEST_F(NewMappingDialogTest, AControllerConfirmedTwiceIsMappedOnceAndBothCloseTheDialog)
{
    // The second round finds the mapping already there. It still closes the dialog but adds
    // neither a mapping nor an undo step, so one undo empties the list.
    for (int round = 0; round < 2; ++round)
    {
        auto& dialog = open(0);
        auto spinners = allOf<Spinner>(dialog);
        spinners[0]->setValue(74, false);
        spinners[1]->setValue(3, false);
        EXPECT_TRUE(pressReturn(dialog));
        EXPECT_FALSE(isOpen()) << round;
    }

    EXPECT_EQ(world.mappings->getNumMappings(), 1);
    // The tag takes the channel first and the controller second, the reverse of the spinner order.
    EXPECT_EQ(world.mappings->indexOf(controller::makeMidiCcSourceTag(3, 74), target), 0);
    EXPECT_EQ(world.actions.done.size(), 1u);
    world.actions.undo();
    EXPECT_EQ(world.mappings->getNumMappings(), 0);
}

TEST_F(NewMappingDialogTest, TheKeyPaneStaysOpenWithoutAKeyAndForAKeyMappedAlready)
{
    auto& dialog = open(2);
    // The return key is handled even though nothing can be mapped yet; the dialog just stays open.
    EXPECT_TRUE(pressReturn(dialog));
    EXPECT_TRUE(isOpen()) << "no key yet";

    auto key = juce::KeyPress('k', juce::ModifierKeys::ctrlModifier, 0);
    allOf<components::KeyMapDisplay>(dialog).front()->setKeyPress(key, false);
    EXPECT_TRUE(pressReturn(dialog));
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(world.mappings->getNumMappings(), 1);

    auto& again = open(2);
    allOf<components::KeyMapDisplay>(again).front()->setKeyPress(key, false);
    // Unlike a repeated controller, a repeated key keeps the dialog open, and the count stays at
    // one.
    EXPECT_TRUE(pressReturn(again));
    EXPECT_TRUE(isOpen()) << "already mapped";
    EXPECT_EQ(world.mappings->getNumMappings(), 1);
}

TEST_F(NewMappingDialogTest, WithoutInternalSourcesOnlyCreatingAModuleIsOffered)
{
    auto& dialog = open(4);
    auto radios = allOf<mivo::RadioButton>(dialog);
    // The first button creates a new module, the second uses an existing source and is disabled
    // while there is none.
    ASSERT_EQ(radios.size(), 2u);
    EXPECT_TRUE(radios[0]->isSelected());
    EXPECT_FALSE(radios[1]->isEnabled());
    auto dropDowns = allOf<DropDown>(dialog);
    // In order: the kind of a new module, the existing sources, and the source type selector of
    // the dialog itself.
    ASSERT_EQ(dropDowns.size(), 3u);
    EXPECT_TRUE(dropDowns[0]->isEnabled()) << "the kind of the new module";
    EXPECT_FALSE(dropDowns[1]->isEnabled());
}

TEST_F(NewMappingDialogTest, TheDialogStaysInsideTheMainComponent)
{
    struct Case
    {
        juce::Point<int> where;
        juce::Rectangle<int> main;
        juce::Rectangle<int> expected;
    };
    // The dialog is centred on the point and then moved inside the main area. For (400, 300) that
    // gives x = 400 - 128 = 272 and y = 300 - 114 = 186. At x = 799 the right edge would pass 800,
    // so x becomes 800 - 256 = 544. Near the top left it stops at the area's own origin, (10, 20).
    // An area smaller than the dialog, 200 by 100, shrinks it to fit.
    for (auto c : {Case{{400, 300}, {0, 0, 800, 600}, {272, 186, 256, 228}},
                   Case{{799, 300}, {0, 0, 800, 600}, {544, 186, 256, 228}},
                   Case{{5, 5}, {10, 20, 800, 600}, {10, 20, 256, 228}},
                   Case{{100, 100}, {0, 0, 200, 100}, {0, 0, 200, 100}}})
        EXPECT_EQ(placeNewMappingDialog(c.where, c.main, 256, 228), c.expected) << c.where.toString();
}

} // namespace

namespace
{

TEST_F(NewMappingDialogTest, ANewTriggerSourceAndItsMappingAreOneUndoStepAndTheModuleIsSelected)
{
    // The patch registers a new source module's provider; the rig's bare operators do not, so the
    // provider of the id the pane will take stands in for it (asking reserves an id: the pane
    // takes the next one).
    const auto id = patch->nextFreeId() + 1;
    guiworld::AnySourceProvider newModule("module-" + juce::String(id), controller::SourceKind::trigger);
    // Has to be registered before the dialog is confirmed, so that the mapping finds a provider
    // for its source.
    world.sources.add(newModule);

    auto& dialog = open(4);
    // Picks the trigger kind, which must agree with the kind given to the provider above.
    allOf<DropDown>(dialog)[0]->setSelectedId(2, false);
    EXPECT_TRUE(pressReturn(dialog));
    EXPECT_FALSE(isOpen());

    ASSERT_NE(patch->findOperator(id), nullptr);
    EXPECT_EQ(patch->findOperator(id)->getType(), 228) << "trigger source";
    EXPECT_EQ(world.mappings->indexOf(controller::makeModuleSourceTag(id), target), 0);
    EXPECT_EQ(selection->getSelectionSubject(), std::vector<int>{id});
    // Creating the module and mapping it are recorded together, so the single undo below removes
    // both.
    EXPECT_EQ(world.actions.done.size(), 1u);

    world.actions.undo();
    EXPECT_EQ(patch->findOperator(id), nullptr);
    EXPECT_EQ(world.mappings->getNumMappings(), 0);
    // The provider is local to this test and has to leave the registry before it goes out of
    // scope.
    world.sources.remove(newModule);
}

} // namespace

namespace
{

TEST_F(NewMappingDialogTest, ANewAutomationCurveItsLaneItsMappingAndItsNameAreOneUndoStep)
{
    auto& dialog = open(5);
    auto radios = allOf<mivo::RadioButton>(dialog);
    ASSERT_EQ(radios.size(), 2u);
    EXPECT_FALSE(radios[1]->isEnabled()) << "no curve to use yet";

    EXPECT_TRUE(pressReturn(dialog));
    EXPECT_FALSE(isOpen());

    // The first curve made in an empty collection gets the id 1, and its lane and source tag carry
    // the same number.
    ASSERT_NE(curves.find(1), nullptr);
    EXPECT_EQ(curves.find(1)->getName(), "cutoff") << "named after the target";
    EXPECT_NE(lanes.findLane(arrange::Lane::automationLane, 1), nullptr);
    EXPECT_EQ(world.mappings->indexOf(controller::makeAutomationCurveSourceTag(1), target), 0);
    EXPECT_EQ(world.actions.done.size(), 1u);

    // One undo takes back the curve, its lane and its mapping; a leftover lane would refer to a
    // curve that is gone.
    world.actions.undo();
    EXPECT_EQ(curves.find(1), nullptr);
    EXPECT_EQ(lanes.findLane(arrange::Lane::automationLane, 1), nullptr);
    EXPECT_EQ(world.mappings->getNumMappings(), 0);
}

TEST_F(NewMappingDialogTest, AnExistingCurveIsMappedAndChosenAgainNextTime)
{
    // An id of 4 instead of 1 makes sure that the mapping below belongs to this curve and not to a
    // newly created one.
    curves.createCurve(4, "swell");
    auto& dialog = open(5);
    auto radios = allOf<mivo::RadioButton>(dialog);
    // Switching to the existing curve enables its drop-down, and the mapping made next shows that
    // the sole curve is already chosen there.
    radios[1]->selectInGroup(true);
    EXPECT_TRUE(allOf<DropDown>(dialog)[0]->isEnabled());
    EXPECT_TRUE(pressReturn(dialog));
    EXPECT_EQ(world.mappings->indexOf(controller::makeAutomationCurveSourceTag(4), target), 0);

    auto& again = open(5);
    // The choice between new and existing is remembered along with the other fields, so the second
    // dialog starts on the existing curve.
    EXPECT_TRUE(allOf<mivo::RadioButton>(again)[1]->isSelected());
}

} // namespace

namespace
{

TEST_F(NewMappingDialogTest, TheEditorsSourceTypesInTheirOrderAndANullTypeIsRefused)
{
    // The editor's own list has a different order from this fixture's: Automation is number 3 here
    // and 5 there, so the type numbers of the other tests don't apply to it.
    auto editorMappers =
        controller::makeEditorManualMappers(curves, lanes, internalSources, *patch, rack, *selection);

    std::vector<juce::String> names;
    for (int i = 0; i < editorMappers->size(); ++i)
        names.push_back(editorMappers->get(i)->getName());
    EXPECT_EQ(names, (std::vector<juce::String>{"MIDI CC", "MIDI Note", "Key", "Automation",
                                                "Internal Source", "Performance Parameter"}));
    // Six types have the indices 0 to 5, so 6 is one past the end and gives null instead of
    // failing. Adding a null type, in contrast, throws.
    EXPECT_EQ(editorMappers->get(6), nullptr);
    EXPECT_THROW(editorMappers->add(nullptr), std::exception);
}

} // namespace
