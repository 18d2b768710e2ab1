/*
 * Drives a panel that shows a library as a tree with an information pane, and checks what it
 * displays, stores and reports. The fixture builds the library over a temporary folder, and
 * makePanel adds a panel whose preferences are backed by one settings dictionary. A test acts on
 * rows, the panel's size or the preferences, then finds components by ID and reads the rows back.
 * The settings outlive a panel, so a test can destroy it and make another to see what was kept.
 */
#include "support/MessageLoop.h"
#include "support/TempFolder.h"
#include "support/XErrors.h"

#include "foundation/settings/Dictionary.h"
#include "library/Library.h"
#include "ui/library/BuildingBlocksPanel.h"
#include "ui/library/BuildingBlocksPanelPrefs.h"
#include "widgets/buttons/ToggleButton.h"
#include "widgets/layout/SplitterBar.h"
#include "widgets/layout/TitleContainerComp.h"
#include "widgets/text/TextDisplay.h"

#include <gtest/gtest.h>

namespace
{

// Searches depth first. Only components attached at the moment are found, so a part the panel has
// taken out gives null.
juce::Component* findInPanel(juce::Component& parent, const juce::String& id)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getComponentID() == id)
            return child;
        if (auto* found = findInPanel(*child, id))
            return found;
    }
    return nullptr;
}

/** A fragment document whose graph holds one module, with a panel area when asked. */
juce::String panelFragmentText(const juce::String& info, bool withPanel)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Fragment><Version>1</Version><Info>" + info +
           "</Info><GraphArea><X>0</X><Y>0</Y><Width>100</Width><Height>30</Height></GraphArea>" +
           (withPanel ? "<PanelArea><X>0</X><Y>0</Y><Width>50</Width><Height>50</Height></PanelArea>" : "") +
           "</Fragment>";
}

struct Activations : library::BuildingBlocksPanel::Listener
{
    void fragmentActivated(library::BuildingBlocksPanel&, const library::LibFragment* fragment) override
    {
        names.add(fragment->getName());
    }

    juce::StringArray names;
};

class BuildingBlocksPanelTest : public ::testing::Test
{
protected:
    BuildingBlocksPanelTest()
    {
        // Made before the library that is created over it, so the library starts from an existing,
        // empty folder.
        fragments.createDirectory();
        library = library::createLibrary(fragments.getFullPathName());
    }

    ~BuildingBlocksPanelTest() override
    {
        // Members are destroyed in reverse order, so activations would go before the panel that
        // has it as a listener. Resetting the panel here lets it go while its listener,
        // preferences and library still exist.
        panel.reset();
        prefs.reset();
    }

    library::BuildingBlocksPanel& makePanel(int height, const library::LibraryFilter* filter = nullptr)
    {
        // The preferences carry over from one panel to the next unless a test resets them, and
        // only then are they built afresh from the settings.
        if (prefs == nullptr)
            prefs = std::make_unique<library::BuildingBlocksPanelPrefs>(pageSettings);
        // An old panel is destroyed only after the new one is made. Reset it first if the new
        // panel is to see what the old one leaves in the settings.
        panel = library::BuildingBlocksPanel::create(prefs->getPalette(), *library, *prefs, filter);
        panel->setSize(260, height);
        panel->addListener(&activations);
        return *panel;
    }

    juce::TreeView& tree() { return *dynamic_cast<juce::TreeView*>(findInPanel(*panel, "tree")); }

    /** The information pane, or null while it is not shown. */
    juce::Component* infoPane()
    {
        auto* info = findInPanel(*panel, "info");
        return info != nullptr && info->getParentComponent() == panel.get() ? info : nullptr;
    }

