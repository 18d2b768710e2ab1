/*
 * Checks how fragment XML becomes an undoable action. Reading and performing are separate:
 * module::makeFragmentAction validates the document, gives out new ids and throws on bad input,
 * while the patch, lanes and playlist change only when the returned action is performed. The
 * fixture's read() returns that action with the ids and cables it announced, and failureOf() turns
 * a thrown error into text. Tests that need realistic input write it from modules in the rig, and
 * others type the XML by hand.
 */
#include "library/LibraryRig.h"

#include "foundation/undo/CompoundAction.h"
#include "library/FragmentReader.h"
#include "patterns/PLRow.h"

#include <gtest/gtest.h>

using namespace librarytest;

namespace
{

class FragmentReaderTest : public ::testing::Test, public LibraryRig
{
protected:
    // What one read yields. The ids and cables are filled in by the reader before the action is
    // performed, and cover the top level only.
    struct Read
    {
        std::shared_ptr<CompoundAction> action;
        std::set<int> ids;
        std::set<patch::CableId> cables;
    };

    // Builds the action but leaves performing it to the caller. The offsets dx and dy shift the
    // top level in the graph; panelDx and panelDy are the counterparts for the panel.
    Read read(const juce::String& text, int parentId = 0, int dx = 0, int dy = 0, int panelDx = 0,
              int panelDy = 0)
    {
        auto root = juce::parseXML(text);
        EXPECT_NE(root, nullptr) << text;
        Read result;
        result.action = module::makeFragmentAction(*root, *patch, lanes, playlist, parentId, dx, dy, panelDx,
                                                   panelDy, result.ids, result.cables);
        return result;
    }

    /** The reader's error text for the document; "" when it reads. */
    juce::String failureOf(const juce::String& text, int parentId = 0)
    {
        // Only std::runtime_error counts as a refusal. An exception of another kind escapes and
        // fails the test.
        try
        {
            read(text, parentId);
            return {};
        }
        catch (const std::runtime_error& e)
        {
            return e.what();
        }
    }

    // The version element can be replaced or left out, which the version test relies on.
    static juce::String fragment(const juce::String& body,
                                 const juce::String& version = "<Version>1</Version>")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Fragment>" + version + body + "</Fragment>";
    }

    juce::Rectangle<int> boundsOf(int id) const
    {
        return patch->findOperator(id)->getGraphBounds()->getBounds();
    }
};

} // namespace

TEST_F(FragmentReaderTest, AModuleInsideASelectedMacroIsWrittenOnceInsideIt)
{
    // The inner module lies far away at (500, 500), so the area would grow visibly if it were
    // counted by mistake.
    auto* macro = add(rig::macro, 0, {0, 0, 100, 30});
    auto* inner = add(rig::plain, macro->getId(), {500, 500, 100, 30});

    // Both ids are selected on purpose: the inner module is already covered by its macro and must
    // not appear a second time at the top level.
    auto root = juce::parseXML(write({macro->getId(), inner->getId()}));
    ASSERT_NE(root, nullptr);

    // The headers are Version, Info, AppVersion and GraphArea. No PanelArea is written, as nothing
    // here is shown on the panel.
    EXPECT_EQ(root->getNumChildElements() - 4, 1) << "one top-level module after the four headers";
    auto* written = root->getChildByName("Module");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->getIntAttribute("Id"), macro->getId());
    EXPECT_EQ(written->getChildByName("Module")->getIntAttribute("Id"), inner->getId());
    EXPECT_EQ(module::readGraphArea(root.get()), juce::Rectangle<int>(0, 0, 100, 30))
        << "the inner module does not count for the area";
}

