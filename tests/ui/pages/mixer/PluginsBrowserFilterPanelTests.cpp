// The filter panel above the plug-in browser's tree and the browser's
// column: what the controls change, the creator menu, the search with its
// keys, and the layout.

#include "PluginsBrowserRig.h"

#include "foundation/resources/FontHolder.h"
#include "widgets/controls/ShadowBar.h"

using browserrig::BroadcastCounter;
using browserrig::Browser;
using browserrig::plugin;

namespace
{
using Rows = std::vector<juce::String>;
using Panel = PluginsBrowser::FilterPanel;

// Sets the text without a change message and applies it at once, so the tests need not run the
// message loop.
void typeSearch(Panel& panel, const juce::String& text)
{
    panel.getSearch().getEditor().setText(text, false);
    panel.applySearch();
}

// "(none)" stands both for an empty selection and for a selected item that is no BrowserNode; the
// cast gives null in either case.
juce::String selectedName(PluginsBrowser& b)
{
    auto* node = dynamic_cast<BrowserNode*>(b.getTree().getSelectedItem(0));
    return node == nullptr ? juce::String("(none)") : node->getName();
}
} // namespace

// Formats without a toggle leave no gap: the second format's toggle stands at 72, where the row
// begins.
TEST_F(Browser, WithOnlyVstTheFormatRowHasOneToggleAtSeventyTwo)
{
    EXPECT_NE(panel().getFormatToggle(1), nullptr);
    for (int i : {0, 2, 3})
        EXPECT_EQ(panel().getFormatToggle(i), nullptr) << Panel::formatNames[static_cast<size_t>(i)];
    EXPECT_EQ(panel().getFormatToggle(1)->getBounds(), juce::Rectangle<int>(72, 32, 42, 22));
    EXPECT_EQ(panel().getFormatToggle(1)->getText(), "VST");
}

TEST_F(Browser, ThePanelIsLaidOutInItsRows)
{
    const int w = panel().getWidth();
    // Guards the widths below, which are taken from w. The search field starts at 24 and is w - 32
    // wide, so it ends 8 pixels before the panel does.
    ASSERT_GT(w, 100);
    EXPECT_EQ(panel().getDisclosure().getBounds(), juce::Rectangle<int>(6, 10, 11, 11));
    EXPECT_EQ(panel().getSearch().getBounds(), juce::Rectangle<int>(24, 4, w - 32, 24));
    // The four buttons start at 32, 54, 76 and 98, the tops of the four option rows to their
    // right.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(panel().getGroupButton(i).getBounds(), juce::Rectangle<int>(0, 32 + 22 * i, 64, 20)) << i;
    EXPECT_EQ(panel().getSynthToggle().getBounds(), juce::Rectangle<int>(72, 54, 42, 22));
    // Neighbours share two pixels: the synth toggle spans 72 to 114 and this one starts at 112.
    // The last row does the same at 136.
    EXPECT_EQ(panel().getFxToggle().getBounds(), juce::Rectangle<int>(112, 54, 42, 22));
    // Position and height are compared without the width, because the button is as wide as its
    // text needs.
    const auto creator = panel().getCreatorButton().getBounds();
    EXPECT_EQ(creator.getPosition(), juce::Point<int>(72, 76));
    EXPECT_EQ(creator.getHeight(), 22);
    EXPECT_EQ(panel().getFavouriteToggle().getBounds(), juce::Rectangle<int>(72, 98, 66, 22));
    EXPECT_EQ(panel().getOtherToggle().getBounds(), juce::Rectangle<int>(136, 98, 46, 22));
}