    /** The names of the rows the tree shows, indented by depth. */
    juce::StringArray rows()
    {
        juce::StringArray names;
        for (int i = 0; i < tree().getNumRowsInTree(); ++i)
        {
            // The identifier is a path with a slash before each name. A top row has two, one for
            // the hidden root and one for itself, so its indent is 0; Maths inside Built-in has
            // three and gets one space.
            auto* item = tree().getItemOnRow(i);
            names.add(juce::String::repeatedString(
                          " ", item->getItemIdentifierString().retainCharacters("/").length() - 2) +
                      item->getUniqueName());
        }
        return names;
    }

    // Looks only at rows the tree shows, so an item in a closed folder gives null until its
    // parents are opened.
    juce::TreeViewItem* rowNamed(const juce::String& name)
    {
        for (int i = 0; i < tree().getNumRowsInTree(); ++i)
            if (tree().getItemOnRow(i)->getUniqueName() == name)
                return tree().getItemOnRow(i);
        return nullptr;
    }

    void open(const juce::String& name)
    {
        auto* item = rowNamed(name);
        // A failed ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_NE(item, nullptr) << name;
        item->setOpen(true);
    }

    testsupport::MessageLoop loop;
    testsupport::TempFolder home;
    juce::File fragments = home.get().getChildFile("Fragments");
    std::unique_ptr<library::Library> library;
    Dictionary pageSettings;
    std::unique_ptr<library::BuildingBlocksPanelPrefs> prefs;
    std::unique_ptr<library::BuildingBlocksPanel> panel;
    Activations activations;
};

} // namespace

