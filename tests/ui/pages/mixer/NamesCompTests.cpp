// The names row: presses near a border resize, elsewhere select or drag;
// Ctrl toggles on release; drops reorder in one step; new and pasted tracks;
// the menus' paste items and the cells' delete buttons.

#include "MixerPageRig.h"

#include "foundation/settings/ColourPalette.h"
#include "ui/pages/mixer/LanesLayout.h"
#include "ui/pages/mixer/NameComp.h"
#include "ui/pages/mixer/Reticle.h"
#include "ui/pages/mixer/TrackDragOverlay.h"
#include "ui/pages/mixer/TrackEdits.h"
#include "widgets/buttons/SvgPushButton.h"

#include <regex>
#include <set>

using mixerrig::MixerPage;

namespace
{
const auto left = juce::ModifierKeys::leftButtonModifier;
const auto ctrlLeft =
    juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

// Starts a test with three tracks of 140 pixels and nothing selected, so the x positions in the
// tests can be read as columns: 200 lies in track 1, 430 right of the last one.
class NamesRow : public MixerPage
{
protected:
    // The selection is cleared last because adding a track selects it; a leftover selection would
    // join in the resizes and drags below.
    void SetUp() override
    {
        MixerPage::SetUp();
        addTracks(3); // columns 0-140, 140-280, 280-420
        layOut(1400, 600);
        selection().clear();
    }

    mixer::Track& track(int i) { return *mixer().getTrack(i); }
    // Names from left to right, copied out of the mixer, so a list taken earlier does not change
    // with a later move.
    std::vector<juce::String> order()
    {
        std::vector<juce::String> names;
        for (int i = 0; i < mixer().getNumTracks(); ++i)
            names.push_back(track(i).getName());
        return names;
    }
};

// Gives false both for a disabled item and for an id the menu does not hold, so an expected false
// cannot tell the two apart.
bool isEnabled(const juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().itemID == id)
            return it.getItem().isEnabled;
    return false;
}
} // namespace

// The border lies at 140: 137 and 143 are three pixels from it, 136 and 144 four. The press at 143
// is already inside track 1 yet belongs to track 0, whose right edge it moves, which is why that
// case names track 0.
TEST_F(NamesRow, WithinThreePixelsOfABorderAPressResizesFourAwayItSelects)
{
    struct Case
    {
        int x;
        bool resizes;
        int track;
    };
    for (const auto& c : {Case{137, true, 0}, Case{143, true, 0}, Case{136, false, 0}, Case{144, false, 1}})
    {
        selection().clear();
        const int width = track(c.track).getWidth();
        press(c.x);
        drag(c.x + 10);
        release(c.x + 10);
        // This holds for both kinds of press: one that resizes selects its track as well.
        EXPECT_TRUE(selection().isTrackSelected(&track(c.track))) << c.x;
        EXPECT_EQ(track(c.track).getWidth() != width, c.resizes) << c.x;
        // Puts the border back to 140 and lays the row out again, since the next case's x is
        // measured from there.
        track(c.track).setWidth(140);
        names().getLayout().broadcast();
    }
}

TEST_F(NamesRow, ResizingMovesEverySelectedTrackByTheSameAmountWithin24And360)
{
    track(1).setWidth(100);
    names().getLayout().broadcast(); // columns 0-140, 140-240, 240-380
    selection().selectTrack(&track(1), true, true);
    selection().selectTrack(&track(0), false, true);
    // Clears the modified state after the setup, so that the check at the end answers for the
    // drags.
    rig.getCore().getDocumentState().markSaved();

    // Drag distances count from this press: +150 makes 140 into 290 and 100 into 250. With +400
    // the sums 540 and 500 both stop at 360, and with -500 both stop at 24.
    press(140);
    drag(140 + 150);
    EXPECT_EQ(track(0).getWidth(), 290);
    EXPECT_EQ(track(1).getWidth(), 250);
    drag(140 + 400);
    EXPECT_EQ(track(0).getWidth(), 360);
    EXPECT_EQ(track(1).getWidth(), 360);
    drag(140 - 500);
    release(140 - 500);
    EXPECT_EQ(track(0).getWidth(), 24);
    EXPECT_EQ(track(1).getWidth(), 24);
    EXPECT_TRUE(isModified()) << "a width takes no undo step, yet the document changed";
    // The layout has followed the widths: two columns of 24 put the third track at 48.
    EXPECT_EQ(names().findCell(&track(2))->getX(), 48);
}