TEST_F(Browser, TheDisclosureShowsTheOptionsAndTheColumnIs126Or32High)
{
    auto& contents = *dynamic_cast<PluginsBrowser::Contents*>(browser().getTitleContainer().getContent());
    const int h = contents.getHeight();
    EXPECT_EQ(panel().getHeight(), 126);
    // The shadow covers 126 to 132 and the tree starts at 128, so the two overlap by four pixels.
    // With the options closed the tree keeps its distance of two: 32 + 2 = 34.
    EXPECT_EQ(contents.getShadow().getBounds(), juce::Rectangle<int>(0, 126, contents.getWidth(), 6));
    EXPECT_EQ(browser().getTree().getBounds(), juce::Rectangle<int>(0, 128, contents.getWidth(), h - 128));

    panel().getDisclosure().setOpen(false, true);
    EXPECT_FALSE(filters().showOptions);
    EXPECT_EQ(panel().getHeight(), 32);
    EXPECT_EQ(browser().getTree().getY(), 34);
    EXPECT_EQ(panel().getGroupButton(0).getParentComponent(), nullptr) << "the options leave the panel";
    EXPECT_EQ(panel().getSynthToggle().getParentComponent(), nullptr);

    panel().getDisclosure().setOpen(true, true);
    EXPECT_EQ(panel().getHeight(), 126);
    // Opening again puts the options back into the same panel.
    EXPECT_EQ(panel().getCreatorButton().getParentComponent(), &panel());
}

TEST_F(Browser, TogglingVstAddsAndRemovesItOnceAndARestartRestoresTheToggles)
{
    Dictionary settings;
    {
        // The browser lives in this block because its filters reach the settings when it is
        // destroyed; the text checked after the block is what a restart would find.
        auto b = makeBrowser(settings);
        auto& vst = *b->getFilterPanel().getFormatToggle(1);
        BroadcastCounter counter;
        b->getFilters().addListener(&counter);
        vst.setToggleState(false, true);
        EXPECT_EQ(b->getFilters().hiddenFormats, std::set<juce::String>{"VST"});
        EXPECT_EQ(counter.calls, 1);
        // A change of another toggle must leave the hidden format as it is.
        b->getFilterPanel().getFxToggle().setToggleState(false, true);
        EXPECT_EQ(b->getFilters().hiddenFormats, std::set<juce::String>{"VST"}) << "still once";
        vst.setToggleState(true, true);
        EXPECT_TRUE(b->getFilters().hiddenFormats.empty());
        // Leaves VST and effects off and synths on, so the second browser has both states to
        // restore.
        vst.setToggleState(false, true);
        // The counter is destroyed before the browser, so it has to stop listening first.
        b->getFilters().removeListener(&counter);
    }
    EXPECT_EQ(settings.getText("hideformats", {}), "VST");
    auto b = makeBrowser(settings);
    EXPECT_FALSE(b->getFilterPanel().getFormatToggle(1)->getToggleState());
    EXPECT_FALSE(b->getFilterPanel().getFxToggle().getToggleState());
    EXPECT_TRUE(b->getFilterPanel().getSynthToggle().getToggleState());
}

TEST_F(Browser, SynthAndFxOffEmptyTheTree)
{
    offer({plugin("Reverb", "Acme", false), plugin("Kars", "DISTRHO", true)});
    panel().getSynthToggle().setToggleState(false, true);
    // Rows in brackets are folders. Once its last plug-in is hidden the folder goes too, so the
    // tree ends up empty and not with a bare "[VST]".
    EXPECT_EQ(rows(), (Rows{"[VST]", "Reverb"}));
    panel().getFxToggle().setToggleState(false, true);
    EXPECT_TRUE(rows().empty());
}

TEST_F(Browser, TheGroupingButtonsSetTheGrouping)
{
    offer({plugin("Reverb", "Acme", false)});
    BroadcastCounter counter;
    filters().addListener(&counter);
    pointerinput::click(panel().getGroupButton(2));
    // The folder now bears the maker's name, so the tree was rebuilt by the same click.
    EXPECT_EQ(filters().groupBy, PluginFilters::byCreator);
    EXPECT_EQ(rows(), (Rows{"[Acme]", "Reverb"}));
    EXPECT_EQ(counter.calls, 1);
    pointerinput::click(panel().getGroupButton(2));
    EXPECT_EQ(counter.calls, 1) << "the same grouping again broadcasts nothing";
    filters().removeListener(&counter);
}

