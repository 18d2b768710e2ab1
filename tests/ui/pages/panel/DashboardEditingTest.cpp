/*
 * Exercises editing on the panel canvas: copy, paste, duplicate, removal, moving the selection and
 * dropping library blocks. Tests place operators with shown(), some of them inside a macro, call
 * relayout(), act through the canvas and then read the patch, the selection and the undo history.
 * New objects are found by taking the ids with everything() before the action and asking newIn()
 * afterwards. Positions are relative to the parent, so a child of a macro counts from the macro's
 * corner.
 */
#include "DashboardRig.h"

#include "foundation/files/ClipboardText.h"
#include "library/Library.h"
#include "library/LibraryAddress.h"
#include "library/LibraryItems.h"
#include "operators/panel/RotaryOperators.h"
#include "support/TempFolder.h"

using namespace panelrig;

namespace
{

class DashboardEditingTest : public DashboardFixture
{
protected:
    /** The operators of the parent level whose ids are not among the ones given. */
    std::vector<Operator*> newIn(int parentId, const std::set<int>& known)
    {
        std::vector<Operator*> found;
        for (auto* op : patch->getOperatorsIn(parentId))
            if (known.count(op->getId()) == 0)
                found.push_back(op);
        return found;
    }

    // Covers every level of the patch and must be taken before the action, as newIn() reports
    // whatever is not in this set.
    std::set<int> everything()
    {
        std::set<int> ids;
        for (auto* op : patch->getAllOperators())
            ids.insert(op->getId());
        return ids;
    }
};

} // namespace

TEST_F(DashboardEditingTest, AMacroCopiedWithItsChildrenWritesTheMacroOnly)
{
    auto& macro = shown(panelMacroType, {20, 20, 200, 100});
    auto& inner = shown(SliderOperator::typeId, {10, 10, 100, 30}, macro.getId());
    relayout();
    selection.setSelection({inner.getId(), macro.getId()});

    canvas.copy();

    ASSERT_TRUE(clipboard::hasKind(clipboardText, "PATCH"));
    const auto text = clipboard::getPayload(clipboardText);
    EXPECT_TRUE(text.contains("<PanelArea"));
    int modules = 0;
    // Counts opening tags by searching on from one past the last hit until indexOf returns -1. The
    // macro and the slider nested in it make 2; a separate copy of the selected slider would make
    // 3.
    for (int at = text.indexOf("<Module "); at >= 0; at = text.indexOf(at + 1, "<Module "))
        ++modules;
    EXPECT_EQ(modules, 2) << "the slider travels inside the macro, not beside it";

    selection.clear();
    // Copying with nothing selected must leave the clipboard as it was, not empty it.
    clipboardText = "kept";
    canvas.copy();
    EXPECT_EQ(clipboardText, "kept");
}

TEST_F(DashboardEditingTest, PasteGoesToTheParentOfAnObjectIntoAMacroAtTheClickOrOntoTheCanvas)
{
    auto& macro = shown(panelMacroType, {100, 100, 200, 150});
    auto& inner = shown(SliderOperator::typeId, {10, 10, 100, 30}, macro.getId());
    auto& top = shown(SliderOperator::typeId, {10, 300, 100, 30});
    relayout();
    selection.setSelection({top.getId()});
    canvas.copy();

    struct Case
    {
        const char* name;
        int insertionParent;
        juce::Point<int> click;
        int expectedParent;
        juce::Point<int> expectedAt;
    };
    // Only a macro or the canvas uses the click position. A click at {50, 5} on the inner slider
    // means its parent macro at the fixed place {10, 10}. That spot is already taken by the inner
    // slider, and paste uses it all the same.
    const Case cases[] = {
        {"after clicking an object inside the macro", inner.getId(), {50, 5}, macro.getId(), {10, 10}},
        {"after clicking the macro", macro.getId(), {60, 80}, macro.getId(), {60, 80}},
        {"after clicking the canvas", 0, {300, 20}, 0, {300, 20}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Counting the steps undoes and redoes them all, which moves the insertion point: count first.
        const int steps = history.steps();
        // Taken anew in each pass, since the objects pasted by earlier passes stay in the patch.
        const auto before = everything();
        dashboard.setInsertionPoint(c.insertionParent, c.click);

        canvas.paste();

        const auto made = newIn(c.expectedParent, before);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0]->getPanelBounds()->getBounds().getPosition(), c.expectedAt);
        EXPECT_TRUE(made[0]->isShownOnPanel());
        EXPECT_NE(canvas.getHolder(made[0]->getId()), nullptr);
        EXPECT_EQ(history.steps(), steps + 1);
        later();
    }
}

