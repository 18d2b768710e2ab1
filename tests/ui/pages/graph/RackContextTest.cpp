/*
 * Drives the context that performs rack editing and checks the patch, the selections and the undo
 * history after each request. Each test builds a small patch through the rig, then calls the
 * context through services or, for the cable menu, goes through the rack. Undo steps are counted
 * from a baseline taken once the setup is finished, so only the tested action shows up in them.
 * The import tests swap the file chooser for a callback they hold back, which lets them look at
 * the patch between opening the chooser and answering it.
 */
#include "ui/pages/graph/RackContext.h"
#include "library/FragmentImport.h"
#include "library/FragmentWriter.h"
#include "operators/MacroOperator.h"
#include "patch/cables/CableConfig.h"
#include "patch/descriptors/TypeId.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/pins/Pins.h"
#include "patch/settings/RackSettings.h"

#include "RackRig.h"

namespace
{

// One switch of the cable edit mode, from one value to another, and which of the three selections
// (modules, cables, cable nodes) must survive it.
struct ModeCase
{
    int from, to;
    bool selectionKept, cablesKept, nodesKept;
};

class RackContextTest : public rackrig::RackTest
{
};

} // namespace

TEST_F(RackContextTest, ChangingTheCableEditModeClearsWhatTheOtherModeSelected)
{
    auto* a = add(operators::types::thruData, {0, 0, 100, 30});
    auto* b = add(operators::types::thruData, {0, 200, 100, 30});
    const patch::CableId cable{a->getId(), a->getOutlets()->getKey(0), b->getId(), b->getInlets()->getKey(0),
                               0};
    ASSERT_TRUE(patch().addCable(cable));
    patch().broadcast();
    auto& cables = core->getEditorState().getSelectedCables();

    const ModeCase cases[] = {
        {0, 1, false, true, false}, // into node editing: the nodes go, the cables stay
        {1, 0, false, false, false},
        {0, 0, true, true, true}, // the mode it already has: nothing changes
        {1, 1, true, true, true},
    };
    for (const auto& c : cases)
    {
        // The mode is written straight to the settings and all three selections are filled again
        // for each row, so no row depends on what the previous one cleared.
        settings().setCableEditMode(c.from);
        selection().setSelection({a->getId()});
        cables.setSelection({cable});
        cables.setNodes({{cable, 0}});

        services->setCableEditMode(c.to);
        EXPECT_EQ(settings().getCableEditMode(), c.to);
        EXPECT_EQ(selection().contains(a->getId()), c.selectionKept) << c.from << " -> " << c.to;
        EXPECT_EQ(cables.containsCable(cable), c.cablesKept) << c.from << " -> " << c.to;
        EXPECT_EQ(cables.containsNode(cable, 0), c.nodesKept) << c.from << " -> " << c.to;
    }
}

TEST_F(RackContextTest, AutoRoutingMakesTheManualCablesAutomaticAsOneStepWithOrWithoutACanvas)
{
    auto* a = add(operators::types::thruData, {0, 0, 100, 30});
    auto* b = add(operators::types::thruData, {0, 200, 100, 30});
    auto* c = add(operators::types::thruData, {0, 400, 100, 30});
    const patch::CableId first{a->getId(), a->getOutlets()->getKey(0), b->getId(), b->getInlets()->getKey(0),
                               0};
    const patch::CableId second{b->getId(), b->getOutlets()->getKey(0), c->getId(), c->getInlets()->getKey(0),
                                0};
    patch::CableConfig manual;
    // The cables have to start out manual, or routing would find nothing to change and no undo
    // step would be made.
    manual.setAutomatic(false);
    ASSERT_TRUE(patch().addCable(first, manual));
    ASSERT_TRUE(patch().addCable(second, manual));
    patch().broadcast();
    const int before = undoSteps();

    // The context does the routing itself; the page's canvas need not exist yet.
    services->canvas = nullptr;
    services->autoRouteCables({first, second});
    EXPECT_TRUE(patch().getCableConfig(first).isAutomatic());
    EXPECT_TRUE(patch().getCableConfig(second).isAutomatic());
    EXPECT_EQ(undoSteps(), before + 1);

    // With only automatic cables left, nothing is performed.
    services->canvas = rack.get();
    services->autoRouteCables({first, second});
    EXPECT_EQ(undoSteps(), before + 1);

    // A single undo must turn both cables manual again. That also shows the second call left no
    // empty step on top of the history.
    history().undo();
    EXPECT_FALSE(patch().getCableConfig(first).isAutomatic());
    EXPECT_FALSE(patch().getCableConfig(second).isAutomatic());
}

namespace
{

/** The context with the document's other parts and a file chooser that waits for the test's answer. */
class RackContextImportTest : public RackContextTest
{
protected:
    void customise(RackContext& context) override
    {
        auto& parts = core->getDocumentParts();
        context.lanes = &parts.getLanes();
        context.playlist = &parts.getPlaylist();
        context.mappings = &parts.getControllerMappings();
        // Keeps the callback instead of calling it, so the import stays unanswered until the test
        // calls pending itself.
        context.chooseFragmentFile = [this](std::function<void(const juce::File&)> chosen)
        {
            ++chooserOpened;
            pending = std::move(chosen);
        };
    }