TEST_F(Browser, TheCreatorMenuListsEachMakerOnceAfterAll)
{
    offer({plugin("Reverb", "acme", false), plugin("Chorus", "acme", false), plugin("Kars", "DISTRHO", true),
           plugin("Delay", "Bolt", false)});
    const auto names = panel().getCreatorNames();
    // Sorted without regard to case: by character codes "Bolt" and "DISTRHO" would come before
    // "acme". The maker with two plug-ins appears once.
    EXPECT_EQ(names, juce::StringArray({"acme", "Bolt", "DISTRHO"}));
    std::vector<std::pair<int, juce::String>> items;
    const auto menu = Panel::makeCreatorMenu(names);
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.emplace_back(it.getItem().itemID, it.getItem().text);
    // A maker's id is its place in the list plus one. JUCE returns 0 for a menu closed without a
    // choice, so 0 stays free and "All" gets -1.
    EXPECT_EQ(items, (std::vector<std::pair<int, juce::String>>{
                         {-1, "All"}, {1, "acme"}, {2, "Bolt"}, {3, "DISTRHO"}}));
}

TEST_F(Browser, ACreatorChoiceFiltersUntilAllAndAllWhileEmptyBroadcastsNothing)
{
    offer({plugin("Reverb", "Acme", false), plugin("Kars", "DISTRHO", true)});
    BroadcastCounter counter;
    filters().addListener(&counter);
    const juce::StringArray names{"Acme", "Gone"};
    // No creator is set yet, so "All" changes nothing and must stay silent.
    panel().applyCreatorChoice(-1, names);
    EXPECT_EQ(counter.calls, 0);
    // With two names the valid ids are -1, 1 and 2. These are a dismissed menu, one past the end
    // and an unknown negative, and they must neither change the filter nor index the list.
    for (int ignored : {0, 3, -2})
        panel().applyCreatorChoice(ignored, names);
    EXPECT_EQ(counter.calls, 0);

    // Id 2 picks the second name, "Gone", which belongs to no plug-in on offer.
    panel().applyCreatorChoice(2, names);
    EXPECT_EQ(filters().creator, "Gone");
    EXPECT_EQ(panel().getCreatorButton().getText(), "Gone");
    // The expected width is measured with the button's font, as a fixed number would depend on how
    // the font is rendered.
    const auto font = FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(-2));
    EXPECT_EQ(panel().getCreatorButton().getBounds(),
              juce::Rectangle<int>(72, 76, font.getStringWidth("Gone") + 32, 22))
        << "sized to its text";
    EXPECT_TRUE(rows().empty()) << "a maker without plug-ins left shows nothing";
    panel().applyCreatorChoice(-1, names);
    EXPECT_EQ(panel().getCreatorButton().getText(), "All");
    EXPECT_EQ(rows(), (Rows{"[VST]", "Kars", "Reverb"}));
    // One broadcast for choosing "Gone" and one for going back to "All"; the ignored ids added
    // none.
    EXPECT_EQ(counter.calls, 2);
    EXPECT_EQ(panel().getCreatorButton().getHeight(), 22);
    filters().removeListener(&counter);
}

