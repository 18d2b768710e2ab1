/*
 * Drives the mappings panel without a mouse or, except for the dialog test, a display: the tests
 * call its list, key, menu and toolbar handlers directly and then check the mappings, the undo
 * record and the mapper. The fixture adds four mappings to an already built page, so each test
 * starts from seven rows in three groups. Selection is the state that ties the parts together: it
 * sets the mapper's target, the sheet the sidebar can show and the rows stored in the UI state,
 * and a target set on the mapper selects rows in return.
 */
#include "PanelRig.h"

#include "support/WindowFixture.h"
#include "ui/mappings/MappingToolbar.h"
#include "ui/mappings/MappingsComponent.h"
#include "ui/mappings/MappingsContent.h"
#include "ui/mappings/MappingsPresenter.h"
#include "ui/mappings/MappingsPropertiesSource.h"
#include "widgets/popup/HoverBox.h"

#include <gtest/gtest.h>

namespace
{

using guiworld::ccTag;
using guiworld::noteTag;
using guiworld::sinkTag;

// Builds a left click at the given x and a fixed y of 5. Only x matters to the row tests, which
// use it to tell the triangle, the check box and the rest of a row apart. The component is both
// the event's target and its origin.
juce::MouseEvent clickEvent(juce::Component& component, int x,
                            juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const juce::Point<float> position(static_cast<float>(x), 5.0f);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), position, mods,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false);
}

// Fixture with the page and four mappings. Sorted, the rows are the arp header, rate, the Synth 2
// header, cutoff2, resonance, the Transport header and play, which gives the count of seven that
// the tests start from.
class MappingsPanelTest : public ::testing::Test, public guiworld::PanelRig
{
protected:
    MappingsPanelTest()
    {
        // The page exists by now, because member initialisers run before this body, so it has to
        // pick up these mappings as they are added.
        cutoff2 = world.add(ccTag(1, 2), sinkTag("module-3", "cutoff"));
        // Goes to the same cutoff target as the mapping above, which gives one target with two
        // rows.
        resonance = world.add(ccTag(1, 10), sinkTag("module-3", "cutoff"));
        // The only mapping that starts disabled; the toggle and mixed selection tests depend on
        // it.
        rate = world.add(noteTag(1, 60), sinkTag("module-10", "rate"), false);
        play = world.add(ccTag(2, 7), sinkTag("transport", "play"));
    }

    ~MappingsPanelTest() override { page.reset(); }

    MappingsContent& content() { return page->getContent(); }
    ryn::ListBox& list() { return content().getList(); }

    /** Each row as its group's name (headers) or its row text (mappings). */
    std::vector<juce::String> rows()
    {
        // Reads the model, not the painted list, so it sees the order and the collapsed state
        // without any repaint.
        std::vector<juce::String> shown;
        auto& model = content().getModel();
        for (int r = 0; r < model.getNumRows(); ++r)
        {
            auto row = model.getRow(r);
            shown.push_back(row->isHeader() ? "[" + row->group->name + "]" : row->entry->text);
        }
        return shown;
    }

    // Gives -1 for a mapping whose group is collapsed, as it then has no row.
    int rowOf(controller::Mapping* m) { return content().getModel().findRow(m); }

    // Replaces the selection with the rows of these mappings and notifies, so that the target, the
    // sheet and the stored selection follow. The mappings must be visible: a row of -1 would make
    // a range that starts before the list.
    void select(std::initializer_list<controller::Mapping*> mappings)
    {
        juce::SparseSet<int> set;
        // A range excludes its end, so row 3 alone is the range from 3 to 4.
        for (auto* m : mappings)
            set.addRange({rowOf(m), rowOf(m) + 1});
        list().setSelectedRows(set, juce::sendNotification);
    }

    // Plain pointers to mappings kept by the rig; a test that removes one must not use its pointer
    // afterwards.
    controller::Mapping *cutoff2, *resonance, *rate, *play;
    std::unique_ptr<MappingsComponent> page = std::make_unique<MappingsComponent>(*this, sidebar, sources);
};

