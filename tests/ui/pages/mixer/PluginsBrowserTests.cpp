// The plug-in browser's tree: grouping, items kept across rebuilds, the
// favourite star, activation into the mixer, the drag description and the
// stored openness state, bounded before use.

#include "PluginsBrowserRig.h"

#include "foundation/files/OutsideXml.h"
#include "hosting/mixer/Track.h"

using browserrig::Browser;
using browserrig::plugin;

namespace
{
using Rows = std::vector<juce::String>;
}

// Grouping follows the value in the filters: the same three plug-ins are listed again for each
// case, and the rows must come out sorted by folder and, inside each folder, by name.
TEST_F(Browser, EachGroupingMakesItsFoldersSortedWithThePluginsInside)
{
    // Delay has no maker, so grouping by creator has to cope with an empty folder name, shown as
    // "[]" and sorted in front of "[Acme]".
    offer({plugin("Reverb", "Acme", false), plugin("Kars", "DISTRHO", true),
           plugin("Delay", "", false, "LADSPA")});
    struct Case
    {
        int groupBy;
        Rows rows;
    };
    // No plug-in is a favourite here, so favourite grouping makes just "[Other]". The last case
    // uses 7, which is none of the groupings, and expects the same rows as byFormat, so a stray
    // number still gives a usable tree.
    const Case cases[] = {
        {PluginFilters::byFormat, {"[LADSPA]", "Delay", "[VST]", "Kars", "Reverb"}},
        {PluginFilters::byType, {"[FX]", "Delay", "Reverb", "[Synth]", "Kars"}},
        {PluginFilters::byCreator, {"[]", "Delay", "[Acme]", "Reverb", "[DISTRHO]", "Kars"}},
        {PluginFilters::byFavourite, {"[Other]", "Delay", "Kars", "Reverb"}},
        {7, {"[LADSPA]", "Delay", "[VST]", "Kars", "Reverb"}},
    };
    for (const auto& c : cases)
    {
        // Writing the field alone tells nobody; the broadcast makes the browser regroup. The rows
        // are read straight afterwards, so the rebuild has to be finished when broadcast()
        // returns.
        filters().groupBy = c.groupBy;
        filters().broadcast();
        EXPECT_EQ(rows(), c.rows) << "grouping " << c.groupBy;
    }
}

TEST_F(Browser, RegroupingReplacesTheFoldersAndTheirItemsWhileAFilterChangeKeepsWhatStays)
{
    offer({plugin("Reverb", "Acme", false), plugin("Kars", "DISTRHO", true)});
    // The item's address is kept to prove identity: later lookups must return this same object,
    // not an equal one made anew.
    auto* kars = item("Kars");
    kars->setSelected(true, true);
    folder(browser(), "VST")->setOpen(false);

    offer({plugin("Chorus", "Acme", false)});
    EXPECT_EQ(item("Kars"), kars) << "a new plug-in keeps the other items";
    EXPECT_TRUE(kars->isSelected());
    EXPECT_FALSE(folder(browser(), "VST")->isOpen()) << "and their openness";
    // The known list finds its entry by the description's file and id, so a description built
    // afresh from the same arguments is enough. Dispatching the pending message delivers the
    // change now instead of on a later turn of the message loop.
    known().removeType(plugin("Reverb", "Acme", false));
    known().dispatchPendingMessages();
    EXPECT_EQ(item("Reverb"), nullptr) << "a removed plug-in goes at once";
    EXPECT_EQ(item("Kars"), kars);
    offer({plugin("Reverb", "Acme", false)});

    // After this regrouping the old pointer must not be used again, as the items are replaced with
    // their folders. The VST folder was closed, yet the rows below show the new folders' contents,
    // so new folders start open.
    filters().groupBy = PluginFilters::byType;
    filters().broadcast();
    EXPECT_EQ(folder(browser(), "VST"), nullptr);
    EXPECT_EQ(rows(), (Rows{"[FX]", "Chorus", "Reverb", "[Synth]", "Kars"}));
}

