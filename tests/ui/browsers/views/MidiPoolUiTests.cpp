#include "MidiFixtures.h"
#include "ViewsRig.h"

#include "timing/pools/MidiPoolActions.h"
#include "ui/browsers/views/MidiPoolUi.h"
#include "widgets/controls/FlatSlider.h"

#include <gtest/gtest.h>

using namespace midi;
using viewstest::addElement;
using viewstest::fileOf;
using viewstest::notesTrack;

namespace
{
// Adds a pool view to the rig. The view is held by pointer so that a test can close it early and
// see what remains.
class MidiPoolUiTest : public viewstest::SidebarRig
{
protected:
    void SetUp() override
    {
        SidebarRig::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before a view is made.
        if (IsSkipped())
            return;
        makeView();
    }

    // Closes the view while the rig's objects that were passed to it still exist. Resetting is
    // harmless if a test has already done so.
    void TearDown() override { view.reset(); }

    void makeView()
    {
        // Gives each new view the same pool and services, so a second one finds the state that the
        // first left behind.
        view = std::make_unique<PoolUi>(
            pool, PoolUi::Services{editor, uiState, controller, sources, sheets, desktop, dragFolder});
        // Without a size the list would have no rows on screen.
        view->setBounds(0, 0, 300, 600);
    }

    void select(std::initializer_list<int> rows)
    {
        juce::SparseSet<int> set;
        // A range excludes its end, so r to r + 1 is the single row r.
        for (auto r : rows)
            set.addRange({r, r + 1});
        // The notification lets the view react as it would to a user's selection.
        view->getList().setSelectedRows(set, juce::sendNotification);
    }

    juce::StringArray names() const
    {
        juce::StringArray result;
        for (int i = 0; i < pool.getNumElements(); ++i)
            result.add(pool.getElement(i)->getName());
        return result;
    }

    std::vector<int> selected() const
    {
        std::vector<int> rows;
        auto set = view->getList().getSelectedRows();
        for (int i = 0; i < set.size(); ++i)
            rows.push_back(set[i]);
        return rows;
    }

    juce::File midiFile(const juce::String& name, int ticksPerQuarter = 480)
    {
        auto file = temp / name;
        // The note starts at tick 1, so the rescaling shows after an import: tick 1 becomes 2 from
        // 480 ticks per quarter note and 10 from 96.
        EXPECT_TRUE(viewstest::writeSmf(*fileOf(ticksPerQuarter, {notesTrack({{{1, 60, 1, 480}}})}), file));
        return file;
    }

    void addThree()
    {
        for (auto* name : {"a", "b", "c"})
            addElement(pool, name, fileOf(960, {notesTrack({{{1, 60, 0, 960}}})}));
        // The elements went in without an action, so listeners are told here, once for all three.
        pool.broadcast();
    }

    // A shorter name for the rig's pool, which the view works on too.
    Pool& pool = midiPool;
    std::unique_ptr<PoolUi> view;
};
} // namespace

TEST_F(MidiPoolUiTest, OneSelectedRowShowsItsSheetAndTwoShowNone)
{
    addThree();
    // From here the controller takes its sheet from the view, so changes of selection reach it.
    controller.setSource(&view->getPropertiesSource());

    select({1});
    ASSERT_NE(controller.getProvider(), nullptr);
    EXPECT_EQ(controller.getProvider()->getPropertiesTitle(), "MIDI File");
    auto* shown = controller.getProvider();

    // Selecting the same row again must keep the same sheet object, not build a new one.
    select({1});
    EXPECT_EQ(controller.getProvider(), shown);

    select({0, 1});
    EXPECT_EQ(controller.getProvider(), nullptr);

    // A closing view has to take its source out of the controller, which would otherwise keep a
    // pointer to a destroyed object.
    view.reset();
    EXPECT_EQ(controller.getSource(), nullptr);
}

TEST_F(MidiPoolUiTest, ZoomStepsTheRowHeightWithinItsRangeWithoutAnUndoStep)
{
    // Zooming in takes 390 to 400, zooming out takes 30 to 20, and the default command brings 100
    // back to 40.
    const struct
    {
        int from;
        const char* command;
        int to;
    } cases[] = {{390, "view--zoom-in", 400}, {30, "view--zoom-out", 20}, {100, "view--zoom-default", 40}};

    for (auto& c : cases)
    {
        view->getSlider().setValue(c.from, true);
        // The key is looked up from the shortcuts instead of being written here, so the command
        // must have at least one before key 0 is fetched.
        ASSERT_GT(editor.shortcuts.getNumKeys(c.command), 0) << c.command;
        EXPECT_TRUE(view->keyPressed(editor.shortcuts.getKeyPress(c.command, 0)));
        EXPECT_EQ(pool.getPreviewHeight(), c.to) << c.command;
        EXPECT_EQ(view->getList().getRowHeight(), c.to) << c.command;
    }

    // Row height is a view setting, so changing it must not add to the undo history.
    EXPECT_TRUE(editor.steps.empty());
}

