/*
 * Exercises the mapping commands that work on one current target: listeners, keys, the overlay,
 * and the mapping that belongs to a single widget. The fixture joins a mapping collection with a
 * ControllerMapper, where mapping mode is switched, and a LocalMappings, where the target is set.
 * Keys and menu items have two kinds of outcome: requests to show something arrive at the
 * RecordingPresenter, and edits arrive as undoable steps in the RecordingActionHandler. The tests
 * set the mode and target first, trigger one command, then read those records and the collection.
 */
#include "MappingsWorld.h"
#include "RecordingActionHandler.h"

#include "foundation/settings/Shortcuts.h"
#include "mappings/ControllerMapper.h"
#include "mappings/LocalMappings.h"
#include "mappings/SimpleMapping.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using namespace mappingstest;

namespace
{

// Stores the requested tags in place of opening a dialog or page, so a test can check both how
// often it was asked and for which target.
struct RecordingPresenter : controller::LocalMappings::Presenter
{
    void showNewMappingDialog(const controller::Tag& target) override { newMapping.push_back(target); }
    void showMappingsPage(const controller::Tag& target) override { pages.push_back(target); }
    std::vector<controller::Tag> newMapping, pages;
};

struct CountingListener : controller::LocalMappings::Listener
{
    void mapperChanged() override
    {
        // Counted before the callback runs, so the callback sees its own notification included:
        // changes is 1 during the first.
        ++changes;
        if (onChange)
            onChange();
    }
    void mappingAdded(controller::Mapping*) override { ++added; }
    void mappingRemoved(controller::Mapping*) override { ++removed; }
    int changes = 0, added = 0, removed = 0;
    std::function<void()> onChange;
};

class LocalMappingsTest : public ::testing::Test
{
protected:
    // The body runs once all members exist, so it can use the keys, presenter and target although
    // they are declared after local.
    LocalMappingsTest()
    {
        const auto group = shortcuts.addGroup("Mapping");
        shortcuts.addCommand("mapping--new-mapping", "New Mapping", {newKey}, group,
                             keyboard::Shortcuts::freeKeys);
        shortcuts.addCommand("edit--activate", "Activate", {activateKey}, group,
                             keyboard::Shortcuts::freeKeys);
        shortcuts.addCommand("edit--delete", "Delete", {deleteKey}, group, keyboard::Shortcuts::freeKeys);
        local.setPresenter(&presenter);
        local.setTarget(target);
    }

    // Maps controllers 1 to controllerCount on channel 1 straight into the collection, so no step
    // lands in the action history. A failed assertion leaves only this helper, not the calling
    // test.
    void mapOntoTarget(int controllerCount)
    {
        for (int cc = 1; cc <= controllerCount; ++cc)
            ASSERT_TRUE(world.mappings->addMapping(ccTag(1, cc), target, true, nullptr));
    }

    // Declared first, so the message loop exists before the other members and is destroyed after
    // them.
    testsupport::MessageLoop loop;
    MappingsWorld world;
    keyboard::Shortcuts shortcuts;
    RecordingActionHandler actions;
    // The fixture does not start this thread; the mapper only needs one to refer to.
    juce::TimeSliceThread jobs{"jobs"};
    ControllerMapper mapper{*world.mappings, jobs, actions, shortcuts};
    controller::LocalMappings local{*world.mappings, mapper, actions, shortcuts};
    RecordingPresenter presenter;
    juce::KeyPress newKey{'m', juce::ModifierKeys::ctrlModifier, 0};
    juce::KeyPress activateKey{juce::KeyPress::returnKey};
    juce::KeyPress deleteKey{juce::KeyPress::deleteKey};
    controller::Tag target = attributeTag(7, "value");
};

} // namespace