TEST_F(Browser, TheSearchFiltersTrimmedAndSelectsTheFirstMatchingRow)
{
    offer({plugin("Reverb", "Acme", false), plugin("Kars", "DISTRHO", true),
           plugin("Karma FX", "Acme", false)});
    typeSearch(panel(), "  kar ");
    EXPECT_EQ(filters().searchText, "kar");
    EXPECT_EQ(rows(), (Rows{"[VST]", "Karma FX", "Kars"}));
    // The folder comes first but its name does not hold "kar", so the selection goes to the first
    // row whose own name does.
    EXPECT_EQ(selectedName(browser()), "Karma FX");

    typeSearch(panel(), "xyz");
    EXPECT_TRUE(rows().empty());

    typeSearch(panel(), "   ");
    EXPECT_TRUE(filters().searchText.isEmpty());
    // Spaces alone are trimmed to nothing, so all three plug-ins are back under their folder, four
    // rows in all.
    EXPECT_EQ(rows().size(), 4u);
    EXPECT_EQ(selectedName(browser()), "VST") << "every row matches an empty text";

    // Reverb is the last of the rows left by the next search, so finding it still selected cannot
    // be mistaken for a jump to the first row.
    item("Reverb")->setSelected(true, true);
    typeSearch(panel(), "ACME");
    EXPECT_EQ(rows(), (Rows{"[VST]", "Karma FX", "Reverb"})) << "the maker matches";
    EXPECT_EQ(selectedName(browser()), "Reverb") << "no name holds the text: the selection stays";
}

TEST_F(Browser, TypingInTheSearchFieldFiltersOnALaterMessage)
{
    offer({plugin("Reverb", "Acme", false), plugin("Kars", "DISTRHO", true)});
    // Here the change message is sent, as when a user types, so the field's own delayed path is
    // tested and not a direct call.
    panel().getSearch().getEditor().setText(" kars", true);
    EXPECT_TRUE(filters().searchText.isEmpty()) << "nothing changes while the keystroke is handled";
    // Runs the message loop in slices of 5 ms, for about a second at most, and stops as soon as
    // the text has arrived.
    for (int i = 0; i < 200 && filters().searchText.isEmpty(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    EXPECT_EQ(filters().searchText, "kars");
    EXPECT_EQ(rows(), (Rows{"[VST]", "Kars"}));
    EXPECT_EQ(selectedName(browser()), "Kars");
}

TEST_F(Browser, UpDownAndReturnMoveThroughTheTreeAndAddOnlyPlugins)
{
    offer({plugin("Reverb", "Acme", false), plugin("Kars", "DISTRHO", true)});
    auto& track = addTracks(1);
    // An empty search selects the top row, the folder, which gives the keys below a known start.
    typeSearch(panel(), "");
    EXPECT_EQ(selectedName(browser()), "VST");

    // Return counts as handled even on a folder, through the panel and through the tree alike,
    // though it adds nothing.
    EXPECT_TRUE(panel().keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_TRUE(browser().getTree().keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(track.getNumPlugins(), 0) << "a folder adds nothing";

    EXPECT_TRUE(panel().keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(selectedName(browser()), "Kars");
    // From Kars the first of these reaches Reverb and the second has nowhere to go, so the
    // selection neither wraps nor vanishes.
    panel().keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    panel().keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(selectedName(browser()), "Reverb") << "clamped at the last row";
    panel().keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_EQ(selectedName(browser()), "Kars");

    // Kars is selected: Return adds it once through the panel and once more through the tree, so
    // the same plug-in may be in a track twice.
    panel().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(track.getNumPlugins(), 1);
    browser().getTree().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(track.getNumPlugins(), 2);
    EXPECT_FALSE(panel().keyPressed(juce::KeyPress('a'))) << "other keys go on to the parents";
}

TEST_F(Browser, ShowingThePluginBrowserPutsTheFocusInTheSearchField)
{
    // A pane of its own on the desktop, where the focus can go; it hears the controller as the page's does.
    Dictionary settings;
    auto pane = makeBrowser(settings);
    // A component can hold the keyboard focus only when it is showing in a window, hence the
    // desktop.
    pane->addToDesktop(0);
    pane->setVisible(true);
    // Hidden first, so that the controller's call has something to show and the flag checked
    // afterwards is its doing.
    configuration().setBrowserVisible(false);
    controller().showPluginBrowser();
    EXPECT_TRUE(configuration().browserVisible);
    // Passing false asks about the editor itself and leaves its children out.
    EXPECT_TRUE(pane->getFilterPanel().getSearch().getEditor().hasKeyboardFocus(false));
    pane->removeFromDesktop();
}