// Two conditions decide: the height must exceed 180 and the stored flag must be set. A lack of
// height leaves the flag alone, so the toggle is still on at 150.
TEST_F(BuildingBlocksPanelTest, TheInformationPaneShowsOnlyInPanelsHigherThan180Pixels)
{
    makePanel(180);
    EXPECT_EQ(infoPane(), nullptr);

    panel->setSize(260, 181);
    ASSERT_NE(infoPane(), nullptr);
    EXPECT_EQ(findInPanel(*panel, "splitter")->getParentComponent(), panel.get());

    panel->setSize(260, 150);
    EXPECT_EQ(infoPane(), nullptr);
    auto* toggle = dynamic_cast<mivo::ToggleButton*>(findInPanel(*panel, "infoToggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->getToggleState());
    toggle->setToggleState(false, true);
    EXPECT_FALSE(prefs->isInfoPanelVisible()) << "the toggle still sets the stored flag";

    // The height would now allow the pane, so the flag alone keeps it hidden.
    panel->setSize(260, 400);
    EXPECT_EQ(infoPane(), nullptr);
    prefs->setInfoPanelVisible(true);
    EXPECT_NE(infoPane(), nullptr);
    EXPECT_TRUE(toggle->getToggleState()) << "the button follows the prefs";
}

TEST_F(BuildingBlocksPanelTest, DraggingThePaneBelow60PixelsHidesItAndDraggingItUpShowsIt)
{
    makePanel(400);
    // The panel receives splitter moves through this base, so the test can send them without a bar
    // or a mouse.
    auto* splitter = dynamic_cast<SplitterBar::Listener*>(panel.get());
    ASSERT_NE(splitter, nullptr);

    splitter->splitterDragged(nullptr, 59);
    EXPECT_FALSE(prefs->isInfoPanelVisible());
    EXPECT_EQ(infoPane(), nullptr);

    splitter->splitterDragged(nullptr, 60);
    EXPECT_TRUE(prefs->isInfoPanelVisible());
    ASSERT_NE(infoPane(), nullptr);
    // The 60 passed in only decides that the pane shows. No height was stored beforehand, and the
    // pane comes back at 200.
    EXPECT_EQ(infoPane()->getHeight(), 200) << "the bar keeps its own position within the limits";
}

TEST_F(BuildingBlocksPanelTest, TheStoredPaneHeightIsHeldBetween120AndThePanelLess60)
{
    // In a panel of 400 the upper limit is 400 - 60 = 340, so 600 is cut to 340 and the pane
    // starts at y 60.
    const struct
    {
        int stored;
        int shown;
    } cases[] = {{50, 120}, {600, 340}, {200, 200}};

    for (auto c : cases)
    {
        SCOPED_TRACE(c.stored);
        // Written straight into the settings while the prefs live on through the loop, so each new
        // panel has to take its height from the stored value.
        pageSettings.getGroup("palette").setInt("height", c.stored);
        makePanel(400);
        ASSERT_NE(infoPane(), nullptr);
        EXPECT_EQ(infoPane()->getBounds(), juce::Rectangle<int>(0, 400 - c.shown, 260, c.shown));
        EXPECT_EQ(findInPanel(*panel, "tree")->getParentComponent()->getHeight(), 400 - c.shown - 1);
        panel.reset();
        // The height as held is what is stored, so 600 has become 340 once the panel is gone.
        EXPECT_EQ(pageSettings.getGroup("palette").getInt("height", 0), c.shown);
    }
}

TEST_F(BuildingBlocksPanelTest, TheOpenFoldersAndTheInfoFlagAreKeptInThePalette)
{
    makePanel(400);
    EXPECT_EQ(rows(), juce::StringArray("Built-in", "External"));
    open("Built-in");
    open("Maths");
    prefs->setInfoPanelVisible(false);
    // Both go before the settings are read, so the next makePanel must build new prefs from what
    // was stored.
    panel.reset();
    prefs.reset();

    // Each default is the opposite of the value expected, so a missing entry fails the test.
    EXPECT_FALSE(pageSettings.getGroup("palette").getBool("infoPanelVisible", true));
    EXPECT_TRUE(pageSettings.getGroup("palette").getBool("visible", false));
    ASSERT_NE(pageSettings.getGroup("palette").getXml("treeState"), nullptr);

    makePanel(400);
    EXPECT_FALSE(prefs->isInfoPanelVisible());
    EXPECT_EQ(infoPane(), nullptr);
    EXPECT_TRUE(rowNamed("Maths")->isOpen());
    // The row exists only if Built-in and Maths were both opened again.
    EXPECT_NE(rowNamed("add"), nullptr);
}

TEST_F(BuildingBlocksPanelTest, ReturnOpensAFolderOrActivatesAFragmentAndSelectionShowsTheDescription)
{
    makePanel(400);
    const juce::KeyPress returnKey(juce::KeyPress::returnKey);
    EXPECT_FALSE(panel->keyPressed(returnKey)) << "nothing selected: passed on";

    auto* builtIn = rowNamed("Built-in");
    // The second argument deselects other rows first, so Return has one row to act on. On a folder
    // it toggles between open and closed.
    builtIn->setSelected(true, true);
    EXPECT_TRUE(panel->keyPressed(returnKey));
    EXPECT_TRUE(builtIn->isOpen());
    EXPECT_TRUE(panel->keyPressed(returnKey));
    EXPECT_FALSE(builtIn->isOpen());

    builtIn->setOpen(true);
    open("Maths");
    auto* add = rowNamed("add");
    ASSERT_NE(add, nullptr);
    add->setSelected(true, true);
    auto* info = dynamic_cast<TitleContainerComp*>(infoPane());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getTitle()->getLabel().getTitle(), "add");
    EXPECT_TRUE(dynamic_cast<TextDisplay*>(findInPanel(*panel, "infoText"))->getText().isNotEmpty());

    EXPECT_TRUE(panel->keyPressed(returnKey));
    EXPECT_EQ(activations.names, juce::StringArray("add"));
    EXPECT_FALSE(panel->keyPressed(juce::KeyPress('a'))) << "other keys are passed on";

    EXPECT_EQ(add->getDragSourceDescription().toString(), "lib://Library/Built-in/Maths/add");
    EXPECT_TRUE(rowNamed("Maths")->getDragSourceDescription().isVoid()) << "folders are not dragged";
}

TEST_F(BuildingBlocksPanelTest, FoldersComeFirstThenEachKindByNameIgnoringCase)
{
    fragments.getChildFile("C").createDirectory();
    fragments.getChildFile("b").createDirectory();
    fragments.getChildFile("b").getChildFile("inside.frag").replaceWithText(panelFragmentText("x", false));
    fragments.getChildFile("Zeta.frag").replaceWithText(panelFragmentText("z", false));
    fragments.getChildFile("alpha.frag").replaceWithText(panelFragmentText("a", false));
    makePanel(400);

    open("External");
    // An order that minds case would put C before b and Zeta before alpha.
    EXPECT_EQ(rows(), juce::StringArray({"Built-in", "External", " b", " C", " alpha", " Zeta"}));
    EXPECT_TRUE(rowNamed("b")->mightContainSubItems());
    EXPECT_FALSE(rowNamed("C")->mightContainSubItems()) << "an empty folder has no open button";

    fragments.getChildFile("Zeta.frag").deleteFile();
    // Closing and opening the folder reads the disk again, which is what drops Zeta.
    rowNamed("External")->setOpen(false);
    open("External");
    EXPECT_EQ(rows(), juce::StringArray({"Built-in", "External", " b", " C", " alpha"}));

    fragments.getChildFile("b").getChildFile("inside.frag").deleteFile();
    EXPECT_FALSE(rowNamed("b")->mightContainSubItems()) << "asked again, the folder is read again";
}

TEST_F(BuildingBlocksPanelTest, ThePanelPagesFilterShowsOnlyItemsWithAPanel)
{
    // Written after the library read the folder: the filter must not judge it by what it held then.
    fragments.getChildFile("Knob.frag").replaceWithText(panelFragmentText("k", true));
    fragments.getChildFile("Plain.frag").replaceWithText(panelFragmentText("p", false));
    // Deep holds no fragment directly, only one inside Deeper, so it stays listed only if the
    // filter looks through subfolders.
    fragments.getChildFile("Deep").getChildFile("Deeper").createDirectory();
    fragments.getChildFile("Deep")
        .getChildFile("Deeper")
        .getChildFile("Pad.frag")
        .replaceWithText(panelFragmentText("pad", true));
    library::OnlyFragmentsWithPanels filter;
    makePanel(400, &filter);

    open("Built-in");
    open("External");
    EXPECT_EQ(rows(), juce::StringArray({"Built-in", " Component", " Macro", "External", " Deep", " Knob"}));
    open("Macro");
    EXPECT_EQ(rowNamed("Macro")->getNumSubItems(), 1) << "of the macro types only the macro itself";
}

TEST_F(BuildingBlocksPanelTest, OnlyTheUsersItemsOfferShowDirectory)
{
    fragments.getChildFile("Mine.frag").replaceWithText(panelFragmentText("m", false));
    makePanel(400);
    testsupport::ignoreXErrors();
    panel->addToDesktop(0);
    panel->setVisible(true);
    open("Built-in");
    open("Maths");
    open("External");

    for (auto [name, offers] :
         {std::pair<const char*, bool>{"add", false}, {"Maths", false}, {"Mine", true}, {"External", true}})
    {
        SCOPED_TRACE(name);
        auto* item = rowNamed(name);
        ASSERT_NE(item, nullptr);
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::MouseEvent rightClick(source, {}, juce::ModifierKeys::rightButtonModifier, 0.0f, 0.0f,
                                          0.0f, 0.0f, 0.0f, &tree(), &tree(), juce::Time::getCurrentTime(),
                                          {}, juce::Time::getCurrentTime(), 1, false);
        item->itemClicked(rightClick);
        // The call returns true if a menu was open, so it both detects the menu and closes it
        // before the next row.
        EXPECT_EQ(juce::PopupMenu::dismissAllActiveMenus(), offers);
        // The condition never holds, so this just lets the loop handle pending messages before the
        // next click.
        loop.runUntil([] { return false; }, 20);
    }
}