TEST_F(LocalMappingsTest, AListenerRemovedDuringANotificationIsSkippedAndTheListHasNoGap)
{
    CountingListener staying, leaving, late;
    // The first listener removes the second before the second's turn, then adds a third.
    staying.onChange = [&]
    {
        local.removeListener(&leaving);
        if (late.changes == 0 && staying.changes == 1)
            local.addListener(&late);
    };
    // Registration order is the order of the turns, so the staying listener must be added first to
    // remove the other in time.
    local.addListener(&staying);
    local.addListener(&leaving);

    // The fixture already set the target, so a different tag is needed to cause a change. In this
    // round one listener is removed before its turn and the late one is added but not yet told.
    local.setTarget(attributeTag(7, "other"));
    EXPECT_EQ(leaving.changes, 0);
    EXPECT_EQ(late.changes, 0);

    // Now the late listener gets its first call. The callback again removes the one that is
    // already gone, which must have no effect.
    local.setTarget(target);
    EXPECT_EQ(staying.changes, 2);
    EXPECT_EQ(leaving.changes, 0);
    EXPECT_EQ(late.changes, 1);
    local.removeListener(&staying);
    local.removeListener(&late);
}

TEST_F(LocalMappingsTest, MappingKeysActOnTheCurrentTargetAndOnlyInMappingModeForShowAndDelete)
{
    struct Case
    {
        const char* what;
        bool mappingMode;
        juce::KeyPress key;
        // The expected result of keyPressed. False means the key was not consumed and can go on to
        // other handlers.
        bool used;
        size_t dialogs, pages;
    };
    // Only the new mapping key works in both modes. Delete in mapping mode is consumed even when
    // the target has no mapping, yet it shows nothing and records nothing.
    const Case cases[] = {
        {"new mapping, mode off", false, newKey, true, 1, 0},
        {"new mapping, mode on", true, newKey, true, 1, 0},
        {"activate, mode off", false, activateKey, false, 0, 0},
        {"activate, mode on", true, activateKey, true, 0, 1},
        {"delete, mode off", false, deleteKey, false, 0, 0},
        {"delete, mode on, no mapping", true, deleteKey, true, 0, 0},
        {"other key", true, juce::KeyPress('q'), false, 0, 0},
    };

    for (const auto& c : cases)
    {
        // Clears the records of the previous case. The object itself stays in place, so the
        // pointer given to local remains valid.
        presenter = {};
        mapper.setMappingMode(c.mappingMode);
        local.setTarget(target);

        EXPECT_EQ(local.keyPressed(c.key), c.used) << c.what;
        EXPECT_EQ(presenter.newMapping.size(), c.dialogs) << c.what;
        EXPECT_EQ(presenter.pages.size(), c.pages) << c.what;
        for (const auto& shown : presenter.newMapping)
            EXPECT_EQ(shown, target) << c.what;
        EXPECT_TRUE(actions.history.empty()) << c.what;
    }
}

TEST_F(LocalMappingsTest, DeleteInMappingModeRemovesTheTargetsMappingsInOneStep)
{
    mapOntoTarget(3);
    ASSERT_TRUE(world.mappings->addMapping(ccTag(1, 9), attributeTag(7, "other"), true, nullptr));
    mapper.setMappingMode(true);
    local.setTarget(target);

    EXPECT_TRUE(local.keyPressed(deleteKey));

    // Three mappings removed by one key press form a single history entry, so one undo brings all
    // three back.
    ASSERT_EQ(actions.history.size(), 1u);
    // The survivor is controller 9, which is mapped to the other attribute.
    EXPECT_EQ(world.mappings->getNumMappings(), 1);
    ASSERT_TRUE(actions.history[0]->undo());
    EXPECT_EQ(world.mappings->findBySink(target).size(), 3u);
}

TEST_F(LocalMappingsTest, RemovingNoMappingsRecordsNothing)
{
    mapOntoTarget(1);
    // An empty list must not leave an empty step in the undo history.
    local.removeMappings({});
    EXPECT_TRUE(actions.history.empty());
    EXPECT_EQ(world.mappings->getNumMappings(), 1);
}

TEST_F(LocalMappingsTest, ShowingATargetsMappingsTurnsMappingModeOnAndShowsThePage)
{
    ASSERT_FALSE(local.isMappingMode());
    const auto other = attributeTag(7, "other");

    // One call does three things: it switches mapping mode on, makes the given tag the target and
    // asks for the page once.
    local.showMappingsFor(other);

    EXPECT_TRUE(local.isMappingMode());
    EXPECT_EQ(local.getTarget(), other);
    ASSERT_EQ(presenter.pages.size(), 1u);
    EXPECT_EQ(presenter.pages[0], other);
}