TEST_F(DashboardEditingTest, WithoutAPanelAreaOrAPatchClipboardNothingIsPasted)
{
    relayout();
    const auto before = everything();
    // In turn: a panel area under the wrong kind, the right kind without a panel area, an empty
    // clipboard, and a kind with nothing after it. None of them may add an operator or an undo
    // step.
    for (const auto* text : {"TRACKS//<Fragment><PanelArea/></Fragment>", "PATCH//<Fragment/>", "", "PATCH"})
    {
        clipboardText = text;
        canvas.paste();
    }
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(history.steps(), 0);
}

TEST_F(DashboardEditingTest, DuplicateLandsTenPixelsOffInTheSameMacroOrBesideASelectedMacro)
{
    auto& macro = shown(panelMacroType, {100, 100, 300, 200});
    auto& a = shown(SliderOperator::typeId, {20, 30, 100, 30}, macro.getId());
    auto& b = shown(SliderOperator::typeId, {20, 80, 100, 30}, macro.getId());
    relayout();
    clipboardText = "untouched";

    selection.setSelection({a.getId(), b.getId()});
    auto before = everything();
    canvas.duplicate();
    auto made = newIn(macro.getId(), before);
    ASSERT_EQ(made.size(), 2u);
    // A set makes the check independent of the order in which the copies are listed.
    std::set<std::pair<int, int>> at;
    for (auto* op : made)
        at.insert({op->getPanelBounds()->getBounds().getX(), op->getPanelBounds()->getBounds().getY()});
    // Both copies move by 10 in each direction: {20, 30} to {30, 40} and {20, 80} to {30, 90}.
    EXPECT_EQ(at, (std::set<std::pair<int, int>>{{30, 40}, {30, 90}}));
    // Duplicating must not go by way of the user's clipboard.
    EXPECT_EQ(clipboardText, "untouched");

    later();
    selection.setSelection({macro.getId()});
    before = everything();
    canvas.duplicate();
    // Looks at the root level only, so operators inside the copied macro do not count towards the
    // one expected.
    made = newIn(0, before);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->getPanelBounds()->getBounds().getPosition(), juce::Point<int>(110, 110));
}

TEST_F(DashboardEditingTest, DeleteOnlyTakesObjectsOffThePanelAndUndoShowsThemAgain)
{
    auto& a = shown(SliderOperator::typeId, {20, 30, 100, 30});
    auto& b = shown(SliderOperator::typeId, {20, 80, 100, 30});
    relayout();
    selection.setSelection({a.getId(), b.getId()});

    canvas.removeFromPanel();

    EXPECT_TRUE(selection.isEmpty());
    // The operator itself stays in the patch as the same object; only its shown flag and its
    // holder go.
    EXPECT_EQ(patch->findOperator(a.getId()), &a);
    EXPECT_FALSE(a.isShownOnPanel());
    EXPECT_EQ(canvas.getHolder(a.getId()), nullptr);
    EXPECT_EQ(canvas.getHolder(b.getId()), nullptr);
    // Removing two objects together is one step, so a single undo brings both holders back.
    EXPECT_EQ(history.steps(), 1);

    ASSERT_TRUE(undo());
    EXPECT_NE(canvas.getHolder(a.getId()), nullptr);
    EXPECT_NE(canvas.getHolder(b.getId()), nullptr);

    selection.clear();
    const int before = history.steps();
    // With nothing selected there must be no empty step in the history.
    canvas.removeFromPanel();
    EXPECT_EQ(history.steps(), before);
}