TEST_F(MidiPoolUiTest, TheSelectionComesBackWithAViewMadeAgainWithoutRowsThatAreGone)
{
    addThree();
    select({0, 2});
    view.reset();
    // Row 2 goes while no view is there to notice, so the new view has to drop it when it restores
    // the selection.
    pool.removeElement(pool.getElement(2));

    makeView();

    EXPECT_EQ(selected(), std::vector<int>{0});
}

TEST_F(MidiPoolUiTest, DeletingThreeIsOneStepThatUndoesAtTheirRows)
{
    addThree();
    addElement(pool, "d", fileOf(960, {}));
    pool.broadcast();
    // Leaves a gap at row 2, so undo must put the elements back at separate rows instead of in one
    // block.
    select({0, 1, 3});

    view->deleteSelected();

    EXPECT_EQ(names(), juce::StringArray({"c"}));
    // Three deletions share one step, so a single undo brings them all back.
    EXPECT_EQ(editor.steps.size(), 1u);
    // The remaining element moves up to row 0, which had been selected, and must not inherit that
    // selection.
    EXPECT_TRUE(selected().empty());
    editor.undo();
    EXPECT_EQ(names(), juce::StringArray({"a", "b", "c", "d"}));
    EXPECT_EQ(view->getList().getNumRowsOnScreen() > 0, true);
    EXPECT_EQ(view->getNumRows(), 4);
}

TEST_F(MidiPoolUiTest, DuplicatesAreSelectedAfterwards)
{
    addElement(pool, "Riff", fileOf(960, {notesTrack({{{1, 60, 0, 10}}})}));
    addElement(pool, "Riff", fileOf(960, {notesTrack({{{1, 60, 0, 10}}})}));
    pool.broadcast();
    select({0, 1});

    view->duplicateSelected();

    EXPECT_EQ(names(), juce::StringArray({"Riff", "Riff", "Riff (2)", "Riff (3)"}));
    // The copies are added at the end, at rows 2 and 3, and the selection moves from the sources
    // to them.
    EXPECT_EQ(selected(), (std::vector<int>{2, 3}));
    // The UI state follows the view's selection; this is what a view made later can restore from.
    EXPECT_EQ(uiState.getMidiPoolSelection(), (std::vector<int>{2, 3}));
}

TEST_F(MidiPoolUiTest, TheRowMenuOffersItsItemsInOrder)
{
    std::vector<int> ids;
    const auto menu = view->makeRowMenu();
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (!it.getItem().isSeparator)
            ids.push_back(it.getItem().itemID);

    // Item IDs from top to bottom, with separators left out. They are not in numeric order, so the
    // list pins the menu's layout.
    EXPECT_EQ(ids, (std::vector<int>{7, 4, 5, 2, 3, 6, 1}));
}

TEST_F(MidiPoolUiTest, AMixedDropImportsTheMidiFilesAndListsTheRest)
{
    // Already holds the name "take", so the dropped take.mid has to become "take (2)".
    addElement(pool, "take", fileOf(960, {}));
    pool.broadcast();
    const auto text = temp / "notes.txt";
    ASSERT_TRUE(text.replaceWithText("hello"));
    const juce::StringArray dropped{midiFile("take.mid").getFullPathName(), text.getFullPathName(),
                                    midiFile("loud.MID", 96).getFullPathName()};

    // One MIDI file among the dropped paths is enough to accept the drag; a text file alone is
    // not.
    EXPECT_TRUE(view->isInterestedInFileDrag(dropped));
    EXPECT_FALSE(view->isInterestedInFileDrag({text.getFullPathName()}));
    view->filesDropped(dropped, 0, 0);

    EXPECT_EQ(names(), juce::StringArray({"take", "take (2)", "loud"}));
    // Both notes were written at tick 1, at 480 and 96 ticks per quarter note, so they land on 2
    // and 10.
    EXPECT_EQ(pool.getElement(1)->getMidiFile()->getTrack(0)->getEventTime(0), 2.0);
    EXPECT_EQ(pool.getElement(2)->getMidiFile()->getTrack(0)->getEventTime(0), 10.0);
    // The text file does not stop the import; it is named in one message afterwards.
    EXPECT_EQ(desktop.messages, juce::StringArray("The following MIDI files could not be imported:\n" +
                                                  text.getFullPathName()));
    EXPECT_EQ(selected(), (std::vector<int>{1, 2}));
}