TEST_F(NamesRow, CtrlClickDeselectsOnReleaseAndCtrlDragMovesTheWholeSelection)
{
    selection().selectTrack(&track(0), true, true);
    selection().selectTrack(&track(1), false, true);

    // A press on a selected track must leave it selected, because a drag of the whole selection
    // may follow. The release event carries no modifiers, so the toggle has to come from the
    // press.
    press(200, ctrlLeft);
    EXPECT_TRUE(selection().isTrackSelected(&track(1)));
    release(200);
    EXPECT_FALSE(selection().isTrackSelected(&track(1)));
    EXPECT_TRUE(selection().isTrackSelected(&track(0)));

    selection().selectTrack(&track(1), false, true);
    press(200, ctrlLeft);
    drag(260, ctrlLeft);
    // Right of the last column, which ends at 420, so the two dragged tracks land behind Track 3
    // and keep their own order.
    drag(430, ctrlLeft);
    ASSERT_NE(body().getDragOverlay().getReticle(), nullptr);
    release(430);
    EXPECT_EQ(order(), (std::vector<juce::String>{"Track 3", "Track 1", "Track 2"}));
    // The indices now mean the new places: Track 1 and Track 2 sit at 1 and 2, and the selection
    // went with them.
    EXPECT_TRUE(selection().isTrackSelected(&track(1)) && selection().isTrackSelected(&track(2)));
    EXPECT_EQ(body().getDragOverlay().getReticle(), nullptr);

    undo().undo();
    EXPECT_EQ(order(), (std::vector<juce::String>{"Track 1", "Track 2", "Track 3"})) << "one step";
}

TEST_F(NamesRow, ADropLeftOfTheFirstCentreInsertsAtTheFrontWithTheReticleAtZero)
{
    // Thirteen tracks take 1820 pixels in a frame of 1400, which gives the scroll bar a range to
    // move in.
    addTracks(10);
    selection().clear();
    // The notification is synchronous so that the row has scrolled before the press is measured
    // against it.
    body().getHorizontalScrollBar().setCurrentRangeStart(30, juce::sendNotificationSync);
    press(300); // track 2, scrolled: 250-390
    drag(320);
    drag(39); // the first centre is at 70 - 30 = 40
    EXPECT_EQ(body().getDragOverlay().getInsertionIndex(), 0);
    // Column 0 begins at 0 - 30 = -30 in the scrolled view, yet the reticle is expected at 0,
    // where it can still be seen.
    EXPECT_EQ(body().getDragOverlay().getReticle()->getX(), 0);
    release(39);
    const auto now = order();
    EXPECT_EQ(std::vector<juce::String>(now.begin(), now.begin() + 3),
              (std::vector<juce::String>{"Track 3", "Track 1", "Track 2"}));
}

// Item 2 of the empty area's menu and item 4 of a track's menu are the paste items. The clipboard
// text is set before the menus are made, since they take their enabled state when built.
TEST_F(NamesRow, PasteIsOfferedOnlyWithTracksOnTheClipboard)
{
    for (const auto& [text, enabled] :
         {std::pair<const char*, bool>{"TRACKS//<Tracks/>", true}, {"PLUGINS//<Nodes/>", false}, {"", false}})
    {
        window().getClipboard() = text;
        EXPECT_EQ(isEnabled(names().makeEmptyAreaMenu(), 2), enabled) << text;
        EXPECT_EQ(isEnabled(names().makeTrackMenu(), 4), enabled) << text;
        EXPECT_TRUE(isEnabled(names().makeEmptyAreaMenu(), 1));
    }
}

