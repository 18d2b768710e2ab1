/*
 * Drives a real editor through its toolbar and settings menu and checks the menu items, shortcut
 * texts, tooltips, layout, tab order, menu results, about box, preset manager and drawn header.
 * The fixture owns an EditorRig; tests reach controls through the header by component ID and call
 * the editor's operations directly instead of clicking. Tests that depend on the wrapper form set
 * it first with setProgramWrapperType(), where 7 gives the standalone behaviour and 1 the
 * plug-in's. Some effects arrive later through the message loop, so those tests wait with
 * runUntil() or pump() before they look.
 */
#include "EditorRig.h"
#include "foundation/settings/ProductInfo.h"
#include "foundation/settings/Settings.h"
#include "library/PresetNavigator.h"
#include "root/EditorState.h"

#include "core/WrapperType.h"
#include "support/PngFile.h"
#include "support/XErrors.h"
#include "ui/browsers/PresetManagerComponent.h"
#include "widgets/lookandfeel/HeaderComponent.h"

#include <gtest/gtest.h>

#include <functional>

#include <vector>

namespace
{
// What the tests compare of one menu entry. The ID is the same number that
// performSettingsMenuResult() takes when the entry is chosen.
struct MenuItem
{
    int id;
    juce::String text, shortcut;
};

// Lists the menu's top-level entries in their order, without separators, so that a test can
// compare a whole menu at once. The texts are held by the result, which therefore outlives a menu
// passed in as a temporary.
std::vector<MenuItem> itemsOf(const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    // The iterator stands before the first entry until next() is called, so next() has to run
    // before getItem() in each round.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (!it.getItem().isSeparator)
            items.push_back({it.getItem().itemID, it.getItem().text, it.getItem().shortcutKeyDescription});
    return items;
}

// GoogleTest builds a new fixture object for each test, so each starts with its own temporary
// home, core and open editor, and a preset or size saved by one does not reach the next.
class EditorToolbarTest : public ::testing::Test
{
protected:
    // SetUp() runs after the members are constructed, so the rig and its editor already exist when
    // X errors start to be ignored.
    void SetUp() override { testsupport::ignoreXErrors(); }

    editorrig::EditorRig rig;

    // Asks the rig at each call, so it follows an editor that was closed and reopened. It
    // dereferences the rig's window, so it must not be called between closeEditor() and
    // openEditor().
    UIEditor& editor() { return rig.editor(); }
    PluginProcess& core() { return rig.getCore(); }
    void pump(int milliseconds) { rig.pump(milliseconds); }
    bool runUntil(const std::function<bool()>& done, int limit) { return rig.runUntil(done, limit); }

    // Looks among the header's direct children and gives null when none has the ID. Callers that
    // dereference the result rely on the control being there.
    juce::Component* control(const char* id) { return editor().getHeader()->findChildWithID(id); }

    // A missing control and one without tooltips both end as a null client, because dynamic_cast
    // passes null through. The placeholder text then fails the comparison with a readable message
    // instead of a crash.
    juce::String tooltipOf(const char* id)
    {
        auto* client = dynamic_cast<juce::TooltipClient*>(control(id));
        return client != nullptr ? client->getTooltip() : juce::String("(no tooltip)");
    }
};
} // namespace

TEST_F(EditorToolbarTest, TheSettingsMenuOffersTheStandaloneItemsOnlyInTheStandaloneProgram)
{
    setProgramWrapperType(7);
    const auto standalone = itemsOf(editor().createSettingsMenu());

    std::vector<int> ids;
    for (const auto& item : standalone)
        ids.push_back(item.id);
    // Comparing the whole vector checks the order and the absence of extra items as well as the
    // IDs.
    EXPECT_EQ(ids, (std::vector<int>{1, 26, 27, 6, 3, 2, 28}));

    const struct
    {
        int id;
        const char* text;
        const char* shortcut;
    } expected[] = {
        {1, "Preferences...", "CTRL + ,"},
        {26, "Enter Full Screen", "CTRL + SHIFT + F"},
        {27, "Leave Full Screen", "CTRL + SHIFT + F"},
        {6, "Restore Default Size", "CTRL + SHIFT + R"},
        {3, "Visit Sorvix Website...", ""},
        {2, "About Tavrelion...", ""},
        {28, "Quit Tavrelion", ""},
    };
    // The loop below indexes expected by the menu's positions, so a size mismatch has to stop the
    // test here.
    ASSERT_EQ(standalone.size(), std::size(expected));
    for (size_t i = 0; i < standalone.size(); ++i)
    {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(standalone[i].text, expected[i].text);
        EXPECT_EQ(standalone[i].shortcut, expected[i].shortcut);
    }

    // The window always offers its preferences, so the plug-in's menu keeps them.
    setProgramWrapperType(1);
    // The vector still holds the standalone IDs and is used again for the plug-in's menu.
    ids.clear();
    for (const auto& item : itemsOf(editor().createSettingsMenu()))
        ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 2}));
}