TEST_F(Browser, AStarClickUnderFavouriteGroupingMovesThePluginAtOnce)
{
    offer({plugin("Reverb", "Acme", false), plugin("Kars", "DISTRHO", true)});
    filters().groupBy = PluginFilters::byFavourite;
    filters().broadcast();
    auto* kars = item("Kars");
    // starArea works from the row's width and height alone, so its centre is a point inside the
    // row, which is what itemClicked expects. The first click keeps the star's y and moves x to
    // 30, so x alone decides that it misses.
    const auto area = kars->getItemPosition(false);
    const auto star = PluginNode::starArea(area.getWidth(), area.getHeight()).getCentre();

    kars->itemClicked(pointerinput::mouseAt(browser().getTree(), {30, star.y}, {30, star.y}));
    EXPECT_EQ(rows(), (Rows{"[Other]", "Kars", "Reverb"})) << "a click beside the star changes nothing";

    kars->itemClicked(pointerinput::mouseAt(browser().getTree(), star, star));
    EXPECT_EQ(rows(), (Rows{"[Favourite]", "Kars", "[Other]", "Reverb"}));
    // A favourite is remembered as name, maker and format joined by hyphens, not by its tree item,
    // so it can outlive a rebuild.
    EXPECT_TRUE(filters().favourites.count("Kars-DISTRHO-VST"));

    // Kars is looked up again because the last click moved it to another folder, and the old
    // pointer may no longer be its item.
    item("Kars")->itemClicked(pointerinput::mouseAt(browser().getTree(), star, star));
    EXPECT_EQ(rows(), (Rows{"[Other]", "Kars", "Reverb"}));
}

TEST_F(Browser, ThePluginShowsItsFormatAndSameNamesOfTwoFormatsStayApart)
{
    // Name, maker and id are equal in all three. The rig puts the format into the file path, which
    // keeps the known list from taking them for duplicates of one another.
    offer({plugin("Echo", "Acme", false, "AudioUnit"), plugin("Echo", "Acme", false, "VST"),
           plugin("Echo", "Acme", false, "VST3")});
    filters().groupBy = PluginFilters::byCreator;
    filters().broadcast();
    auto& maker = *folder(browser(), "Acme");
    ASSERT_EQ(maker.getNumSubItems(), 3);
    // Sets drop repeats, so three entries after three inserts prove that the values differ,
    // whatever the order of the items.
    std::set<juce::String> labels, identifiers;
    for (int i = 0; i < 3; ++i)
    {
        auto& p = dynamic_cast<PluginNode&>(*maker.getSubItem(i));
        labels.insert(p.getFormatLabel());
        identifiers.insert(p.getUniqueName());
        EXPECT_EQ(p.getDragSourceDescription().toString(), p.getDescription().createIdentifierString());
    }
    EXPECT_EQ(labels, (std::set<juce::String>{"AU", "VST", "VST3"}));
    EXPECT_EQ(identifiers.size(), 3u);
    EXPECT_TRUE(maker.getDragSourceDescription().isVoid()) << "folders are not dragged";
}