TEST_F(FragmentReaderTest, OnlyVersionOneIsRead)
{
    struct Case
    {
        const char* version;
        bool reads;
    };

    // A missing version and version 0 are refused with the same message as a newer one; there is
    // no separate text for them.
    for (auto [version, reads] : {Case{"", false}, Case{"<Version>2</Version>", false},
                                  Case{"<Version>0</Version>", false}, Case{"<Version>1</Version>", true}})
    {
        SCOPED_TRACE(version);
        EXPECT_EQ(failureOf(fragment({}, version)),
                  reads ? "" : "modules were created with a newer version and cannot be imported");
    }

    // A fragment without modules is valid, and its action succeeds without adding anything.
    auto empty = read(fragment({}));
    EXPECT_TRUE(empty.ids.empty());
    EXPECT_TRUE(empty.action->perform());
    EXPECT_EQ(numOperators(), 0);
}

TEST_F(FragmentReaderTest, InfoAndAreasFallBackWhenMissing)
{
    // An absent area, or a null root, falls back to 100 by 100 at the origin.
    auto bare = juce::parseXML(fragment({}));
    EXPECT_EQ(module::readGraphArea(bare.get()), juce::Rectangle<int>(0, 0, 100, 100));
    EXPECT_EQ(module::readPanelArea(nullptr), juce::Rectangle<int>(0, 0, 100, 100));
    EXPECT_EQ(module::readFragmentInfo(bare.get()), "");
    EXPECT_FALSE(module::hasPanelArea(*bare));

    // An area element that is present is taken as it stands, so the 100 by 100 fallback does not
    // fill in its missing numbers.
    auto full =
        juce::parseXML(fragment("<Info>a &amp; b</Info><GraphArea><X>5</X><Width>7</Width></GraphArea>"
                                "<PanelArea><Y>3</Y></PanelArea>"));
    EXPECT_EQ(module::readFragmentInfo(full.get()), "a & b");
    EXPECT_EQ(module::readGraphArea(full.get()), juce::Rectangle<int>(5, 0, 7, 0))
        << "missing numbers read 0";
    EXPECT_EQ(module::readPanelArea(full.get()), juce::Rectangle<int>(0, 3, 0, 0));
    EXPECT_TRUE(module::hasPanelArea(*full));
}

TEST_F(FragmentReaderTest, TwoReadsMakeDisjointModulesWithTheirCablesMovingOnlyTheTopLevel)
{
    auto* macro = add(rig::macro, 0, {100, 100, 120, 30});
    auto* first = add(rig::plain, macro->getId(), {10, 10, 80, 30});
    auto* second = add(rig::plain, macro->getId(), {10, 60, 80, 30});
    auto* left = add(rig::plain, 0, {300, 100, 80, 30});
    auto* right = add(rig::plain, 0, {500, 100, 80, 30});
    connect(first, second);
    connect(left, right);

    // Both cables get the same manual route, so after the read any difference between the inner
    // and the top-level route comes from the shift alone.
    const patch::CableConfig::Points route{{150, 150}, {250, 160}};
    for (auto& cable : patch->getCables())
    {
        patch->getCableConfig(cable).setAutomatic(false);
        patch->getCableConfig(cable).setPoints(route);
    }

    const auto text = write({macro->getId(), left->getId(), right->getId()});
    // Both reads happen before either action is performed. The second must therefore avoid ids
    // that the first has only reserved and that are not in the patch yet.
    auto one = read(text, 0, 1000, 2000);
    auto two = read(text, 0, 1000, 2000);

    // Macro, left and right; the two modules inside the macro are created as well but not listed.
    ASSERT_EQ(one.ids.size(), 3u);
    for (int id : one.ids)
        EXPECT_EQ(two.ids.count(id), 0u) << "ids are fresh at every read";

    ASSERT_TRUE(one.action->perform());
    ASSERT_TRUE(two.action->perform());
    // Five originals plus five from each read make 15 modules; two cables in each of the three
    // sets make 6.
    EXPECT_EQ(numOperators(), 15);
    EXPECT_EQ(patch->getCables().size(), 6u);

    // The set is sorted and new ids rise in document order, so the entries are macro, left and
    // right.
    const std::vector<int> top(one.ids.begin(), one.ids.end());
    // The macro moves from (100, 100) by (1000, 2000) to (1100, 2100).
    EXPECT_EQ(boundsOf(top[0]), juce::Rectangle<int>(1100, 2100, 120, 30));
    EXPECT_EQ(boundsOf(top[1]), juce::Rectangle<int>(1300, 2100, 80, 30));

    auto& inner = *patch->findOperator(top[0])->getChildren();
    ASSERT_EQ(inner.size(), 2);
    EXPECT_EQ(boundsOf(inner.get(0)->getId()), juce::Rectangle<int>(10, 10, 80, 30)) << "inside stays put";

    const patch::CableId innerCable(inner.get(0)->getId(), 0, inner.get(1)->getId(), 0, 0);
    const patch::CableId topCable(top[1], 0, top[2], 0, 0);
    ASSERT_EQ(patch->getCables().count(innerCable), 1u);
    ASSERT_EQ(patch->getCables().count(topCable), 1u);
    // The route inside the macro keeps its points, since its coordinates belong to the macro's own
    // level. The top-level route moves with its modules: (150, 150) becomes (1150, 2150).
    EXPECT_EQ(patch->getCableConfig(innerCable).getPoints(), route);
    EXPECT_EQ(patch->getCableConfig(topCable).getPoints(),
              (patch::CableConfig::Points{{1150, 2150}, {1250, 2160}}));
    EXPECT_EQ(one.cables, std::set<patch::CableId>{topCable}) << "only cables touching the top level";

    // Undone in the reverse order of performing, as an undo history would do it, which leaves the
    // five originals.
    ASSERT_TRUE(two.action->undo());
    ASSERT_TRUE(one.action->undo());
    EXPECT_EQ(numOperators(), 5);
}

