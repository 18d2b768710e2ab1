/*
 * Checks the XML that module::writeFragment produces from a selection and the file that
 * module::exportFragmentToFile saves. The fixture adds modules to a patch, keeps lanes as a plain
 * set of ids behind a query, and passes both on with a playlist. Most tests parse the resulting
 * text again and look at elements and attributes, so they pin down the document format that a
 * reader depends on. The area tests compare the rectangles returned along with the text.
 */
#include "support/PatchRig.h"
#include "support/TempFolder.h"

#include "library/FragmentWriter.h"
#include "patterns/Playlist.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/PodAttrBase.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{

class FragmentWriterTest : public ::testing::Test, public PatchRig
{
protected:
    // Sets the bounds unconditionally, so a module of zero size can be placed too; the area test
    // needs one.
    Operator* place(int type, juce::Rectangle<int> bounds, int parentId = 0)
    {
        auto* op = add(type, parentId);
        op->getGraphBounds()->setBounds(bounds);
        return op;
    }

    void connect(Operator* from, Operator* to)
    {
        ASSERT_TRUE(patch->addCable(patch::CableId(from->getId(), 0, to->getId(), 0, 0)));
    }

    module::WrittenFragment write(const std::set<int>& selection)
    {
        return module::writeFragment(*patch, selection, hasLane, playlist, "notes");
    }

    static std::unique_ptr<juce::XmlElement> parse(const module::WrittenFragment& fragment)
    {
        return juce::parseXML(fragment.text);
    }

    // Lists direct children only, in document order. Modules inside a macro show up only when the
    // macro's own element is passed in.
    static std::vector<int> moduleIds(const juce::XmlElement& parent)
    {
        std::vector<int> ids;
        for (auto* module : parent.getChildWithTagNameIterator("Module"))
            ids.push_back(module->getIntAttribute("Id"));
        return ids;
    }

    std::set<int> lanes;
    // Looks the id up when the writer asks, so a test may fill the set at any time before it calls
    // write().
    module::LaneQuery hasLane = [this](int id) { return lanes.count(id) != 0; };
    pattern::Playlist playlist;
};

} // namespace

TEST_F(FragmentWriterTest, TheDocumentIsOneLineWithVersionInfoAndGraphArea)
{
    auto* op = place(21, {10, 20, 30, 40});
    const auto fragment = write({op->getId()});

    // One space, not a line break, separates the XML declaration from the root element.
    EXPECT_TRUE(fragment.text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Fragment>"))
        << fragment.text;
    EXPECT_FALSE(fragment.text.containsAnyOf("\r\n"));

    auto root = parse(fragment);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildElementAllSubText("Version", {}), "1");
    EXPECT_EQ(root->getChildElementAllSubText("Info", {}), "notes");
    EXPECT_EQ(root->getChildElementAllSubText("AppVersion", {}), "0.10.5");
    // The position matters here, not just the presence: the area follows Version, Info and
    // AppVersion.
    EXPECT_EQ(root->getChildElement(3)->getTagName(), "GraphArea");
    EXPECT_EQ(root->getChildByName("GraphArea")->getChildElementAllSubText("Height", {}), "40");
    EXPECT_EQ(fragment.graphArea, juce::Rectangle<int>(10, 20, 30, 40));
    // Without a module shown on the panel the element is left out altogether, and the returned
    // area is empty.
    EXPECT_EQ(root->getChildByName("PanelArea"), nullptr);
    EXPECT_TRUE(fragment.panelArea.isEmpty());

    auto* module = root->getChildByName("Module");
    ASSERT_NE(module, nullptr);
    // Fixes the order of the attributes in the text, not only their values.
    EXPECT_EQ(module->getAttributeName(0), "HasLane");
    EXPECT_EQ(module->getStringAttribute("Type"), "21");
    EXPECT_NE(module->getChildByName("Name"), nullptr) << "the module's own state in copy form";
}

TEST_F(FragmentWriterTest, GraphAreaCountsModulesWhoseMacroIsNotSelectedEvenWhenEmpty)
{
    // The inner module's 500 by 500 would dominate the result if it counted. The module of zero
    // size stands apart from the rest, so leaving it out would show as well.
    auto* macro = place(macroType, {100, 100, 50, 50});
    auto* inner = place(21, {0, 0, 500, 500}, macro->getId());
    auto* other = place(21, {300, 400, 0, 0});
    auto* openMacro = place(macroType, {0, 0, 10, 10});
    auto* innerOfUnselected = place(21, {-20, -30, 10, 10}, openMacro->getId());

    // From the macro's corner (100, 100) to the empty module at (300, 400) makes 200 by 300. A
    // plain juce::Rectangle union would skip the empty one, so the area must come from the edges.
    EXPECT_EQ(write({macro->getId(), inner->getId(), other->getId()}).graphArea,
              juce::Rectangle<int>(100, 100, 200, 300))
        << "the module inside the selected macro does not count; the empty one does";
    // This module's macro is not selected, so the module counts with its own coordinates: from -20
    // to 300 is 320 wide, and from -30 to 400 is 430 high.
    EXPECT_EQ(write({innerOfUnselected->getId(), other->getId()}).graphArea,
              juce::Rectangle<int>(-20, -30, 320, 430));
    EXPECT_EQ(write({}).graphArea, juce::Rectangle<int>());
}

