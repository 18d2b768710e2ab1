/*
 * Checks a browser that lists partsets from a factory bank and from a user folder, applies the
 * selected one, and hides, trashes or restores entries. The fixture sets up a bank of three
 * partsets and two user files around a single "Level" parameter, so the parameter's value tells
 * which partset was applied. Tests arrange the files, build the browser, drive it by row, key or
 * button, and read the outcome from the listing, the parameter, the action count and the alerts.
 * Closing a box or an alert finishes in the message loop, so those tests run the loop until the
 * state has changed.
 */
#include "ManagerFixture.h"

#include "support/PngFile.h"
#include "support/WindowFixture.h"

#include "foundation/settings/Shortcuts.h"
#include "ui/browsers/PartsetBrowserComponent.h"
#include "widgets/popup/HoverBox.h"
#include "widgets/properties/EditorBase.h"

namespace
{
// Borrows the action handler, so the object passed in must outlive this one; the fixture ensures
// that by declaring its rig before its editor.
struct RigEditor : EditorBase
{
    explicit RigEditor(ActionHandler& a) : actions(a) { main.setSize(600, 400); }

    ActionHandler& getActionHandler() override { return actions; }
    juce::Component& getMainComponent() override { return main; }
    keyboard::Shortcuts& getShortcuts() override { return shortcuts; }
    void cancelAllModalComponents() override {}
    void showMainContent() override {}
    void showFullWindowView(std::shared_ptr<juce::Component>) override {}

    ActionHandler& actions;
    juce::Component main;
    keyboard::Shortcuts shortcuts;
};

constexpr int mixId = 7;

class PartsetBrowserTest : public testsupport::WindowFixture
{
protected:
    PartsetBrowserTest()
    {
        auto kind = std::make_unique<PartsetDescriptor>("Mix", "Mix partsets");
        kind->addElement(partset::makeParameterElement(0, "Level", rig.parameters, rig.parameters));
        // Taken before the next statement moves the descriptor into the registry. makeBrowser
        // dereferences this pointer, so it relies on the registry keeping the object alive.
        descriptor = kind.get();
        // Positions in the bank count from 1, so Soft is 1, Gone is 2 and Loud is 3. Their levels
        // differ from each other and from the two files' levels, so applying the wrong partset
        // shows in the parameter.
        registry.add(
            mixId, std::move(kind),
            std::shared_ptr<juce::XmlElement>(juce::parseXML(
                R"(<Bank><Partset Application="Tavrelion" Name="Soft"><Parameters Level="0.25"/></Partset>
                            <Partset Application="Tavrelion" Name="Gone"><Parameters Level="0.3"/></Partset>
                            <Partset Application="Tavrelion" Name="Loud"><Parameters Level="1"/></Partset></Bank>)")));

        const juce::File folder(rig.files.getFolder("Partsets/Mix"));
        for (auto [file, level] : {std::pair{"beta.xml", "0.5"}, std::pair{"Alpha.xml", "0.75"}})
            folder.getChildFile(file).replaceWithText(
                juce::String(R"(<Partset Application="Tavrelion"><Parameters Level=")") + level +
                "\"/></Partset>");
        // Must stay out of the listing: the tests expect four rows, two from the bank and two from
        // the xml files.
        folder.getChildFile("notes.txt").replaceWithText("not a partset");
    }

    std::unique_ptr<PartsetBrowserComponent> makeBrowser()
    {
        // Hides Gone. The entry is spelled "[FPRT]" while listed paths use "[FPrt]", so the match
        // has to ignore letter case.
        return std::make_unique<PartsetBrowserComponent>(*descriptor, juce::StringArray("[FPRT]/2"),
                                                         registry.findBank("Mix"), mixId, &rig.service,
                                                         registry, rig.files, editor);
    }

    BrowserRig rig;
    PartsetRegistry registry{nullptr};
    PartsetDescriptor* descriptor = nullptr;
    RigEditor editor{rig.actions};
};
} // namespace

TEST_F(PartsetBrowserTest, ListsTheKeptFactoryPartsetsThenTheUsersFilesSortedIgnoringCase)
{
    auto browser = makeBrowser();

    EXPECT_EQ(browser->getListedNames(), juce::StringArray({"Soft", "Loud", "Alpha", "beta"}));
    // A factory path keeps its place in the bank when an earlier partset is hidden: Loud is second
    // in the list but still "[FPrt]/3".
    EXPECT_EQ(browser->getListedPaths(),
              juce::StringArray({"[FPrt]/1", "[FPrt]/3", "[Part]/Mix/Alpha.xml", "[Part]/Mix/beta.xml"}));
    EXPECT_EQ(browser->getDeletedFactoryPartsets(), juce::StringArray("[FPRT]/2"));
    EXPECT_EQ(browser->getWidth(), 230);
    EXPECT_EQ(browser->getHeight(), 300);

    // Set TAV_PARTSET_BROWSER_PNG to a file name to look at the browser.
    if (auto file = juce::SystemStats::getEnvironmentVariable("TAV_PARTSET_BROWSER_PNG", {});
        file.isNotEmpty())
    {
        browser->selectRow(2);
        testsupport::writePng(browser->createComponentSnapshot(browser->getLocalBounds()), juce::File(file));
    }
}

TEST_F(PartsetBrowserTest, SelectingAPartsetAppliesItAsOneStep)
{
    auto browser = makeBrowser();

    struct Case
    {
        int row;
        float level;
    };

    int steps = 0;
    // Rows 0 to 3 are Soft, Loud, Alpha and beta. The order jumps about so that every selection
    // changes the level, and each must add exactly one action.
    for (auto c : {Case{2, 0.75f}, Case{0, 0.25f}, Case{3, 0.5f}, Case{1, 1.0f}})
    {
        browser->selectRow(c.row);
        EXPECT_FLOAT_EQ(rig.parameters.values[0], c.level) << c.row;
        EXPECT_EQ(rig.actions.performed, ++steps);
    }
    EXPECT_TRUE(rig.core.alerts.isEmpty());
}

TEST_F(PartsetBrowserTest, AnUnreadablePartsetIsReportedByTheServiceAndChangesNothing)
{
    // The broken file still has to take row 2. Were it left out, row 2 would be beta and the level
    // would become 0.5 instead of staying at 0.
    juce::File(rig.files.getFolder("Partsets/Mix")).getChildFile("Alpha.xml").replaceWithText("<Partset");
    auto browser = makeBrowser();

    browser->selectRow(2);
    EXPECT_EQ(rig.parameters.values[0], 0.0f);
    EXPECT_EQ(rig.actions.performed, 0);
    EXPECT_EQ(rig.core.alerts.size(), 1);
}

TEST_F(PartsetBrowserTest, OkCancelAndEscapeCloseTheHoverBox)
{
    editor.main.addToDesktop(0);
    editor.main.setVisible(true);

    for (const juce::String way : {"OK", "Cancel", "Escape"})
    {
        SCOPED_TRACE(way);
        auto browser = makeBrowser();
        // Kept because release() empties the unique_ptr when the browser is handed to the box, and
        // the browser is still needed to send it the key or find its buttons.
        auto* shown = browser.get();
        auto box = HoverBox::show(browser.release(), &editor.main, {10, 10, 232, 302}, false);
        ASSERT_NE(box, nullptr);

        if (way == "Escape")
            shown->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        else
            for (auto* child : shown->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*>(child);
                    button != nullptr && button->getName() == way)
                    button->triggerClick();

        // triggerClick only posts the click, so the loop has to run before the box can go; the box
        // pointer turning null is the sign that it closed.
        EXPECT_TRUE(loop.runUntil([&] { return box == nullptr; }));
    }
}

namespace
{
juce::AlertWindow* alertShown()
{
    // Null when nothing is modal or when the modal component is no alert, so the same call serves
    // as a check and as a wait condition.
    return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
}
} // namespace

TEST_F(PartsetBrowserTest, ArrowKeysLoadEveryPartsetTheSelectionPasses)
{
    auto browser = makeBrowser();
    browser->addToDesktop(0);
    browser->setVisible(true);
    auto& tree = browser->getTreeView();
    browser->selectRow(0);
    EXPECT_FLOAT_EQ(rig.parameters.values[0], 0.25f);

    // Going down from Soft passes Loud, Alpha and beta, hence 1, 0.75 and 0.5. With the first
    // selectRow that makes four actions, one for each row reached.
    for (float level : {1.0f, 0.75f, 0.5f})
    {
        tree.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        EXPECT_FLOAT_EQ(rig.parameters.values[0], level);
    }
    EXPECT_EQ(rig.actions.performed, 4);
}

TEST_F(PartsetBrowserTest, DeletingHidesFactoryPartsetsUntilRestoredAndTrashesUserFiles)
{
    testsupport::TempFolder home{"tav-home"};
    ScopedHome scopedHome(home.get());
    const auto trash = home.get().getChildFile(".local/share/Trash/files");
    // On Linux, JUCE moves a file only into a trash folder that already exists, so this has to
    // come before any deletion.
    ASSERT_TRUE(trash.createDirectory());

    editor.main.addToDesktop(0);
    auto browser = makeBrowser();
    browser->addToDesktop(0);
    browser->setVisible(true);
    auto& tree = browser->getTreeView();

    tree.getRootItem()->setSelected(true, true);
    tree.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey));
    EXPECT_EQ(alertShown(), nullptr) << "the root alone is nothing to delete";