// Without the button the text gets the width less 8, 35 - 8 = 27; with it the width less 20, 36 -
// 20 = 16. The button is taken out of the cell, not just hidden, hence the check of its parent.
TEST_F(NamesRow, ACellOfThirtyFivePixelsOrLessHasNoDeleteButton)
{
    auto& cell = *names().findCell(&track(0));
    for (const auto& [width, button, text] : {std::tuple{35, false, 27}, std::tuple{36, true, 16}})
    {
        cell.setSize(width, 29);
        EXPECT_EQ(cell.getDeleteButton().getParentComponent() == &cell, button) << width;
        EXPECT_EQ(cell.getTextWidth(), text) << width;
    }
}

TEST_F(NamesRow, NewTracksAreNumberedFromOneWithFreshIdentitiesAndPaletteColours)
{
    // Takes away the fixture's own tracks, so that numbering starts from an empty mixer and the
    // indices below hold.
    undoAll();
    ASSERT_EQ(mixer().getNumTracks(), 0);
    names().addNewTrack();
    names().addNewTrack();
    EXPECT_EQ(order(), (std::vector<juce::String>{"Track 1", "Track 2"}));
    track(0).setName("Lead");
    names().addNewTrack();
    // The rename freed "Track 1" while "Track 2" is still taken, so the third track gets the
    // lowest free number and not its position.
    EXPECT_EQ(track(2).getName(), "Track 1");
    EXPECT_TRUE(selection().isTrackSelected(&track(2)));
    EXPECT_EQ(selection().getNumSelectedTracks(), 1);

    std::set<juce::String> ids;
    std::set<juce::uint32> palette;
    for (int i = 0; i < colourPalette::size(); ++i)
        palette.insert(colourPalette::get(i).getARGB());
    // The form of a random (version 4) UUID in lower case: the third group starts with 4, the
    // fourth with 8, 9, a or b.
    const std::regex v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    for (int i = 0; i < 3; ++i)
    {
        const auto id = track(i).getIdString();
        EXPECT_TRUE(std::regex_match(id.toStdString(), v4)) << id;
        // The insertion reports false for an id already in the set, which is how a repeated
        // identity would show.
        EXPECT_TRUE(ids.insert(id).second);
        EXPECT_EQ(palette.count(track(i).getColour().getARGB()), 1u);
    }
}

TEST_F(NamesRow, PastedTracksLandAtTheRightmostSelectedIndexOrAtTheEndAndAloneSelected)
{
    selection().selectTrack(&track(1), true, true);
    controller().copyTracks();
    selection().selectTrack(&track(2), true, true);
    // Track 0 is selected last but lies further left, so the paste index 2 comes from the
    // rightmost selected track and not from the latest one. The copy takes index 2 and pushes
    // Track 3 to 3.
    selection().selectTrack(&track(0), false, true);
    controller().pasteTracks();
    ASSERT_EQ(mixer().getNumTracks(), 4);
    EXPECT_EQ(order(), (std::vector<juce::String>{"Track 1", "Track 2", "Track 2", "Track 3"}));
    EXPECT_EQ(selection().getNumSelectedTracks(), 1);
    EXPECT_EQ(selection().getSelectedTrack(0), &track(2));
    // The copy keeps its name but must get an id of its own, as actions address tracks by id.
    EXPECT_NE(track(2).getId(), track(1).getId());

    // With nothing selected there is no index to take, so the paste goes to the end: index 4 of
    // five.
    selection().clear();
    pasteFromMenu(controller());
    EXPECT_EQ(mixer().getNumTracks(), 5);
    EXPECT_EQ(selection().getSelectedTrack(0), &track(4));
    // The plug-in area must have grown with the new track and leave at least 34 pixels to the
    // right of it.
    EXPECT_EQ(body().getLanesLayout().getRight(&track(4)) + 34 <= body().getPlugins().getWidth(), true);
}