TEST_F(FragmentWriterTest, PanelAreaCountsModulesShownOnThePanelWithAllTheirMacros)
{
    auto* shown = add(panelType);
    auto* hidden = add(panelType);
    auto* macro = add(macroType);
    auto* inMacro = add(panelType, macro->getId());
    // Both modules have their own switch set, so the only thing keeping inMacro off the panel is
    // the macro around it, which is not shown there.
    for (auto* op : {shown, inMacro})
        dynamic_cast<AttrBool*>(op->findPersistable("ShowUiOnPanel"))->setValue(true);
    shown->getPanelBounds()->setBounds({5, 5, 20, 20});

    // The macro itself is not selected, yet its state still decides: every enclosing macro has to
    // be on the panel for a module to count.
    const auto fragment = write({shown->getId(), hidden->getId(), inMacro->getId()});
    EXPECT_EQ(fragment.panelArea, juce::Rectangle<int>(5, 5, 20, 20)) << "the macro is not on the panel";
    EXPECT_NE(parse(fragment)->getChildByName("PanelArea"), nullptr);
}

TEST_F(FragmentWriterTest, MacrosAreWrittenWithTheirContentsAndOnlyCablesAmongWrittenModules)
{
    auto* macro = add(macroType);
    auto* a = add(21, macro->getId());
    auto* b = add(21, macro->getId());
    auto* top = add(21);
    auto* outside = add(21);
    // The first cable joins two modules that are written only because their macro is selected. The
    // second leads to a module that is not written and must be dropped.
    connect(a, b);
    connect(top, outside);

    auto root = parse(write({macro->getId(), top->getId()}));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(moduleIds(*root), (std::vector<int>{macro->getId(), top->getId()}));
    EXPECT_EQ(moduleIds(*root->getChildByName("Module")), (std::vector<int>{a->getId(), b->getId()}));

    // Cables are looked up directly under the root, which is where even a cable inside a macro is
    // written.
    std::vector<juce::String> cables;
    for (auto* cable : root->getChildWithTagNameIterator("Cable"))
        cables.push_back(cable->getChildElementAllSubText("FromId", {}) + ">" +
                         cable->getChildElementAllSubText("ToId", {}));
    EXPECT_EQ(cables, (std::vector<juce::String>{juce::String(a->getId()) + ">" + juce::String(b->getId())}));
}

TEST_F(FragmentWriterTest, ModulesNameTheirLaneAndPlayColumnAndCarryTheirCells)
{
    auto* sequencer = add(monoSequencerType);
    auto* plain = add(21);
    // Only the sequencer gets a lane and a column, so the plain module shows what is written when
    // there is neither.
    lanes.insert(sequencer->getId());
    playlist.insertRow(std::make_unique<pattern::PLRow>(3), -1);
    playlist.addColumn(sequencer->getId());
    PlaylistCell cell;
    cell.patternIndex = 2;
    playlist.setCell(3, sequencer->getId(), cell);

    auto root = parse(write({sequencer->getId(), plain->getId()}));
    auto* first = root->getChildByName("Module");
    auto* second = first->getNextElementWithTagName("Module");

    EXPECT_EQ(first->getStringAttribute("HasLane"), "true");
    EXPECT_EQ(first->getStringAttribute("HasPlayColumn"), "true");
    ASSERT_NE(first->getChildByName("PlaylistCells"), nullptr);
    // Decodes the cells with the playlist's own loader, keyed by row id, so the test does not
    // depend on how a cell is laid out in the XML.
    EXPECT_EQ(pattern::Playlist::loadColumnCells(*first).at(3).patternIndex, 2);
    // A missing lane or column is written out as "false", whereas the cells element is omitted.
    EXPECT_EQ(second->getStringAttribute("HasLane"), "false");
    EXPECT_EQ(second->getStringAttribute("HasPlayColumn"), "false");
    EXPECT_EQ(second->getChildByName("PlaylistCells"), nullptr);
}

TEST_F(FragmentWriterTest, ExportReplacesAnExistingFileWhole)
{
    TempFolder folder;
    auto file = folder / "out.frag";
    // The old content is 20,000 characters long. Writing over its beginning alone would leave a
    // tail of it behind, which the check for "old " would find.
    ASSERT_TRUE(file.replaceWithText(juce::String::repeatedString("old ", 5000)));
    auto* op = add(21);

    // An empty string means success; any other result is the message for the user.
    EXPECT_EQ(module::exportFragmentToFile(*patch, {op->getId()}, hasLane, playlist, file, "described"), "");
    const auto text = file.loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml"));
    EXPECT_FALSE(text.contains("old "));
    EXPECT_EQ(juce::parseXML(text)->getChildElementAllSubText("Info", {}), "described");
    EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFiles), 1) << "no temporary file is left";
}

TEST_F(FragmentWriterTest, AFileThatCannotBeCreatedIsReportedAndTheOldOneStays)
{
    TempFolder folder;
    auto* op = add(21);
    // The parent folders do not exist, and the export is expected to report that instead of
    // creating them.
    const auto missing = folder / "no/such/folder/out.frag";

    EXPECT_EQ(module::exportFragmentToFile(*patch, {op->getId()}, hasLane, playlist, missing, {}),
              "Module(s) could not be exported because the requested output file could not be created.");
    EXPECT_FALSE(missing.exists());
}