TEST_F(MidiPoolUiTest, FilesOfOneNameFromTwoFoldersAreNumberedAfterThePoolsOwn)
{
    addElement(pool, "take", fileOf(960, {}));
    pool.broadcast();
    const auto other = temp / "other";
    ASSERT_TRUE(other.createDirectory());
    ASSERT_TRUE(
        viewstest::writeSmf(*fileOf(960, {notesTrack({{{1, 60, 0, 10}}})}), other.getChildFile("take.mid")));

    // The pool has "take", so the first file gets (2). The second must also count the name just
    // given, and gets (3).
    view->importFiles(
        {midiFile("take.mid").getFullPathName(), other.getChildFile("take.mid").getFullPathName()});

    EXPECT_EQ(names(), juce::StringArray({"take", "take (2)", "take (3)"}));
}

TEST_F(MidiPoolUiTest, AnImportFromTheChooserIsUndoneAndRedoneWhole)
{
    desktop.answers.push_back({midiFile("x.mid"), midiFile("y.mid")});

    view->importWithChooser();

    EXPECT_EQ(desktop.titles, juce::StringArray("Import MIDI file"));
    EXPECT_EQ(names(), juce::StringArray({"x", "y"}));
    // Both files belong to one step, so one undo must empty the pool and one redo must bring both
    // back.
    ASSERT_EQ(editor.steps.size(), 1u);
    editor.undo();
    EXPECT_EQ(pool.getNumElements(), 0);
    editor.redo();
    EXPECT_EQ(names(), juce::StringArray({"x", "y"}));
}

TEST_F(MidiPoolUiTest, ExportWritesTheMidExtensionAndAsksBeforeReplacingAnotherFile)
{
    addElement(pool, "Song", fileOf(960, {notesTrack({{{1, 60, 0, 960}}})}));
    pool.broadcast();
    select({0});
    // The chosen name ends in .txt, but the export has to go to export.mid.
    desktop.answers.push_back({temp / "export.txt"});

    view->exportSelected();

    EXPECT_EQ(desktop.titles, juce::StringArray("Save MIDI file"));
    // The dialog opens with the element's name and the MIDI extension already filled in.
    EXPECT_EQ(desktop.initials[0].getFileName(), "Song.mid");
    EXPECT_FALSE((temp / "export.txt").exists());
    juce::FileInputStream in(temp / "export.mid");
    juce::MidiFile read;
    ASSERT_TRUE(read.readFrom(in));
    EXPECT_EQ(read.getNumTracks(), 1);
    // export.mid did not exist yet, so there was nothing to ask about.
    EXPECT_TRUE(desktop.questions.isEmpty());

    // The extension put on names a file the dialog did not ask about: asked here, and kept on "No".
    desktop.answers.push_back({temp / "export"});
    ASSERT_TRUE((temp / "export.mid").replaceWithText("keep me"));
    desktop.yes = false;
    view->exportSelected();
    EXPECT_EQ(desktop.questions.size(), 1);
    EXPECT_EQ((temp / "export.mid").loadFileAsString(), "keep me");
}

TEST_F(MidiPoolUiTest, AFailedExportSaysSo)
{
    addElement(pool, "Song", fileOf(960, {}));
    pool.broadcast();
    select({0});
    // The parent folder does not exist, so the target cannot be opened for writing.
    desktop.answers.push_back({(temp / "no such folder").getChildFile("x.mid")});

    view->exportSelected();

    EXPECT_EQ(desktop.messages, juce::StringArray("File could not be exported."));
}

