/*
 * Exercises importing fragment text into a live patch: where the new modules land, what a refused
 * import reports, and that a successful one is a single undoable step. The fixture hands the rig's
 * patch, lanes, playlist, recorder, selection and cables to module::importFragment and gathers its
 * messages in two string arrays. Input text is either typed by hand inside a version 1 wrapper or
 * written from modules that are then deleted. Tests take a snapshot before the import and compare
 * it after a failure or an undo.
 */
#include "library/LibraryRig.h"

#include "library/FragmentImport.h"
#include "library/FreeSpot.h"

#include <gtest/gtest.h>

using namespace librarytest;

namespace
{

class FragmentImportTest : public ::testing::Test, public LibraryRig
{
protected:
    // The default placement carries no positions, so the import searches for free spots itself;
    // parentId 0 means the top level of the patch.
    module::InsertResult import(const juce::String& text, const module::Placement& placement = {},
                                int parentId = 0)
    {
        return module::importFragment(
            text, parentId, placement, *patch, lanes, playlist, actions, *selection, *cables,
            [this](const juce::String& message) { alerts.add(message); }, "Riff",
            [this](const juce::String& line) { logLines.add(line); });
    }

    // Adds the version 1 header that the reader insists on, so a test body fails or succeeds for
    // its own content and not for the version.
    static juce::String fragment(const juce::String& body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Fragment><Version>1</Version>" + body +
               "</Fragment>";
    }

    juce::StringArray alerts, logLines;
};

} // namespace