TEST_F(EditorToolbarTest, TheMenusShortcutTextsFollowARebinding)
{
    setProgramWrapperType(7);
    // addKey() adds to the keys a command already has, so without clearing first the old key would
    // stay beside the new one. The save-as case in TooltipsChangeAsSoonAsABindingChanges shows
    // such a pair.
    editor().getShortcuts().clearKeys("menu--reset-ui-size");
    editor().getShortcuts().addKey("menu--reset-ui-size",
                                   juce::KeyPress('0', juce::ModifierKeys::ctrlModifier, 0));

    for (const auto& item : itemsOf(editor().createSettingsMenu()))
        if (item.id == EditorBaseImpl::defaultSizeItem)
        {
            EXPECT_EQ(item.shortcut, "CTRL + 0");
        }
}

TEST_F(EditorToolbarTest, TooltipsEndWithTheCommandsKeysInSmallType)
{
    // Each text is the description, a blank line, the %SMALL% marker and the keys. A command with
    // several keys lists them separated by commas, as redo does.
    const struct
    {
        const char* control;
        const char* text;
    } rows[] = {
        {"new", "Creates a new preset\n\n%SMALL%CTRL + N"},
        {"previous", "Loads the previous preset\n\n%SMALL%SHIFT + ALT + CURSOR LEFT"},
        {"preset-name",
         "The name of the currently loaded preset. Click to open a different preset.\n\n%SMALL%CTRL + O"},
        {"next", "Loads the next preset\n\n%SMALL%SHIFT + ALT + CURSOR RIGHT"},
        {"undo", "Undoes the most recent change\n\n%SMALL%CTRL + Z"},
        {"redo", "Redoes the most recent undone change\n\n%SMALL%CTRL + Y, CTRL + SHIFT + Z"},
        {"save", "Saves the current preset with the same details\n\n%SMALL%CTRL + S"},
        {"save-as", "Saves the current preset with different details\n\n%SMALL%CTRL + SHIFT + S"},
        {"settings", "Show the options\n\n%SMALL%CTRL + ,"},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.control);
        EXPECT_EQ(tooltipOf(row.control), row.text);
    }
}

TEST_F(EditorToolbarTest, TooltipsChangeAsSoonAsABindingChanges)
{
    auto& keys = editor().getShortcuts();

    keys.addKey("file--save-as", juce::KeyPress('s', juce::ModifierKeys::altModifier, 0));
    keys.clearKeys("file--new");
    // No message loop runs between this call and the checks, so the new texts have to be in place
    // when it returns.
    keys.broadcast();

    EXPECT_EQ(tooltipOf("save-as"),
              "Saves the current preset with different details\n\n%SMALL%CTRL + SHIFT + S, ALT + S");
    // A command without keys loses the whole ending, blank line and marker included, not just the
    // key names.
    EXPECT_EQ(tooltipOf("new"), "Creates a new preset");
}

