/*
 * Tests the widgets made by the makeMappable functions against a GuiWorld: their menu, the way of
 * clicks, focus and keys in and out of mapping mode, deletion as one undo step, and the overlay
 * that covers them. A widget is tied to the tag "target"; a test changes the mapper or the
 * collection and watches the widget, or acts on the widget and watches the world. Where the mouse
 * or keyboard focus is needed, show() puts the widget on the desktop. The other tests call the
 * widget or its mapping directly, without a window.
 */
#include "GuiWorld.h"

#include "support/WindowFixture.h"
#include "ui/mappings/MappableFactories.h"

#include <gtest/gtest.h>

namespace
{

using guiworld::ccTag;
using guiworld::sinkTag;

/** Presses and releases the main mouse at a point of a component that is on the desktop. */
void clickAt(juce::Component& component, juce::Point<int> local, juce::ModifierKeys button)
{
    // A component has a peer only while it is on the desktop. The assertion leaves this helper but
    // not the calling test.
    auto* peer = component.getPeer();
    ASSERT_NE(peer, nullptr);
    // The peer expects positions in its own component. With the widget at (10, 10) in the window,
    // its point (10, 10) becomes (20, 20).
    const auto inPeer = peer->getComponent().getLocalPoint(&component, local).toFloat();
    const auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inPeer, button,
                           juce::MouseInputSource::defaultPressure, 0.0f, now);
    // No buttons are down in this event, which makes it the release. It is dated 20 ms after the
    // press, without any real waiting.
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inPeer, juce::ModifierKeys(),
                           juce::MouseInputSource::defaultPressure, 0.0f, now + 20);
}

class MappableComponentTest : public testsupport::WindowFixture
{
protected:
    void TearDown() override
    {
        // An open menu would outlast the test and could reach into the next one.
        juce::PopupMenu::dismissAllActiveMenus();
        window.reset();
    }

    /** Puts the widget in a window on the desktop. */
    template <typename W>
    W& show(std::unique_ptr<W> widget, int width = 200, int height = 24)
    {
        // Taken before ownership moves to "held"; the object stays where it is, so the reference
        // remains valid.
        auto& shown = *widget;
        window = std::make_unique<juce::Component>();
        // Leaves a margin of 10 pixels on all sides of the widget.
        window->setBounds(50, 50, width + 20, height + 20);
        window->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window->setVisible(true);
        shown.setBounds(10, 10, width, height);
        // The window does not own its child, so "held" has to keep the widget alive.
        window->addAndMakeVisible(shown);
        held.reset(widget.release());
        return shown;
    }

    // Declared first and so destroyed last: the widgets refer to its local mappings and shortcuts.
    guiworld::GuiWorld world;
    const controller::Tag target = sinkTag("module-3", "cutoff");
    std::unique_ptr<juce::Component> window;
    std::unique_ptr<juce::Component> held;
};

TEST_F(MappableComponentTest, TheMenuOffersEditAndDeleteOnlyToAWidgetWithMappings)
{
    struct Case
    {
        int numMappings;
        bool editAndDeleteEnabled;
    };

    for (auto c : {Case{0, false}, Case{2, true}})
    {
        SCOPED_TRACE(c.numMappings);
        // Clears what the previous case added, so the number of mappings is exactly the one under
        // test.
        world.mappings->clear();
        for (int i = 0; i < c.numMappings; ++i)
            world.add(ccTag(1, i), target);

        auto widget = component::makeMappableCheckbox(target, *world.local, world.shortcuts);
        auto menu = widget->getMapping().makeMenu();

        std::vector<std::tuple<int, juce::String, bool, juce::String>> items;
        // The iterator stands before the first item until next() is called, so getItem() is valid
        // only inside the loop.
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const auto& item = it.getItem();
            items.emplace_back(item.itemID, item.text, item.isEnabled, item.shortcutKeyDescription);
        }

        using Item = std::tuple<int, juce::String, bool, juce::String>;
        EXPECT_EQ(items,
                  (std::vector<Item>{
                      {1, "Add Mapping...", true, world.shortcuts.getKeyDescription("mapping--new-mapping")},
                      {2, "Edit Mapping(s)", c.editAndDeleteEnabled,
                       world.shortcuts.getKeyDescription("edit--activate")},
                      {3, "Delete Mapping(s)", c.editAndDeleteEnabled,
                       world.shortcuts.getKeyDescription("edit--delete")},
                  }));
    }
}