TEST_F(MappingsPanelTest, GroupsByProviderNameAndSortsNaturallyIgnoringCase)
{
    // Brings in a group called Synth 10, which plain text order would put before Synth 2. Likewise
    // CC 10 would come before CC 2, and the lower-case arp would come after the capitals. The
    // texts go through CharPointer_UTF8 because the two escaped bytes form a single character.
    world.add(ccTag(1, 3), sinkTag("module-4", "depth"));

    EXPECT_EQ(rows(), (std::vector<juce::String>{
                          "[arp]",
                          juce::String(juce::CharPointer_UTF8("Note 60 on channel 1 \xc2\xbb rate")),
                          "[Synth 2]",
                          juce::String(juce::CharPointer_UTF8("CC 2 on channel 1 \xc2\xbb cutoff")),
                          juce::String(juce::CharPointer_UTF8("CC 10 on channel 1 \xc2\xbb cutoff")),
                          "[Synth 10]",
                          juce::String(juce::CharPointer_UTF8("CC 3 on channel 1 \xc2\xbb depth")),
                          "[Transport]",
                          juce::String(juce::CharPointer_UTF8("CC 7 on channel 2 \xc2\xbb play")),
                      }));
    EXPECT_EQ(list().getRowHeight(), 23);
    EXPECT_EQ(page->getFrame().getTitle()->getLabel().getTitle(), "Remote");
    EXPECT_EQ(page->getFrame().getTitle()->getLabel().getSubtitle(), "Mappings");
    EXPECT_EQ(page->getFrame().getTitle()->getLabel().getColour(), juce::Colour(0xffa788ff));
}

TEST_F(MappingsPanelTest, TheLastMappingOfAGroupTakesItsHeaderWithIt)
{
    // The group holds just this mapping, so two of the seven rows go, its own and its header.
    world.mappings->removeMapping(world.mappings->indexOfMapping(rate));

    EXPECT_EQ(content().getModel().getGroups().size(), 2u);
    EXPECT_EQ(content().getNumRows(), 5);
}

TEST_F(MappingsPanelTest, OnlyTheDisclosureTriangleCollapsesAndExpandsAGroup)
{
    // The header sits directly above the first mapping of its group, and cutoff2 sorts before
    // resonance.
    const auto header = rowOf(cutoff2) - 1;

    // The edge of the triangle lies between these two clicks: x = 20 leaves the group alone, x =
    // 19 collapses it and hides its two mappings, 7 - 2 = 5. The return key on the header then
    // opens it again.
    content().listBoxItemClicked(header, clickEvent(list(), 20));
    EXPECT_EQ(content().getNumRows(), 7);

    content().listBoxItemClicked(header, clickEvent(list(), 19));
    EXPECT_EQ(content().getNumRows(), 5);
    EXPECT_EQ(rowOf(cutoff2), -1);

    content().returnKeyPressed(header);
    EXPECT_EQ(content().getNumRows(), 7);
}

TEST_F(MappingsPanelTest, TheCheckBoxTogglesItsOwnRowAsOneUndoableStep)
{
    // Both 20 and 30 hit the check box, while 50 misses it. No row is selected here, so the click
    // acts on the row it lands in.
    content().listBoxItemClicked(rowOf(rate), clickEvent(list(), 20));
    EXPECT_TRUE(rate->isEnabled());
    EXPECT_EQ(world.actions.done.size(), 1u);

    content().listBoxItemClicked(rowOf(rate), clickEvent(list(), 30));
    EXPECT_FALSE(rate->isEnabled());

    content().listBoxItemClicked(rowOf(rate), clickEvent(list(), 50));
    EXPECT_FALSE(rate->isEnabled()) << "beside the check box";
    // Takes back just the second click, which had disabled the mapping, so it ends up enabled and
    // not in its initial state.
    world.actions.undo();
    EXPECT_TRUE(rate->isEnabled());
}

TEST_F(MappingsPanelTest, ReturnOnAMixedSelectionEnablesAllThenDisablesAll)
{
    // A mixed selection, as rate starts disabled and play enabled. One disabled mapping is enough
    // for the first press to enable both; with nothing left disabled, the second press disables
    // both. Each press is one undo step, whatever the number of mappings.
    select({rate, play});

    content().returnKeyPressed(rowOf(play));
    EXPECT_TRUE(rate->isEnabled());
    EXPECT_TRUE(play->isEnabled());

    content().returnKeyPressed(rowOf(play));
    EXPECT_FALSE(rate->isEnabled());
    EXPECT_FALSE(play->isEnabled());
    EXPECT_EQ(world.actions.done.size(), 2u);
}

TEST_F(MappingsPanelTest, TheDisableButtonSkipsSelectedHeaders)
{
    // Selects the header of the cutoff group together with the row of play. Deleting treats a
    // selected header as its whole group, but enabling and disabling do not, so the two cutoff
    // mappings keep their state.
    juce::SparseSet<int> set;
    set.addRange({rowOf(cutoff2) - 1, rowOf(cutoff2)});
    set.addRange({rowOf(play), rowOf(play) + 1});
    list().setSelectedRows(set, juce::sendNotification);

    content().getToolbar().pushButtonClicked(&content().getToolbar().getDisableButton());

    EXPECT_FALSE(play->isEnabled());
    EXPECT_TRUE(cutoff2->isEnabled());
    EXPECT_TRUE(resonance->isEnabled());
}