TEST_F(Browser, TheSelectionFillsItsRowFromTheTreesLeftEdge)
{
    offer({plugin("Reverb", "Acme", false), plugin("Kars", "DISTRHO", true)});
    auto& tree = browser().getTree();
    item("Kars")->setSelected(true, true);
    // The tree lays its rows out on its next update.
    for (int i = 0; i < 100 && item("Kars")->getItemPosition(true).isEmpty(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    const auto kars = item("Kars")->getItemPosition(true);
    const auto reverb = item("Reverb")->getItemPosition(true);
    ASSERT_GT(kars.getX(), 4) << "a plug-in row is indented";
    // The snapshot is taken at scale 1, so a row position relative to the tree can be used
    // directly as a pixel position.
    const auto image = tree.createComponentSnapshot(tree.getLocalBounds(), true, 1.0f);
    // Sampled along each row's top line, clear of icons and text.
    const auto selected = image.getPixelAt(kars.getX() + 24, kars.getY() + 1);
    ASSERT_TRUE(selected.isOpaque());
    // These are the two ends of the indent. With the row starting beyond x 4, the second sample is
    // at least 3, so the two points differ and both lie left of the row.
    for (const int x : {1, kars.getX() - 2})
    {
        EXPECT_EQ(image.getPixelAt(x, kars.getY() + 1), selected) << "in the indent at x " << x;
        EXPECT_NE(image.getPixelAt(x, reverb.getY() + 1), selected) << "an unselected row at x " << x;
    }
}

TEST_F(Browser, ActivationAddsToTheTrackSelectedFirstElseTheFirstTrack)
{
    offer({plugin("Kars", "DISTRHO", true)});
    item("Kars")->itemDoubleClicked(pointerinput::mouseAt(browser().getTree(), {30, 5}, {30, 5}));
    EXPECT_FALSE(undo().canUndo()) << "no track: nothing happens";

    auto& first = addTracks(1);
    auto& second = addTracks(1);
    // The second track is selected before the first, so the order of selection and the order in
    // the mixer disagree, and the plug-in's destination tells which one counts.
    selection().selectTrack(&second, true, false);
    selection().selectTrack(&first, false, false);
    item("Kars")->itemDoubleClicked(pointerinput::mouseAt(browser().getTree(), {30, 5}, {30, 5}));
    EXPECT_EQ(second.getNumPlugins(), 1);
    EXPECT_EQ(first.getNumPlugins(), 0);
    EXPECT_TRUE(selection().isNodeSelected(chain(second).back()));

    // With nothing selected, activation falls back to the mixer's first track.
    selection().clear();
    item("Kars")->activate();
    EXPECT_EQ(first.getNumPlugins(), 1);
    item("Kars")->activate();
    EXPECT_EQ(first.getNumPlugins(), 2) << "at the end of the chain";
    undo().undo();
    EXPECT_EQ(first.getNumPlugins(), 1) << "each addition is one step";
}

TEST_F(Browser, TheOpennessStateIsStoredAndRestoredWithTheSelection)
{
    offer({plugin("Reverb", "Acme", false), plugin("Kars", "DISTRHO", true),
           plugin("Delay", "", false, "LADSPA")});
    // The first browser is gone at the end of the block, so the second one can learn of the closed
    // folder and the selected item from the settings alone.
    Dictionary settings;
    {
        auto b = makeBrowser(settings);
        folder(*b, "LADSPA")->setOpen(false);
        item(*b, "Kars")->setSelected(true, true);
    }
    ASSERT_NE(settings.getXml("treeState"), nullptr);
    auto b = makeBrowser(settings);
    EXPECT_EQ(rows(*b), (Rows{"[LADSPA]", "[VST]", "Kars", "Reverb"}));
    EXPECT_TRUE(item(*b, "Kars")->isSelected());
}

TEST_F(Browser, AStoredStateTooDeepOrTooLargeIsIgnoredAndTheTreeStaysOpen)
{
    offer({plugin("Reverb", "Acme", false), plugin("Delay", "", false, "LADSPA")});
    // Each state also closes LADSPA, which would hide Delay. Seeing Delay in the rows is therefore
    // the proof that the whole state was ignored, not just its excess.
    juce::XmlElement deep("OPEN");
    deep.createNewChildElement("CLOSED")->setAttribute("id", "LADSPA");
    auto* level = &deep;
    for (int i = 0; i < 300; ++i)
        level = level->createNewChildElement("OPEN");
    juce::XmlElement wide("OPEN");
    wide.createNewChildElement("CLOSED")->setAttribute("id", "LADSPA");
    // Prepending keeps this loop linear, since appending walks the list of children each time. The
    // parent element takes ownership of each new child.
    for (int i = 0; i < 100000; ++i)
    {
        auto* selected = new juce::XmlElement("SELECTED");
        selected->setAttribute("id", "/Plug-ins/VST/x" + juce::String(i));
        wide.prependChildElement(selected);
    }
    juce::XmlElement longId("OPEN");
    longId.createNewChildElement("CLOSED")->setAttribute("id", "LADSPA");
    longId.createNewChildElement("CLOSED")->setAttribute("id", juce::String::repeatedString("x", 100000));

    juce::XmlElement selecting("OPEN");
    selecting.createNewChildElement("CLOSED")->setAttribute("id", "LADSPA");
    // The loop runs to the limit inclusive, making one selection too many. Each names an existing
    // plug-in, so the count is what is tested and not an unknown id.
    for (int i = 0; i <= PluginsBrowser::maxTreeStateSelections; ++i)
        selecting.createNewChildElement("SELECTED")->setAttribute("id", "/Plug-ins/VST/Reverb");

    for (auto* state : {&deep, &wide, &longId, &selecting})
    {
        Dictionary settings;
        settings.setXml("treeState", *state);
        auto b = makeBrowser(settings);
        EXPECT_EQ(rows(*b), (Rows{"[LADSPA]", "Delay", "[VST]", "Reverb"}));
    }

    // Nested 100,000 deep, a state cannot even reach the settings: the settings text is checked before
    // it is parsed.
    const auto text =
        juce::String::repeatedString("<OPEN>", 100000) + juce::String::repeatedString("</OPEN>", 100000);
    EXPECT_EQ(xml::parseOutsideDocument("<GROUP name=\"browser\"><XML-ITEM name=\"treeState\">" + text +
                                        "</XML-ITEM></GROUP>"),
              nullptr);
}