    browser->selectRow(0);                                       // Soft, a factory partset
    // The second argument leaves Soft selected, so one deletion covers a factory partset and a
    // file together.
    tree.getRootItem()->getSubItem(3)->setSelected(true, false); // beta, a file
    tree.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey));
    ASSERT_NE(alertShown(), nullptr);
    EXPECT_EQ(messageOf(*alertShown()), "Are you sure you want to remove the selected partsets?");
    alertShown()->triggerButtonClick("No");
    loop.runUntil([] { return alertShown() == nullptr; });
    EXPECT_EQ(browser->getListedNames(), juce::StringArray({"Soft", "Loud", "Alpha", "beta"}));

    tree.keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey));
    alertShown()->triggerButtonClick("Yes");
    loop.runUntil([] { return alertShown() == nullptr; });
    EXPECT_EQ(browser->getListedNames(), juce::StringArray({"Loud", "Alpha"}));
    EXPECT_TRUE(trash.getChildFile("beta.xml").existsAsFile());

    browser.reset();
    // The newly hidden partset is appended to the list the browser was given, and the older entry
    // keeps its spelling. The registry is read after the reset because the list is handed over
    // when the browser goes.
    EXPECT_EQ(registry.getDeletedList("Mix"), juce::StringArray({"[FPRT]/2", "[FPrt]/1"}))
        << "kept when it goes";
    browser = std::make_unique<PartsetBrowserComponent>(*descriptor, registry.getDeletedList("Mix"),
                                                        registry.findBank("Mix"), mixId, &rig.service,
                                                        registry, rig.files, editor);
    EXPECT_EQ(browser->getListedNames(), juce::StringArray({"Loud", "Alpha"}));

    browser->restoreFactoryPartsets();
    // Restoring brings back both hidden factory partsets, also Gone, which was hidden from the
    // start. The file beta stays away because it was moved to the trash.
    EXPECT_EQ(browser->getListedNames(), juce::StringArray({"Soft", "Gone", "Loud", "Alpha"}));
}