TEST_F(LocalMappingsTest, TheOverlayIsDrawnOnlyInMappingMode)
{
    juce::Image image(juce::Image::ARGB, 40, 20, true);
    for (bool mode : {false, true})
    {
        mapper.setMappingMode(mode);
        // The image is shared by both passes, so it is made transparent again before each one.
        image.clear(image.getBounds());
        juce::Graphics g(image);
        local.paintOverlay(g, image.getBounds(), true, {});
        // The sampled pixel is the centre of the 40 by 20 image. A non-zero alpha there means that
        // something was painted.
        EXPECT_EQ(image.getPixelAt(20, 10).getAlpha() != 0, mode) << mode;
    }
}

TEST_F(LocalMappingsTest, AWidgetsMappingFollowsItsMappingsTheTargetAndTheMode)
{
    juce::Component widget;
    mapOntoTarget(1);
    local.setTarget(attributeTag(7, "other"));
    // Created after the mapping, so it has to find the existing one and not only hear of later
    // additions.
    controller::SimpleMapping mapping(widget, target, local, shortcuts);
    EXPECT_EQ(mapping.getMappings().size(), 1u);
    EXPECT_FALSE(mapping.isCurrentTarget());

    mapping.selectAsTarget();
    EXPECT_TRUE(mapping.isCurrentTarget());
    EXPECT_EQ(local.getTarget(), target);

    ASSERT_TRUE(world.mappings->addMapping(ccTag(1, 2), target, true, nullptr));
    ASSERT_TRUE(world.mappings->addMapping(ccTag(1, 3), attributeTag(7, "other"), true, nullptr));
    // Controller 3 goes to the other attribute, so only controllers 1 and 2 count for this widget.
    EXPECT_EQ(mapping.getMappings().size(), 2u);
    // Index 0 is controller 1, the first one added, which leaves controller 2 for the widget.
    world.mappings->removeMapping(0);
    ASSERT_EQ(mapping.getMappings().size(), 1u);
    EXPECT_EQ(mapping.getMappings()[0]->getSourceTag(), ccTag(1, 2));
}

TEST_F(LocalMappingsTest, AWidgetsMenuOffersEditAndDeleteOnlyWithMappings)
{
    juce::Component widget;
    controller::SimpleMapping mapping(widget, target, local, shortcuts);

    // Builds a new menu on each call, because the enabled states depend on the mappings at that
    // moment. The menu is held in a variable since the iterator refers to its items.
    auto itemStates = [&]
    {
        std::vector<std::pair<int, bool>> states;
        const auto menu = mapping.makeMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            states.emplace_back(it.getItem().itemID, it.getItem().isEnabled);
        return states;
    };
    using States = std::vector<std::pair<int, bool>>;
    // Without mappings only the first item, for adding, can be chosen. The other two are enabled
    // once the target has mappings.
    EXPECT_EQ(itemStates(), (States{{1, true}, {2, false}, {3, false}}));

    const auto menu = mapping.makeMenu();
    juce::PopupMenu::MenuItemIterator first(menu);
    ASSERT_TRUE(first.next());
    EXPECT_EQ(first.getItem().text, "Add Mapping...");
    EXPECT_EQ(first.getItem().shortcutKeyDescription, shortcuts.getKeyDescription("mapping--new-mapping"));

    mapOntoTarget(3);
    EXPECT_EQ(itemStates(), (States{{1, true}, {2, true}, {3, true}}));

    // All three mappings go in one history step, as with the delete key.
    mapping.menuCallback(controller::SimpleMapping::deleteMappingsItem);
    EXPECT_EQ(actions.history.size(), 1u);
    EXPECT_EQ(world.mappings->getNumMappings(), 0);
    EXPECT_TRUE(mapping.getMappings().empty());

    mapping.menuCallback(controller::SimpleMapping::addMappingItem);
    mapping.menuCallback(controller::SimpleMapping::editMappingsItem);
    // Zero is what JUCE reports for a menu dismissed without a choice, so it must trigger nothing.
    // Adding opens one dialog and editing shows one page, which accounts for the two counts below.
    mapping.menuCallback(0);
    EXPECT_EQ(presenter.newMapping.size(), 1u);
    EXPECT_EQ(presenter.pages.size(), 1u);
}