TEST_F(MappableComponentTest, ClicksReachTheWidgetOnlyOutsideMappingModeAndAlwaysPickTheTarget)
{
    auto& box = show(component::makeMappableCheckbox(target, *world.local, world.shortcuts), 20, 20);

    clickAt(box, {10, 10}, juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(world.mapper->getTarget(), target);

    // Clears the target picked by the first click, so that the next check can succeed only through
    // the second click.
    world.mapper->setTarget({});
    world.mapper->setMappingMode(true);
    clickAt(box, {10, 10}, juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE(box.isChecked()) << "the overlay swallows the click";
    EXPECT_EQ(world.mapper->getTarget(), target);

    world.mapper->setMappingMode(false);
    // The box was still checked, so a click that gets through unchecks it; leaving mapping mode
    // has opened the way again.
    clickAt(box, {10, 10}, juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE(box.isChecked());
}

TEST_F(MappableComponentTest, ARightClickPicksTheTargetAndOpensTheMenuInEveryMode)
{
    auto& slider =
        show(component::makeMappableFlatSlider(nullptr, target, *world.local, world.shortcuts, -1));

    for (bool mappingMode : {false, true})
    {
        SCOPED_TRACE(mappingMode);
        world.mapper->setMappingMode(mappingMode);
        world.mapper->setTarget({});
        clickAt(slider, {20, 12}, juce::ModifierKeys::rightButtonModifier);
        EXPECT_EQ(world.mapper->getTarget(), target);
        // dismissAllActiveMenus() returns true once there was a menu to close. The loop thus waits
        // up to 2 seconds for the menu to open and closes it before the next round.
        world.loop.runUntil([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 2000);
    }
}

TEST_F(MappableComponentTest, FocusInAnyChildPicksTheTargetAndMappingModeMovesItToTheOverlay)
{
    auto& slider =
        show(component::makeMappableFlatSlider(nullptr, target, *world.local, world.shortcuts, -1));
    juce::Component* valueBox = nullptr;
    // The value box is recognised by its type, as a text editor among the slider's direct
    // children.
    for (auto* child : slider.getChildren())
        if (dynamic_cast<juce::TextEditor*>(child) != nullptr)
            valueBox = child;
    ASSERT_NE(valueBox, nullptr);

    valueBox->grabKeyboardFocus();
    ASSERT_TRUE(valueBox->hasKeyboardFocus(false));
    EXPECT_EQ(world.mapper->getTarget(), target);

    // The value box has the focus at this moment, so the overlay has to take it over for keys to
    // stop reaching the text.
    world.mapper->setMappingMode(true);
    EXPECT_TRUE(slider.getOverlay().hasKeyboardFocus(false));
}

TEST_F(MappableComponentTest, TheOverlayCoversTheWidgetAfterEveryResize)
{
    auto widget = component::makeMappableSpinner(target, *world.local, world.shortcuts);
    // The second bounds are empty, so the overlay must also follow a shrink to nothing. Its own
    // bounds are relative to the widget, so the 5 and 7 do not appear in them.
    for (auto bounds : {juce::Rectangle<int>(0, 0, 80, 22), juce::Rectangle<int>(5, 7, 0, 0)})
    {
        widget->setBounds(bounds);
        EXPECT_EQ(widget->getOverlay().getBounds(), widget->getLocalBounds());
    }
    // Children are painted in order, so the last one lies on top and gets the mouse first.
    EXPECT_EQ(widget->getChildren().getLast(), &widget->getOverlay())
        << "on top of the widget's own children";
}

TEST_F(MappableComponentTest, DeleteInMappingModeRemovesTheWidgetsMappingsInOneStepWithoutTheWidgetSeeingIt)
{
    world.add(ccTag(1, 1), target);
    // This mapping has another target and sits between those to be removed, so the removal has to
    // skip index 1 and take 0, 2 and 3.
    world.add(ccTag(1, 2), sinkTag("module-3", "other"));
    world.add(ccTag(1, 3), target);
    world.add(ccTag(1, 4), target);
    auto widget = component::makeMappableRoundedDropDown(target, *world.local, world.shortcuts);
    world.mapper->setMappingMode(true);
    world.mapper->setTarget(target);
    ASSERT_EQ(widget->getMapping().getMappings().size(), 3u);

    EXPECT_TRUE(widget->keyPressed(world.deleteKey));

    EXPECT_EQ(world.mappings->getNumMappings(), 1);
    EXPECT_TRUE(widget->getMapping().getMappings().empty());
    // Three mappings went in one action, so the single undo below brings the count from 1 back to
    // 4.
    EXPECT_EQ(world.actions.done.size(), 1u);
    world.actions.undo();
    EXPECT_EQ(world.mappings->getNumMappings(), 4);
    EXPECT_EQ(widget->getMapping().getMappings().size(), 3u);
}

TEST_F(MappableComponentTest, TheMenusDeleteRemovesAllTheWidgetsMappingsAsOneStep)
{
    world.add(ccTag(1, 1), target);
    world.add(ccTag(1, 3), target);
    auto widget = component::makeMappablePowerButton(target, *world.local, world.shortcuts);

    // Passes the item's ID straight in, as if it had been picked from the menu, with mapping mode
    // off.
    widget->getMapping().menuCallback(controller::SimpleMapping::deleteMappingsItem);

    EXPECT_EQ(world.mappings->getNumMappings(), 0);
    EXPECT_EQ(world.actions.done.size(), 1u);
}

TEST_F(MappableComponentTest, AWidgetDeletedInMappingModeHearsNothingAfterwards)
{
    auto* mapping = world.add(ccTag(1, 1), target);
    // Switched on before the widget exists, so the widget starts out in mapping mode and is
    // deleted in it.
    world.mapper->setMappingMode(true);
    auto widget = component::makeMappableFlatRotary(nullptr, target, *world.local, world.shortcuts);
    widget->setSize(40, 40);
    widget.reset();

    // A listener left behind would be called on freed memory here.
    mapping->setEnabled(false);
    // These calls change the target, the mode and the collection in turn, the kinds of news a
    // living widget would react to. Two mappings were added in all and the first is removed, which
    // leaves one.
    world.mapper->setTarget(target);
    world.mapper->setMappingMode(false);
    world.add(ccTag(1, 2), target);
    world.mappings->removeMapping(0);
    EXPECT_EQ(world.mappings->getNumMappings(), 1);
}

} // namespace

namespace
{

TEST_F(MappableComponentTest, TheKeptPictureOfTheOverlayFollowsEveryChangeItShows)
{
    auto* first = world.add(ccTag(1, 1), target);
    auto widget = component::makeMappableFlatSlider(nullptr, target, *world.local, world.shortcuts, -1);
    widget->setSize(240, 24);
    world.mapper->setMappingMode(true);
    // Renders the widget with its children, and so with the overlay, at one pixel per unit.
    auto picture = [&] { return widget->createComponentSnapshot(widget->getLocalBounds(), true, 1.0f); };
    // Reads both images at the same coordinates over the size of the first, so it is meant for
    // images of equal size; the caller compares the bounds beforehand.
    auto differs = [](const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return true;
        return false;
    };

    // The changes build on one another: by the time the target is set there are two mappings, the
    // first of them disabled.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"disabled", [&] { first->setEnabled(false); }},
        {"another mapping", [&] { world.add(ccTag(1, 2), target); }},
        {"the current target", [&] { world.mapper->setTarget(target); }},
        {"wider", [&] { widget->setSize(300, 24); }},
    };

    auto before = picture();
    for (auto& [name, change] : changes)
    {
        change();
        auto after = picture();
        EXPECT_TRUE(before.getBounds() != after.getBounds() || differs(before, after)) << name;
        // The next change is compared with this picture, not with the very first, so an earlier
        // difference cannot make it pass. The last step grows from 240 to 300 pixels and passes by
        // its bounds alone.
        before = after;
    }
}

} // namespace

namespace
{

/** Records the mapping dialogs asked for. */
struct RecordingPresenter : controller::LocalMappings::Presenter
{
    // Counts the call and ignores the tag, as showMappingsPage() does.
    void showNewMappingDialog(const controller::Tag&) override { ++dialogs; }
    void showMappingsPage(const controller::Tag&) override { ++pages; }
    int dialogs = 0, pages = 0;
};

TEST_F(MappableComponentTest, ReturnBoundToActivateReachesTheCheckBoxOnlyOutsideMappingMode)
{
    RecordingPresenter presenter;
    world.local->setPresenter(&presenter);
    auto box = component::makeMappableCheckbox(target, *world.local, world.shortcuts);
    // The steps below rest on Return being the key of this command; otherwise the presenter would
    // have no reason to be called.
    ASSERT_TRUE(world.shortcuts.matches("edit--activate", world.activateKey));

    EXPECT_TRUE(box->keyPressed(world.activateKey));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(presenter.pages, 0);

    world.mapper->setMappingMode(true);
    world.mapper->setTarget(target);
    // The same key now goes to the mapping: the page is asked for once and the box keeps its
    // check, where a second toggle would have cleared it.
    EXPECT_TRUE(box->keyPressed(world.activateKey));
    EXPECT_TRUE(box->isChecked()) << "the widget does not see the key";
    EXPECT_EQ(presenter.pages, 1);

    EXPECT_TRUE(box->keyPressed(world.newMappingKey));
    EXPECT_EQ(presenter.dialogs, 1);
    // The presenter is a local variable and ends before the world does, so the pointer to it must
    // be taken back first.
    world.local->setPresenter(nullptr);
}

} // namespace