TEST_F(FragmentImportTest, FreeSpotsMoveRightInTheGraphAndDownOnThePanel)
{
    struct Case
    {
        const char* what;
        juce::Rectangle<int> obstacle;
        juce::Rectangle<int> graphSpot;
    };

    // The wanted spot covers x 10 to 140 and y 10 to 40, and obstacles within 10 of it count as
    // hits. A hit moves the spot to the obstacle's right edge, rounded up to a multiple of ten,
    // plus 10: edge 140 gives 150, edge 141 gives 150 + 10 = 160, edge 195 gives 200 + 10 = 210.
    // An obstacle starting at y 51 is 11 below the bottom edge and does not count.
    const Case cases[] = {
        {"empty level", {}, {10, 10, 130, 30}},
        {"edge already a multiple of ten", {0, 0, 140, 30}, {150, 10, 130, 30}},
        {"edge rounded up", {0, 0, 141, 30}, {160, 10, 130, 30}},
        {"five to the right still inside the margin", {145, 10, 50, 30}, {210, 10, 130, 30}},
        {"zero width never collides", {20, 20, 0, 30}, {10, 10, 130, 30}},
        {"below the margin", {10, 51, 50, 30}, {10, 10, 130, 30}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        patch->clear();
        // The zero-width case counts as empty, so the height test is what still places its module;
        // only the all-zero case leaves the level bare. Bounds are set directly because the rig's
        // add() ignores an empty rectangle.
        if (!c.obstacle.isEmpty() || c.obstacle.getHeight() > 0)
            add(rig::plain, 0)->getGraphBounds()->setBounds(c.obstacle);
        EXPECT_EQ(module::findFreeGraphSpot(*patch, 0, {10, 10, 130, 30}), c.graphSpot);
    }

    patch->clear();
    // The bottom edge 35 rounds up to 40, and the margin of 10 makes y 50. Had the hidden module
    // counted, its bottom edge at 140 would have pushed the spot to 150.
    addShownOnPanel({0, 0, 140, 35});
    add(rig::panel)->getPanelBounds()->setBounds({0, 40, 140, 100}); // not shown: no obstacle
    EXPECT_EQ(module::findFreePanelSpot(*patch, 0, {10, 10, 130, 30}), juce::Rectangle<int>(10, 50, 130, 30));
}

TEST_F(FragmentImportTest, EachFailureShowsItsReasonAndChangesNothing)
{
    // Gives the last case a real module outside the fragment for its cable to aim at, and gives
    // the snapshot something to lose.
    auto* inside = add(rig::plain, 0, {0, 0, 50, 30});
    const auto before = snapshot();

    module::Placement onPanel;
    onPanel.onPanel = true;

    struct Case
    {
        juce::String text;
        module::Placement placement;
        const char* reason;
    };

    // The cases fail at different stages: parsing, version, content, the panel request, and
    // finally performing the action. The last one has a readable cable whose target exists in the
    // patch but not in the fragment, which is still refused.
    const Case cases[] = {
        {"not xml at all", {}, "the file cannot be read"},
        {"<?xml version=\"1.0\"?><Fragment><?pi ?></Fragment>", {}, "the file cannot be read"},
        {"<Fragment><Version>2</Version></Fragment>",
         {},
         "modules were created with a newer version and cannot be imported"},
        {fragment("<Module Id=\"1\" Type=\"15\"/>"),
         {},
         "macro inlets and outlets need to be inside a macro"},
        {fragment("<Module Id=\"1\" Type=\"21\"/><CABLE/>"), {}, "Cable description is not correct."},
        {fragment("<Module Id=\"1\" Type=\"21\"/>"), onPanel,
         "it does not have any visual components. Import the file directly into the graph instead."},
        {fragment("<Module Id=\"50\" Type=\"21\"/><Cable><FromId>50</FromId><ToId>" +
                  juce::String(inside->getId()) + "</ToId></Cable>"),
         {},
         "one or more modules within the fragment could not be created"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text.toStdString());
        // The arrays belong to the fixture and are compared whole below, so messages from the
        // previous case must go first.
        alerts.clear();
        logLines.clear();
        const auto result = import(c.text, c.placement);

        EXPECT_FALSE(result.inserted);
        EXPECT_EQ(result.graphArea, juce::Rectangle<int>());
        const auto message = "Fragment could not be instantiated because " + juce::String(c.reason) + ".";
        EXPECT_EQ(alerts, juce::StringArray(message));
        // The log line repeats the alert text behind the name that import() passes in, so both are
        // built from one message.
        EXPECT_EQ(logLines, juce::StringArray("Fragment \"Riff\" refused: " + message));
        EXPECT_EQ(snapshot(), before);
        // The recorder keeps a step only when perform() succeeds, so this holds for fragments
        // refused on reading and for one that fails while being performed.
        EXPECT_TRUE(actions.steps.empty());
    }
}

TEST_F(FragmentImportTest, AnImportLandsOnFreeSpotsAndSelectsTheNewTopLevel)
{
    // One obstacle for each search. The second module blocks the top left of the panel, while its
    // graph bounds at y 500 keep it out of the way of the graph search.
    add(rig::plain, 0, {0, 0, 140, 30});
    addShownOnPanel({0, 0, 140, 35})->getGraphBounds()->setBounds({0, 500, 50, 30});

    // The three top-level modules span x 400 to 700 and y 400 to 430, an area of 300 by 30. The
    // inner module's bounds are relative to its macro's level and do not enter into it.
    auto* macro = add(rig::macro, 0, {400, 400, 100, 30});
    auto* inner = add(rig::plain, macro->getId(), {5, 5, 50, 30});
    auto* source = add(rig::plain, 0, {500, 400, 50, 30});
    auto* shown = addShownOnPanel({300, 300, 60, 20});
    shown->getGraphBounds()->setBounds({600, 400, 100, 30});
    connect(source, shown);
    // The text has to be written while the modules still exist; after the deletions below it is
    // the only record of them.
    const auto text = write({macro->getId(), source->getId(), shown->getId()});
    // A macro goes after what is inside it, as the editor deletes them: the patch owns only what it can
    // reach.
    for (auto* op : {shown, source, inner, macro})
        patch->deleteOperator(op->getId());
    const auto before = snapshot();
    // nextFreeId() uses up the id it returns, so the import starts at the one after.
    const int firstNewId = patch->nextFreeId() + 1; // the probe took one id

    const auto result = import(text);
    ASSERT_TRUE(result.inserted) << alerts.joinIntoString("\n");
    EXPECT_TRUE(alerts.isEmpty());

    // The area keeps its size and moves from (400, 400) to (150, 10): the obstacle's right edge
    // 140 plus the margin of 10. Each top-level module shifts by the same (-250, -390).
    EXPECT_EQ(result.graphArea, juce::Rectangle<int>(150, 10, 300, 30))
        << "right of the module at the top left";
    EXPECT_TRUE(result.hasPanelArea);
    EXPECT_EQ(result.panelArea, juce::Rectangle<int>(10, 50, 60, 20)) << "below the shown panel module";

    // Ids are handed out in document order with a macro's content straight after it: macro +0,
    // inner +1, source +2, shown +3.
    const int newSource = firstNewId + 2, newShown = firstNewId + 3;
    EXPECT_EQ(selection->getSelectionSubject(), (std::vector<int>{firstNewId, newSource, newShown}))
        << "the top level only, in ascending order";
    EXPECT_EQ(cables->getCables(), std::set<patch::CableId>{patch::CableId(newSource, 0, newShown, 0, 0)});
    EXPECT_EQ(patch->findOperator(newShown)->getPanelBounds()->getBounds(),
              juce::Rectangle<int>(10, 50, 60, 20));
    EXPECT_EQ(patch->findOperator(firstNewId)->getGraphBounds()->getBounds(),
              juce::Rectangle<int>(150, 10, 100, 30));

    // Modules, cables and placement must arrive as one step, so that a single undo brings back the
    // earlier snapshot.
    EXPECT_EQ(actions.steps.size(), 1u);
    ASSERT_TRUE(actions.undoLast());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(FragmentImportTest, AGivenPlacementIsTakenAsIs)
{
    // Both positions are given, so no search for a free spot takes place. Each names the new
    // top-left corner of the whole area, not of a single module.
    module::Placement placement;
    placement.hasGraphPosition = true;
    placement.graphX = 700;
    placement.graphY = 800;
    placement.onPanel = true;
    placement.hasPanelPosition = true;
    placement.panelX = 30;
    placement.panelY = 40;

    // The areas in the text are the origin for the shift. In the graph (100, 100) goes to (700,
    // 800), so the module at (110, 120) keeps its offset of (10, 20) and ends at (710, 820). On
    // the panel the shift is (20, 30), which takes (10, 10) to (30, 40).
    const auto result =
        import(fragment("<GraphArea><X>100</X><Y>100</Y><Width>50</Width><Height>30</Height>"
                        "</GraphArea><PanelArea><X>10</X><Y>10</Y><Width>70</Width>"
                        "<Height>70</Height></PanelArea><Module Id=\"5\" Type=\"52\">"
                        "<GraphBounds><X>110</X><Y>120</Y><Width>50</Width><Height>30</Height></GraphBounds>"
                        "<ShowUiOnPanel>true</ShowUiOnPanel><PanelBounds><X>10</X><Y>10</Y>"
                        "<Width>70</Width><Height>70</Height></PanelBounds></Module>"),
               placement);

    ASSERT_TRUE(result.inserted) << alerts.joinIntoString("\n");
    EXPECT_EQ(result.graphArea, juce::Rectangle<int>(700, 800, 50, 30));
    EXPECT_EQ(result.panelArea, juce::Rectangle<int>(30, 40, 70, 70));
    auto* op = patch->findOperator(selection->getSelectionSubject().front());
    EXPECT_EQ(op->getGraphBounds()->getBounds(), juce::Rectangle<int>(710, 820, 50, 30));
    EXPECT_EQ(op->getPanelBounds()->getBounds(), juce::Rectangle<int>(30, 40, 70, 70));
}