TEST_F(MidiPoolUiTest, DragOutWritesNumberedFilesIntoTheProgramsOwnFolder)
{
    addElement(pool, "Same", fileOf(960, {notesTrack({{{1, 60, 0, 960}}})}));
    addElement(pool, "Same", fileOf(960, {notesTrack({{{1, 62, 0, 960}}})}));
    pool.broadcast();
    juce::SparseSet<int> rows;
    // The end is excluded, so this covers rows 0 and 1.
    rows.addRange({0, 2});

    // Asking for the description already writes the files, since the drag hands over paths that
    // must exist.
    const auto description = view->getDragSourceDescription(rows);

    ASSERT_TRUE(description.isArray());
    ASSERT_EQ(description.size(), 2);
    const juce::File first(description[0].toString()), second(description[1].toString());
    EXPECT_EQ(first.getFileName(), "Same.mid");
    // Both elements are called "Same", and without a number the second file would overwrite the
    // first.
    EXPECT_EQ(second.getFileName(), "Same (2).mid");
    EXPECT_EQ(first.getParentDirectory(), dragFolder.get());
    EXPECT_NE(dragFolder.get().getParentDirectory(), juce::File());
    EXPECT_TRUE(second.existsAsFile());

    juce::StringArray files;
    // Starts as true so that the check below proves the view itself sets it to false. The files
    // are then copied by the receiver, not moved.
    bool canMove = true;
    juce::DragAndDropTarget::SourceDetails details(description, nullptr, {});
    EXPECT_TRUE(view->shouldDropFilesWhenDraggedExternally(details, files, canMove));
    EXPECT_FALSE(canMove);
    EXPECT_EQ(files.size(), 2);
}

TEST(DragOutFolder, IsPrivateNewAndRemovedWithEverythingInIt)
{
    testsupport::TempFolder temp;
    juce::File made;
    {
        // The inner block ends the folder's lifetime, which is when it has to delete itself.
        DragOutFolder folder(temp.get());
        made = folder.get();
        ASSERT_TRUE(made.isDirectory());
        EXPECT_EQ(made.getParentDirectory(), temp.get());
        EXPECT_EQ(folder.get(), made);
        // Puts something inside, so the removal has to deal with a folder that is not empty.
        EXPECT_TRUE(made.getChildFile("x.mid").replaceWithText("x"));
    }
    EXPECT_FALSE(made.exists());
}

TEST_F(MidiPoolUiTest, ThumbnailsArriveFromTheJobThreadAndARecolourRendersWithoutAnalysis)
{
    addThree();
    auto element = pool.getSharedElement(1);
    auto& cache = view->getThumbnailCache();

    // The first request has no image to give yet; it starts the analysis and returns an invalid
    // one.
    EXPECT_FALSE(cache.getThumbnail(element, 50, 20, element->getColour()).isValid());
    // The result comes from the job thread through the message loop, so the loop has to run before
    // the thumbnail can be ready.
    ASSERT_TRUE(loop.runUntil([&] { return cache.isReady(element.get()); }));
    const auto before = cache.getThumbnail(element, 50, 20, element->getColour());
    ASSERT_TRUE(before.isValid());
    // Both counts are taken after the first image, so what follows measures only the effect of the
    // new colour.
    const auto requests = cache.getNumRequests();
    const auto renders = cache.getNumRenders();

    editor.performAction(makeColourElementsAction(pool, element->getColour(), juce::Colours::red, 1), false);
    const auto image = cache.getThumbnail(element, 50, 20, element->getColour());

    ASSERT_TRUE(image.isValid());
    // Compares the top right pixel of the 50 by 20 image to show that the new colour was really
    // drawn.
    EXPECT_NE(image.getPixelAt(49, 0), before.getPixelAt(49, 0));
    // The notes did not change, so the finished analysis is used again and only one more render is
    // made.
    EXPECT_EQ(cache.getNumRequests(), requests);
    EXPECT_EQ(cache.getNumRenders(), renders + 1);
    // The same size and colour again must come from the cache without another render.
    cache.getThumbnail(element, 50, 20, element->getColour());
    EXPECT_EQ(cache.getNumRenders(), renders + 1);
}

TEST_F(MidiPoolUiTest, ClosingTheViewWithAnalysesQueuedDeliversNothing)
{
    // Twenty files of 200000 events each make enough work for analyses to be still waiting when
    // the view closes.
    juce::MidiMessageSequence busy;
    for (int i = 0; i < 200000; ++i)
        busy.addEvent(juce::MidiMessage::controllerEvent(1, 1, i % 128), i);
    for (int i = 0; i < 20; ++i)
        addElement(pool, "e" + juce::String(i), fileOf(960, {busy}));
    pool.broadcast();

    // Each call asks for a thumbnail that does not exist yet, which queues its analysis.
    for (int i = 0; i < pool.getNumElements(); ++i)
        view->getThumbnailCache().getThumbnail(pool.getSharedElement(i), 50, 20, juce::Colours::blue);

    view.reset();
    // Anything still posted from the thread would run here and reach the deleted view.
    loop.runUntil([] { return false; }, 100);
    // Reaching this point is the result: a late delivery to the deleted view would have crashed
    // before it.
    SUCCEED();
}