TEST_F(EditorToolbarTest, TheToolbarIsLaidOutInItsRowWithTheSettingsButtonAtTheFarEnd)
{
    editor().setSize(EditorBaseImpl::defaultWidth, EditorBaseImpl::defaultHeight);

    // Each control follows the one before it by the larger of their two gaps. A text button is as wide as
    // its text when that is wider than its own width, so that no text is cut.
    const struct
    {
        const char* control;
        int gap, width;
        bool text;
    } rows[] = {
        {"new", 8, 32, true},   {"previous", 4, 14, false}, {"preset-name", 2, 160, false},
        {"next", 2, 14, false}, {"undo", 6, 22, false},     {"redo", 3, 22, false},
        {"save", 6, 40, true},  {"save-as", 4, 52, true},
    };

    // Carries the right edge of the control before, starting at the header's left edge. "new" must
    // start at 0 + 8 = 8; if it is 32 wide it ends at 40, and "previous" must then start at 40 + 4
    // = 44. Using the measured edge lets a text button be wider than its minimum without upsetting
    // the rows after it.
    int right = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.control);
        auto* item = control(row.control);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getX(), right + row.gap);
        if (row.text)
        {
            EXPECT_GE(item->getWidth(), row.width);
        }
        else
        {
            EXPECT_EQ(item->getWidth(), row.width);
        }
        EXPECT_EQ(item->getBounds().getCentreY(), editor().getHeader()->getHeight() / 2);
        EXPECT_EQ(item->getHeight(), 22);
        EXPECT_TRUE(item->isVisible());
        right = item->getRight();
    }

    // The settings button is placed from the right edge: a gap of 8 and its width of 22. At y 13
    // and 22 high its centre is at 24, the middle of the 48 high header.
    EXPECT_EQ(control("settings")->getBounds(),
              juce::Rectangle<int>(EditorBaseImpl::defaultWidth - 8 - 22, 13, 22, 22));
}

TEST_F(EditorToolbarTest, TabWalksTheToolbarFromLeftToRightAndEndsAtTheSettingsButton)
{
    const char* order[] = {"new",  "previous", "preset-name", "next",    "undo",
                           "redo", "save",     "save-as",     "settings"};

    // JUCE treats 0 as no explicit focus order, so starting from 0 also requires the first control
    // to have one. Each later control must then have a strictly larger number.
    int previous = 0;
    for (const auto* id : order)
    {
        SCOPED_TRACE(id);
        const int focusOrder = control(id)->getExplicitFocusOrder();
        EXPECT_GT(focusOrder, previous);
        previous = focusOrder;
    }
    EXPECT_EQ(previous, 1000);
}

TEST_F(EditorToolbarTest, LeaveFullScreenPutsTheWindowAtTheOriginAtTheDefaultSize)
{
    setProgramWrapperType(7);
    // Neither the position nor the size is the expected one, so the check below can tell that both
    // were changed.
    editor().setBounds(40, 30, 700, 420);

    editor().performSettingsMenuResult(EditorBaseImpl::leaveFullScreenItem);

    EXPECT_EQ(editor().getBounds(), juce::Rectangle<int>(0, 0, 1085, 675));
    EXPECT_EQ(juce::Desktop::getInstance().getKioskModeComponent(), nullptr);
}

TEST_F(EditorToolbarTest, RestoreDefaultSizeResetsTheScaleInBothForms)
{
    // The same editor goes through both forms, so each round sets the scale to 1.5 again to have
    // something to reset.
    for (int wrapper : {7, 1})
    {
        SCOPED_TRACE(wrapper);
        setProgramWrapperType(wrapper);
        editor().setUiScaleAndResize(1.5);

        editor().performSettingsMenuResult(EditorBaseImpl::defaultSizeItem);

        EXPECT_EQ(editor().getUiScale(), 1.0);
        EXPECT_EQ(editor().getWidth(), 1085);
        EXPECT_EQ(editor().getHeight(), 675);
    }
}

TEST_F(EditorToolbarTest, ThePlugInIgnoresTheStandaloneMenuResults)
{
    setProgramWrapperType(1);
    editor().setBounds(40, 30, 700, 420);

    // The first three belong to items that the plug-in's menu does not offer. 0 is what JUCE
    // reports for a menu dismissed without a choice, and 999 matches no item.
    const int results[] = {EditorBaseImpl::enterFullScreenItem, EditorBaseImpl::leaveFullScreenItem,
                           EditorBaseImpl::quitItem, 0, 999};
    for (int result : results)
        editor().performSettingsMenuResult(result);

    EXPECT_EQ(editor().getBounds(), juce::Rectangle<int>(40, 30, 700, 420));
    EXPECT_EQ(juce::Desktop::getInstance().getKioskModeComponent(), nullptr);
}

TEST_F(EditorToolbarTest, TheWebSiteItemOpensTheMakersSite)
{
    std::vector<juce::StringArray> started;
    // The launcher is replaced before the item is performed, so the command is recorded here and
    // no browser starts.
    editor().setProgramLauncher([&](const juce::StringArray& command) { started.push_back(command); });

    editor().performSettingsMenuResult(EditorBaseImpl::webSiteItem);

    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], juce::StringArray({"xdg-open", product::webSite}));
}