    /** A fragment file of one module copied from the patch, which is then left empty. */
    juce::File writeOneModuleFragment()
    {
        auto* op = add(operators::types::thruData, {0, 0, 100, 30});
        auto& parts = core->getDocumentParts();
        // The fragment's text is complete in memory before the module is deleted below, so the
        // order of these steps matters.
        const auto written =
            module::writeFragment(patch(), {op->getId()}, [](int) { return false; }, parts.getPlaylist(), {});
        patch().deleteOperator(op->getId());
        patch().broadcast();
        const auto file = folder.getChildFile("one.frag");
        file.replaceWithText(written.text);
        return file;
    }

    // Open modal components are cancelled before the base class tears down, so none is left over
    // for the next test.
    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        folder.deleteRecursively();
        RackContextTest::TearDown();
    }

    // createTempFile only picks an unused name, so a test must call createDirectory before it
    // writes a fragment here.
    juce::File folder = juce::File::createTempFile("frags");
    int chooserOpened = 0;
    // Empty until the chooser has been opened. Calling it empty would throw, so the test asserts
    // it first.
    std::function<void(const juce::File&)> pending;
};

} // namespace

TEST_F(RackContextImportTest, ImportingAFileChosenLaterPutsItsModulesAtThePointOfTheShownLevel)
{
    folder.createDirectory();
    const auto file = writeOneModuleFragment();
    ASSERT_TRUE(file.existsAsFile());
    auto* macro = add(MacroOperator::typeId, {0, 0, 100, 30});
    // Makes the macro's inside the shown level, so the imported module must get the macro as its
    // parent and not the top level.
    settings().setLayer(macro->getId());
    const auto before = patch().getAllOperators().size();

    services->importFragmentFile({40120, 40340});
    EXPECT_EQ(chooserOpened, 1);
    EXPECT_EQ(patch().getAllOperators().size(), before); // nothing until the user has chosen
    ASSERT_TRUE(pending);
    pending(file);

    ASSERT_EQ(patch().getAllOperators().size(), before + 1);
    ASSERT_EQ(selection().size(), 1);
    auto* imported = patch().getOperator(selection().get(0));
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->getParentId(), macro->getId());
    // The import point is in canvas coordinates, whose patch origin lies at 40000, 40000: 40120 -
    // 40000 = 120 and 40340 - 40000 = 340. The module was copied from 0, 0, so this position can
    // only come from the point.
    EXPECT_EQ(imported->getGraphBounds()->getBounds().getPosition(), juce::Point<int>(120, 340));
}

TEST_F(RackContextImportTest, AMissingFileOrOneAboveSixteenMebibytesChangesNothing)
{
    folder.createDirectory();
    const auto good = writeOneModuleFragment();
    const auto huge = folder.getChildFile("huge.frag");
    {
        // The inner scope closes the stream, so everything is on disk before the file's size is
        // checked.
        juce::FileOutputStream out(huge);
        ASSERT_TRUE(out.openedOk());
        out.writeText(good.loadFileAsString(), false, false, nullptr);
        // The padding alone is as long as the limit, so the fragment text in front of it takes the
        // file over by exactly its own length.
        out.writeRepeatedByte(' ', (size_t)module::maxFragmentBytes);
    }
    ASSERT_TRUE(module::isFragmentFileTooLarge(huge));
    ASSERT_FALSE(module::isFragmentFileTooLarge(good));
    const auto before = patch().getAllOperators().size();
    const int steps = undoSteps();

    for (const auto& file : {huge, folder.getChildFile("missing.frag")})
    {
        EXPECT_FALSE(services->importFragmentFrom(file, {40500, 40500})) << file.getFileName();
        EXPECT_EQ(patch().getAllOperators().size(), before) << file.getFileName();
        EXPECT_EQ(undoSteps(), steps) << file.getFileName();
    }
}

TEST_F(RackContextTest, TheCableMenusChoicesRouteThroughTheContextAndDeleteTheSelectedCable)
{
    auto* a = add(operators::types::thruData, {0, 0, 100, 30});
    auto* b = add(operators::types::thruData, {0, 200, 100, 30});
    const patch::CableId cable{a->getId(), a->getOutlets()->getKey(0), b->getId(), b->getInlets()->getKey(0),
                               0};
    patch::CableConfig manual;
    manual.setAutomatic(false);
    ASSERT_TRUE(patch().addCable(cable, manual));
    patch().broadcast();
    core->getEditorState().getSelectedCables().setSelection({cable});
    const int before = undoSteps();

    rack->cableMenuChosen(0);
    EXPECT_EQ(undoSteps(), before);
    // Routing is chosen before deleting because it needs the cable to exist. Choice 0 added no
    // step, while 2 and 1 add one each, which gives before + 1 and then before + 2.
    rack->cableMenuChosen(2);
    EXPECT_TRUE(patch().getCableConfig(cable).isAutomatic());
    EXPECT_EQ(undoSteps(), before + 1);
    rack->cableMenuChosen(1);
    EXPECT_EQ(patch().getCables().count(cable), 0u);
    EXPECT_EQ(undoSteps(), before + 2);
}