TEST_F(FragmentReaderTest, MacroPinsNeedAMacro)
{
    auto* macro = add(rig::macro);
    const auto text = fragment("<Module Id=\"3\" Type=\"15\"/>");

    // The same text is refused at the top level and accepted with a macro as parent, so the check
    // depends on where the fragment goes. Nothing is performed in either case.
    EXPECT_EQ(failureOf(text), "macro inlets and outlets need to be inside a macro");
    EXPECT_EQ(failureOf(text, macro->getId()), "");
}

TEST_F(FragmentReaderTest, ACableTagInAnotherCaseIsRefused)
{
    // The tag is neither accepted as a cable nor skipped as unknown: dropping it silently would
    // lose a connection.
    EXPECT_EQ(failureOf(fragment("<Module Id=\"3\" Type=\"21\"/><cable><FromId>3</FromId></cable>")),
              "Cable description is not correct.");
}

TEST_F(FragmentReaderTest, ACableToAModuleOutsideTheFragmentFailsThePerform)
{
    // Id 9 names no module in the fragment. The reader does not object, as read() would have
    // thrown; the error appears only when the action is performed.
    auto result =
        read(fragment("<Module Id=\"3\" Type=\"21\"/><Cable><FromId>3</FromId><ToId>9</ToId></Cable>"));
    const auto before = snapshot();

    EXPECT_FALSE(result.action->perform());
    EXPECT_EQ(snapshot(), before) << "the compound rolled the module back";
}