TEST_F(MappingsPanelTest, DeletingASelectedHeaderRemovesItsWholeGroupInOneStep)
{
    // Only the header is selected, yet both mappings under it go, 4 - 2 = 2, and a single undo
    // brings both back.
    list().selectRow(rowOf(cutoff2) - 1);
    content().deleteKeyPressed(list().getLastRowSelected());

    EXPECT_EQ(world.mappings->getNumMappings(), 2);
    EXPECT_EQ(world.actions.done.size(), 1u);
    EXPECT_EQ(list().getNumSelectedRows(), 0);

    world.actions.undo();
    EXPECT_EQ(world.mappings->getNumMappings(), 4);
}

TEST_F(MappingsPanelTest, NothingSelectedDeletesNothingAndRecordsNothing)
{
    // An empty selection must not leave an empty step in the undo record, or the user's next undo
    // would appear to do nothing.
    content().deleteSelected();
    content().setSelectedEnablement(MappingsContent::enable);
    EXPECT_TRUE(world.actions.done.empty());
}

TEST_F(MappingsPanelTest, ARestoredMappingClearsTheSelection)
{
    select({play});
    content().deleteSelected();
    select({cutoff2});

    // Brings play back while cutoff2 is selected. Restoring a mapping shifts rows, and the
    // selection is dropped instead of being carried over to the new row numbers.
    world.actions.undo();

    EXPECT_EQ(world.mappings->getNumMappings(), 4);
    EXPECT_EQ(list().getNumSelectedRows(), 0);
}

TEST_F(MappingsPanelTest, OneSelectedMappingBecomesTheTargetAndTheSidebarsSheetSeveralShowNone)
{
    select({rate});
    EXPECT_EQ(world.mapper->getTarget(), rate->getSinkTag());
    EXPECT_EQ(page->getSource().getMapping(), rate);
    ASSERT_NE(page->getSource().getProvider(), nullptr);
    EXPECT_EQ(page->getSource().getProvider()->getPropertiesTitle(), "Mapping");
    // The selection is stored as row numbers, which is what a panel built later restores from.
    EXPECT_EQ(uiState.getMappingsSelection(), std::vector<int>{rowOf(rate)});

    // The sheet describes one mapping, so with two selected there is neither a mapping nor a
    // provider.
    select({rate, play});
    EXPECT_EQ(page->getSource().getMapping(), nullptr);
    EXPECT_EQ(page->getSource().getProvider(), nullptr);
}

TEST_F(MappingsPanelTest, ATargetPickedElsewhereSelectsItsMappingsAndOneWithoutMappingsChangesNothing)
{
    world.mapper->setTarget(sinkTag("module-3", "cutoff"));
    EXPECT_EQ(list().getNumSelectedRows(), 2);
    EXPECT_TRUE(list().isRowSelected(rowOf(cutoff2)));
    EXPECT_TRUE(list().isRowSelected(rowOf(resonance)));

    // No row matches this target, and the two cutoff rows stay selected instead of being cleared.
    world.mapper->setTarget(sinkTag("module-3", "unmapped"));
    EXPECT_EQ(list().getNumSelectedRows(), 2);
}

TEST_F(MappingsPanelTest, APanelBuiltAgainRestoresTheSelection)
{
    select({play});
    // The old page goes before the new one is made. Assigning directly would construct the second
    // page while the first was still alive and registered under the same source name.
    page.reset();
    page = std::make_unique<MappingsComponent>(*this, sidebar, sources);

    EXPECT_TRUE(list().isRowSelected(rowOf(play)));
    EXPECT_EQ(page->getSource().getMapping(), play);
}

TEST_F(MappingsPanelTest, PressesOnTheListShowTheSheetPressesOnTheToolbarDoNot)
{
    auto& toolbar = content().getToolbar();
    // The page receives both presses itself and tells them apart by the component in the event.
    page->mouseDown(clickEvent(toolbar.getAddButton(), 5));
    EXPECT_EQ(sidebar.getSource(), nullptr);

    page->mouseDown(clickEvent(list(), 5));
    EXPECT_EQ(sidebar.getSource(), &page->getSource());
    EXPECT_EQ(sources.findByName("mappings"), &page->getSource());
}

TEST_F(MappingsPanelTest, TheAutoMapButtonFollowsAndDrivesTheMapper)
{
    auto& button = content().getToolbar().getAutoMapButton();
    world.mapper->setMappingMode(true);
    world.mapper->setAutoMapping(true);
    EXPECT_TRUE(button.getToggleState());

    // The other direction: the button changes the mapper, where above the mapper changed the
    // button.
    button.setToggleState(false, true);
    EXPECT_FALSE(world.mapper->isAutoMapping());
}