TEST_F(DashboardEditingTest, NavigationWalksParentsChildrenAndSiblingsInIdOrder)
{
    auto& macro = shown(panelMacroType, {100, 100, 300, 200});
    auto& only = shown(SliderOperator::typeId, {20, 30, 100, 30}, macro.getId());
    auto& second = shown(SliderOperator::typeId, {0, 0, 50, 30});
    relayout();
    const auto selected = [this] { return selection.getSelectionSubject(); };

    // With nothing current, a child is the root object of the smallest id.
    EXPECT_TRUE(canvas.selectChild());
    EXPECT_EQ(selected(), std::vector<int>{macro.getId()});
    EXPECT_TRUE(canvas.selectNextSibling());
    EXPECT_EQ(selected(), std::vector<int>{second.getId()});
    // Siblings wrap round: after the last root object comes the first again. The slider inside the
    // macro is not among them.
    EXPECT_TRUE(canvas.selectNextSibling());
    EXPECT_EQ(selected(), std::vector<int>{macro.getId()});
    EXPECT_TRUE(canvas.selectPreviousSibling());
    EXPECT_EQ(selected(), std::vector<int>{second.getId()});
    EXPECT_TRUE(canvas.selectPreviousSibling());

    EXPECT_TRUE(canvas.selectChild());
    EXPECT_EQ(selected(), std::vector<int>{only.getId()});
    EXPECT_TRUE(canvas.selectNextSibling()) << "an only child is its own next sibling";
    EXPECT_EQ(selected(), std::vector<int>{only.getId()});
    // A slider has no children, so the call fails and leaves the selection alone; the step to the
    // parent below starts from it.
    EXPECT_FALSE(canvas.selectChild());

    EXPECT_TRUE(canvas.selectParent());
    EXPECT_EQ(selected(), std::vector<int>{macro.getId()});
    // Moving to the parent also puts the insertion position back to the origin.
    EXPECT_EQ(dashboard.getInsertionPosition(), juce::Point<int>());

    // The call reports failure but still has an effect: it clears the selection and makes the
    // canvas the insertion parent. The sibling step after it then has nothing to start from.
    EXPECT_FALSE(canvas.selectParent()) << "a root object has no parent to go to";
    EXPECT_TRUE(selection.isEmpty());
    EXPECT_EQ(dashboard.getInsertionParent(), 0);
    EXPECT_FALSE(canvas.selectNextSibling());
}

TEST_F(DashboardEditingTest, SelectAllTakesEveryObjectOnThePanelInIdOrder)
{
    auto& macro = shown(panelMacroType, {100, 100, 300, 200});
    auto& inner = shown(SliderOperator::typeId, {20, 30, 100, 30}, macro.getId());
    // The final false keeps this one off the panel, so it must be missing from the selection. The
    // macro's child is included although it is not at the root level.
    shown(SliderOperator::typeId, {0, 0, 50, 30}, 0, false);
    relayout();

    canvas.selectAll();

    EXPECT_EQ(selection.getSelectionSubject(), (std::vector<int>{macro.getId(), inner.getId()}));
}

TEST_F(DashboardEditingTest, TheInsertionTargetOfAnObjectIsItsParentAtTenTenAndOfAMacroTheClick)
{
    auto& macro = shown(panelMacroType, {100, 100, 300, 200});
    auto& inner = shown(SliderOperator::typeId, {20, 30, 100, 30}, macro.getId());
    auto& top = shown(SliderOperator::typeId, {0, 0, 50, 30});
    relayout();

    struct Case
    {
        const char* name;
        int parent;
        juce::Point<int> click;
        int targetParent;
        juce::Point<int> at;
    };
    // A slider gives its own parent and the fixed place {10, 10}, whatever the click was. A macro
    // or the canvas gives itself and the click. These are the targets the paste test arrives at.
    const Case cases[] = {
        {"a slider inside a macro", inner.getId(), {33, 17}, macro.getId(), {10, 10}},
        {"the macro", macro.getId(), {40, 60}, macro.getId(), {40, 60}},
        {"a slider at the top level", top.getId(), {5, 5}, 0, {10, 10}},
        {"the canvas", 0, {220, 310}, 0, {220, 310}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        dashboard.setInsertionPoint(c.parent, c.click);
        const auto target = panel::resolveInsertionTarget(dashboard, *patch);
        EXPECT_EQ(target.parentId, c.targetParent);
        EXPECT_EQ(target.position, c.at);
    }
}

TEST_F(DashboardEditingTest, ABuildingBlockLandsOnThePanelAtAFreeSpotOnlyWhileEditing)
{
    auto& macro = shown(panelMacroType, {100, 100, 300, 200});
    relayout();
    library::Monolith slider(nullptr, SliderOperator::typeId);

    dashboard.setEditMode(0);
    auto before = everything();
    // While locked the call does nothing, which is why the ids taken above still serve for the
    // next attempt.
    canvas.createFromLibrary(slider, macro.getId(), {10, 10});
    EXPECT_EQ(everything(), before);

    dashboard.setEditMode(1);
    canvas.createFromLibrary(slider, macro.getId(), {10, 10});
    auto made = newIn(macro.getId(), before);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0]->isShownOnPanel());
    EXPECT_EQ(made[0]->getPanelBounds()->getBounds().getPosition(), juce::Point<int>(10, 10));
    ASSERT_NE(canvas.getHolder(made[0]->getId()), nullptr);

    // The next one at the same place goes to a free spot.
    before = everything();
    canvas.createFromLibrary(slider, macro.getId(), {10, 10});
    made = newIn(macro.getId(), before);
    ASSERT_EQ(made.size(), 1u);
    // The first slider occupies {10, 10}. Any other place will do, as the test does not fix where
    // the free spot is.
    EXPECT_NE(made[0]->getPanelBounds()->getBounds().getPosition(), juce::Point<int>(10, 10));
}