TEST_F(FragmentReaderTest, APlayColumnCreatesItsMissingRowsAndCells)
{
    // Row 3 exists beforehand and takes the name "Scene", so only row 7 has to be created, under
    // another name.
    ASSERT_TRUE(playlist.makeInsertRowAction(3, "Scene", pattern::rowColourForId(3), -1)->perform());

    // The cells are listed out of row order, and one refers to the row that already exists. The
    // module also asks for a lane, so a single action touches the patch, lanes and playlist.
    const auto text = fragment("<Module HasLane=\"true\" HasPlayColumn=\"true\" Id=\"4\" Type=\"1\">"
                               "<PlaylistCells><Cell Row=\"7\" Type=\"0\"><Pattern>2</Pattern></Cell>"
                               "<Cell Row=\"3\" Type=\"3\"/></PlaylistCells></Module>");
    auto result = read(text);
    ASSERT_TRUE(result.action->perform());

    // The module gets a new id on reading, so the column and the lane must be looked up by that id
    // and not by the 4 in the text.
    const int id = *result.ids.begin();
    EXPECT_EQ(playlist.getColumnIds(), std::vector<int>{id});
    EXPECT_EQ(playlist.getRowIds(), (std::vector<int>{3, 7}));
    EXPECT_EQ(playlist.findRow(7)->getName(), "Scene (2)") << "\"Scene\" is taken by row 3";
    ASSERT_TRUE(playlist.getCell(7, id).has_value());
    EXPECT_EQ(playlist.getCell(7, id)->patternIndex, 2);
    EXPECT_EQ(playlist.getCell(3, id)->type, PlaylistCell::stop);
    EXPECT_NE(lanes.findLane(0, id), nullptr);

    // Undo takes back only what the action made: row 7, the column and the lane go, while row 3
    // was there before and stays.
    ASSERT_TRUE(result.action->undo());
    EXPECT_EQ(playlist.getRowIds(), std::vector<int>{3});
    EXPECT_EQ(playlist.getNumColumns(), 0);
    EXPECT_EQ(lanes.size(), 0);
}

TEST_F(FragmentReaderTest, ANewRowTakesTheFirstSceneName)
{
    // The flag is written as "1" here and as "true" in the test above; both are read as set.
    auto result = read(fragment("<Module HasPlayColumn=\"1\" Id=\"4\" Type=\"1\">"
                                "<PlaylistCells><Cell Row=\"7\" Type=\"1\"/></PlaylistCells></Module>"));
    ASSERT_TRUE(result.action->perform());
    EXPECT_EQ(playlist.findRow(7)->getName(), "Scene");
}

TEST_F(FragmentReaderTest, DocumentsBeyondTheLimitsCannotBeRead)
{
    auto repeat = [](const juce::String& piece, int count)
    {
        juce::String text;
        for (int i = 0; i < count; ++i)
            text << piece;
        return text;
    };

    // Places macros inside one another. Of n nested macros the innermost has n - 1 around it, so
    // maxNestingDepth + 1 of them reach exactly the permitted depth.
    const auto nested = [&](int depth)
    { return repeat("<Module Id=\"1\" Type=\"14\">", depth) + repeat("</Module>", depth); };

    struct Case
    {
        const char* what;
        juce::String body;
        bool reads;
    };

    // The counted cases go over their limit by exactly one, and use the named constants so that
    // they follow when a limit changes.
    const Case cases[] = {
        {"macros as deep as the patch allows", nested(Patch::maxNestingDepth + 1), true},
        {"one macro deeper", nested(Patch::maxNestingDepth + 2), false},
        {"too many modules", repeat("<Module Id=\"1\" Type=\"21\"/>", module::FragmentLimits::maxModules + 1),
         false},
        {"too many route points",
         "<Cable><Nodes>" + repeat("<At X=\"1\" Y=\"1\"/>", module::FragmentLimits::maxRoutePoints + 1) +
             "</Nodes></Cable>",
         false},
        {"an unknown cell kind",
         "<Module HasPlayColumn=\"true\" Id=\"4\" Type=\"1\"><PlaylistCells><Cell Row=\"1\" Type=\"9\"/>"
         "</PlaylistCells></Module>",
         false},
        {"too many new rows",
         "<Module HasPlayColumn=\"true\" Id=\"4\" Type=\"1\"><PlaylistCells>" +
             [&]
             {
                 // Each row id is different and the playlist is empty, so all maxNewRows + 1 rows
                 // would have to be created.
                 juce::String cells;
                 for (int row = 1; row <= module::FragmentLimits::maxNewRows + 1; ++row)
                     cells << "<Cell Row=\"" << row << "\" Type=\"1\"/>";
                 return cells;
             }() +
             "</PlaylistCells></Module>",
         false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Documents over a limit share the message used for unreadable files; the reader does not
        // say which limit was hit.
        EXPECT_EQ(failureOf(fragment(c.body)), c.reads ? "" : "the file cannot be read");
        if (!c.reads)
        {
            EXPECT_EQ(numOperators(), 0);
        }
    }
}