TEST_F(EditorToolbarTest, TheAboutItemShowsTheAboutBoxAtTheUiScaleOnceAndEscapeClosesIt)
{
    editor().setUiScale(1.5);
    editor().performSettingsMenuResult(EditorBaseImpl::aboutItem);
    auto* dialog = dynamic_cast<juce::DialogWindow*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName(), "About Tavrelion");
    ASSERT_NE(dialog->getContentComponent(), nullptr);
    // At the scale of 1.5 this is a content of 400 by 300: 400 x 1.5 = 600 and 300 x 1.5 = 450.
    EXPECT_EQ(dialog->getContentComponent()->getWidth(), 600);
    EXPECT_EQ(dialog->getContentComponent()->getHeight(), 450);

    // A second request while it is up is refused rather than stacked.
    EXPECT_FALSE(editor().performCommand(EditorBaseImpl::openAbout, 0));
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    // The key goes straight to the dialog, so the test does not depend on keyboard focus. The
    // modal state may end only once messages are handled, hence the wait of up to 2000 ms.
    static_cast<juce::Component*>(dialog)->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    runUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 2000);
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST_F(EditorToolbarTest, AMenuResultThatArrivesAfterTheEditorHasGoneIsDropped)
{
    editor().showSettingsMenu();
    // The editor has to go while the menu is still open, so that the menu's result comes after it.
    // From here on the test must not call editor().
    rig.closeEditor();

    // Dismissing delivers the result 0 to a callback whose editor is gone (AddressSanitizer would see a use).
    juce::PopupMenu::dismissAllActiveMenus();
    pump(100);
    // Returns false when no menu was left to dismiss, which shows that the first call closed it.
    EXPECT_EQ(juce::PopupMenu::dismissAllActiveMenus(), false);
}

TEST_F(EditorToolbarTest, ThePresetManagerCoversTheWindowUntilItClosesAndOnlyAnAcceptedCloseKeepsItsFolder)
{
    auto& document = core().getDocumentState();

    for (bool accepted : {false, true})
    {
        SCOPED_TRACE(accepted);
        // Set again in each round, so that the refused close has a known folder to keep and the
        // accepted one a known folder to replace.
        document.setBrowserRoot("[User]/Before");

        editor().showPresetManager(PresetManagerComponent::openMode, nullptr);
        auto* manager = dynamic_cast<PresetManagerComponent*>(editor().getContent().getFullWindowView());
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->getBounds(), editor().getContent().getLocalBounds());

        editor().presetManagerClosed(*manager, accepted);
        // The manager's selected folder is read here, while it is still the full window view.
        // After the wait below, the pointer must no longer be used.
        EXPECT_EQ(document.getBrowserRoot(), accepted ? manager->getSelectedFolder() : "[User]/Before");

        // The switch back waits until the closing manager's own callbacks have returned.
        EXPECT_EQ(editor().getContent().getFullWindowView(), manager);
        EXPECT_TRUE(runUntil([&] { return editor().getContent().getFullWindowView() == nullptr; }, 2000));
    }
}