TEST_F(MappingsPanelTest, TheContextMenusOfMappingAndHeaderRows)
{
    // Collects the id and text of each menu item and leaves separators out, so the expectations
    // don't depend on how the menu is divided.
    auto texts = [](const juce::PopupMenu& menu)
    {
        std::vector<std::pair<int, juce::String>> items;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (!it.getItem().isSeparator)
                items.emplace_back(it.getItem().itemID, it.getItem().text);
        return items;
    };
    using Items = std::vector<std::pair<int, juce::String>>;

    EXPECT_EQ(texts(content().makeMenu(false)), (Items{{1, "Enable"}, {2, "Disable"}, {3, "Delete"}}));
    // A header row offers just deletion, in line with enabling and disabling passing over headers.
    // Delete keeps its id of 3, so one handler serves both menus.
    EXPECT_EQ(texts(content().makeMenu(true)), (Items{{3, "Delete"}}));

    select({rate});
    // The choices use the ids listed above: 1 enables the selected mapping and 3 deletes it,
    // leaving three of four.
    content().menuChoice(1);
    EXPECT_TRUE(rate->isEnabled());
    content().menuChoice(3);
    EXPECT_EQ(world.mappings->getNumMappings(), 3);
}

} // namespace

namespace
{

TEST_F(MappingsPanelTest, AWidgetsEditMappingsShowsThePanelWithTheTargetsMappings)
{
    MappingsPresenter presenter(*this);
    world.local->setPresenter(&presenter);
    // Pinned beforehand, so that the check below shows the request really unpins the properties.
    uiState.setPropertiesPinned(true);

    world.local->showMappingsFor(play->getSinkTag());

    EXPECT_TRUE(world.mapper->isMappingMode());
    EXPECT_EQ(uiState.getUtilityItem(), ui::mappingsUtility);
    EXPECT_FALSE(uiState.isPropertiesPinned());
    EXPECT_EQ(mappingsPropertiesShown, 1);
    EXPECT_TRUE(list().isRowSelected(rowOf(play)));
    // The presenter is local to this test, so the mapper side must let go of it before it is
    // destroyed.
    world.local->setPresenter(nullptr);
}

} // namespace

namespace
{

TEST_F(MappingsPanelTest, TheSidebarShowsTheSelectedMappingsSheetAndDropsItWhenTheMappingGoes)
{
    select({cutoff2});
    page->showProperties();
    ASSERT_NE(sidebar.getSheet(), nullptr);
    EXPECT_EQ(titleBar.getLabel().getTitle(), "Mapping");
    EXPECT_NE(display.findGroup("Settings"), nullptr);

    // Removes the mapping behind the panel's back, not through its delete command; the open sheet
    // must still go, as it would otherwise show a mapping that no longer exists.
    world.mappings->removeMapping(world.mappings->indexOfMapping(cutoff2));

    EXPECT_EQ(sidebar.getSheet(), nullptr);
    EXPECT_EQ(page->getSource().getProvider(), nullptr);
}

TEST_F(MappingsPanelTest, TheNewMappingKeyOpensTheDialogForTheTargetOrWarnsWithoutOne)
{
    if (!testsupport::haveDisplay())
        GTEST_SKIP() << "no X display";
    testsupport::ignoreXErrors();
    main.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    main.setVisible(true);

    // Without a target the key brings up an alert, with one the dialog. The key counts as handled
    // in both cases.
    for (bool withTarget : {false, true})
    {
        SCOPED_TRACE(withTarget);
        // A default-made tag stands for no target.
        world.mapper->setTarget(withTarget ? play->getSinkTag() : controller::Tag());
        EXPECT_TRUE(content().keyPressed(world.newMappingKey));

        auto* modal = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(dynamic_cast<HoverBox*>(modal) != nullptr, withTarget);
        EXPECT_EQ(dynamic_cast<juce::AlertWindow*>(modal) != nullptr, !withTarget);
        // A dismissed modal component is deleted by a later message: waiting for that keeps JUCE
        // from dropping the message at shutdown and the component from being left undeleted.
        juce::Component::SafePointer<juce::Component> dismissed(modal);
        modal->exitModalState(0);
        world.loop.runUntil([&dismissed] { return dismissed == nullptr; }, 500);
    }

    // The content claims its own key and returns false for this one, so that the list can act on
    // it.
    EXPECT_FALSE(content().keyPressed(world.deleteKey)) << "left to the list";
}

} // namespace

namespace
{

TEST_F(MappingsPanelTest, APageDeletedWhileTheSidebarShowsItsSourceLeavesNoSourceBehind)
{
    select({cutoff2});
    page->showProperties();
    ASSERT_NE(sidebar.getSheet(), nullptr);

    // The sidebar is showing the page's own source at this point, so the page must withdraw it
    // from the sidebar and from the source registry as it goes.
    page.reset();

    EXPECT_EQ(sidebar.getSource(), nullptr);
    EXPECT_EQ(sidebar.getSheet(), nullptr);
    EXPECT_EQ(sources.findByName("mappings"), nullptr);
}

} // namespace