namespace
{
// Searches a folder's own fragments before going down into its subfolders and returns the first
// match, or null if there is none. The caller does not own the result, which points into the
// library and must not be used after it.
const library::LibFragment* findOfType(const library::LibFolder& folder, int type)
{
    for (int i = 0; i < folder.getNumFragments(); ++i)
        if (auto* m = dynamic_cast<const library::Monolith*>(folder.getFragment(i));
            m != nullptr && m->getType() == type)
            return m;
    for (int i = 0; i < folder.getNumFolders(); ++i)
        if (auto* found = findOfType(*folder.getFolder(i), type))
            return found;
    return nullptr;
}
} // namespace

TEST_F(DashboardEditingTest, ABlockDraggedOverAMacroSnapsToTheMacrosGridAndDropsInsideIt)
{
    const auto home = testsupport::uniqueFolder("panel-drop");
    auto built = library::createLibrary(home.getFullPathName());
    auto* sliderItem = findOfType(*built, SliderOperator::typeId);
    ASSERT_NE(sliderItem, nullptr);
    const auto address = library::makeUrl(*built, *sliderItem);
    // A canvas over this library; the fixture's has none.
    panel::DashboardServices withLibrary = canvas.getServices();
    // Only a plain pointer is stored, so the library has to outlive the page. It does, because the
    // page is declared later and destroyed first.
    withLibrary.library = built.get();
    panel::Dashboard page(withLibrary);
    viewport.setViewedComponent(&page, false);
    page.updateSize();

    // The macro starts off the ten-pixel grid, so snapping to its own grid and snapping to the
    // canvas's give different places. The drag at {146, 155} is {43, 48} inside it; snapped to
    // {40, 50}, that is {143, 157} on the page.
    auto& macro = shown(panelMacroType, {103, 107, 300, 200});
    relayout();
    dashboard.setEditMode(1);
    const juce::DragAndDropTarget::SourceDetails over(address, nullptr, {146, 155});

    ASSERT_TRUE(page.isInterestedInDragSource(over));
    page.itemDragEnter(over);
    ASSERT_NE(page.getDragGhost(), nullptr);
    // 43 and 48 into the macro, snapped on its grid to 40 and 50.
    EXPECT_EQ(page.getDragGhost()->getPosition(), juce::Point<int>(143, 157));

    const auto before = everything();
    // The drop stores the position relative to the macro, {40, 50}, where the ghost's was relative
    // to the page.
    page.itemDropped(over);
    const auto made = newIn(macro.getId(), before);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->getType(), SliderOperator::typeId);
    EXPECT_EQ(made[0]->getPanelBounds()->getBounds().getPosition(), juce::Point<int>(40, 50));
    EXPECT_EQ(page.getDragGhost(), nullptr);

    dashboard.setEditMode(0);
    EXPECT_FALSE(page.isInterestedInDragSource(over));
    // The page is local while the viewport belongs to the fixture, so the fixture's canvas goes
    // back in before the page is destroyed.
    viewport.setViewedComponent(&canvas, false);
    home.deleteRecursively();
}