TEST_F(EditorToolbarTest, AnAcceptedCloseHandsOnTheListedPresetsOrTheNewAuthor)
{
    // Two user presets for the open-mode manager to list.
    auto& attributes = core().getDocumentState().getPresetAttributes();
    for (auto name : {"Alpha", "Beta"})
    {
        attributes.setName(name);
        attributes.setLocation(juce::String("[User]/") + name + ".xml");
        ASSERT_TRUE(core().getPresetService().savePreset());
    }

    core().getDocumentState().setBrowserRoot("[User]");
    editor().showPresetManager(PresetManagerComponent::openMode, nullptr);
    auto* opened = dynamic_cast<PresetManagerComponent*>(editor().getContent().getFullWindowView());
    ASSERT_NE(opened, nullptr);
    // The manager's list is filled while the message loop runs, so closing before both presets are
    // found would hand on an incomplete list.
    ASSERT_TRUE(runUntil([&] { return opened->getFoundPresetPaths().size() == 2; }, 5000));
    // A copy, because the list is still needed after the manager has closed.
    const auto listed = opened->getFoundPresetPaths();
    ASSERT_EQ(listed.size(), 2);
    opened->close(true);

    // Next and previous now walk what the manager listed, not the folder as it is now.
    attributes.setName("Gamma");
    attributes.setLocation("[User]/Gamma.xml");
    ASSERT_TRUE(core().getPresetService().savePreset());
    auto& navigator = core().getEditorState().getPresetNavigator();
    // With two listed presets, next from index 1 wraps to 0 and previous from index 0 wraps to 1.
    // Gamma is in the folder by now, but must not turn up in either step.
    EXPECT_EQ(navigator.next(listed.get(1)), listed.get(0));
    EXPECT_EQ(navigator.previous(listed.get(0)), listed.get(1));

    editor().showPresetManager(PresetManagerComponent::saveMode, nullptr);
    auto* saving = dynamic_cast<PresetManagerComponent*>(editor().getContent().getFullWindowView());
    ASSERT_NE(saving, nullptr);
    // A depth-first search through all nested components. It is a std::function because the lambda
    // has to call itself by name.
    std::function<juce::TextEditor*(juce::Component&)> findAuthor = [&](juce::Component& parent) -> juce::TextEditor*
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getComponentID() == "details-author")
                return dynamic_cast<juce::TextEditor*>(child);
            if (auto* found = findAuthor(*child))
                return found;
        }
        return nullptr;
    };
    auto* author = findAuthor(*saving);
    ASSERT_NE(author, nullptr);
    author->setText("Someone New");
    // The text change reaches the manager through the message loop, so the test waits until the
    // edit is noticed before it accepts the close.
    ASSERT_TRUE(runUntil([&] { return saving->isAuthorEdited(); }, 2000));
    saving->close(true);

    EXPECT_EQ(settings::getAuthor(editor().getSettings()), "Someone New");
}

TEST_F(EditorToolbarTest, AViewShownBeforeAClosedManagersReturnArrivesStays)
{
    // Closing the manager posts the return to the main content; a view shown meanwhile (a second manager
    // opened by a key, say) must not be dropped by that late return.
    editor().showPresetManager(PresetManagerComponent::saveMode, nullptr);
    auto* closing = dynamic_cast<PresetManagerComponent*>(editor().getContent().getFullWindowView());
    ASSERT_NE(closing, nullptr);
    closing->close(false);

    editor().showPresetManager(PresetManagerComponent::openMode, nullptr);
    auto* next = dynamic_cast<PresetManagerComponent*>(editor().getContent().getFullWindowView());
    ASSERT_NE(next, nullptr);

    // Gives the return posted by the first manager time to arrive while the second one is showing.
    pump(100);
    EXPECT_EQ(editor().getContent().getFullWindowView(), next);
    // The mode tells the second manager from the first, which was opened in saveMode.
    EXPECT_EQ(next->getMode(), PresetManagerComponent::openMode);
}

TEST_F(EditorToolbarTest, TheHeaderAsItIsDrawn)
{
    editor().setSize(EditorBaseImpl::defaultWidth, EditorBaseImpl::defaultHeight);
    const auto header = editor().getHeader()->getBounds();
    const auto image = editor().createComponentSnapshot(header);

    // The bar's own fill where no control is, and icons drawn over it where the controls are.
    const int fillY = header.getHeight() - 2;
    int fillX = -1;
    for (int x = 0; x < header.getWidth() && fillX < 0; ++x)
    {
        bool covered = false;
        for (auto* child : editor().getHeader()->getChildren())
            covered = covered || (child->isVisible() && child->getBounds().contains(x, fillY));
        if (!covered)
            fillX = x;
    }
    ASSERT_GE(fillX, 0);
    EXPECT_EQ(image.getPixelAt(fillX, fillY), editor().getHeader()->getFillColour());
    // The snapshot starts at the header's top left corner, so the button's bounds within the
    // header serve directly as image coordinates. One pixel that differs from the fill is enough.
    const auto settings = control("settings")->getBounds();
    bool iconDrawn = false;
    for (int x = settings.getX(); x < settings.getRight(); ++x)
        for (int y = settings.getY(); y < settings.getBottom(); ++y)
            iconDrawn = iconDrawn || image.getPixelAt(x, y) != editor().getHeader()->getFillColour();
    EXPECT_TRUE(iconDrawn);

    // The picture is written only when this variable names a folder; an ordinary run leaves no
    // file behind.
    const auto folder = juce::SystemStats::getEnvironmentVariable("TAV_SCREENSHOTS", {});
    if (folder.isNotEmpty())
        testsupport::writePng(editor().createComponentSnapshot(editor().getLocalBounds()),
                              juce::File(folder).getChildFile("editor-header.png"));
}
