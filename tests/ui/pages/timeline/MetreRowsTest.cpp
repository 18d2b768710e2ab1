/*
 * Exercises the tempo and time signature rows of the timeline's ruler: their menus, hit areas,
 * drawing, and the dialogs that edit a change. The rows and the operations object open dialogs in
 * the editor's hover box, and an accepted value goes into the metre as one undo step. A menu or an
 * open dialog holds the body, and the held count shows that the hold is given back exactly once.
 * Bars are counted from zero in code and from one in text, so key 2 is shown as "Bar 3". Closing
 * is checked by running the message loop until the hover box is gone.
 */
#include "TimelineRig.h"

#include "patch/settings/TransportSettings.h"
#include "timing/time/Metre.h"
#include "ui/pages/timeline/RulerComp.h"
#include "ui/pages/timeline/TempoChangesComp.h"
#include "ui/pages/timeline/TempoDialog.h"
#include "ui/pages/timeline/TimeSigChangesComp.h"
#include "ui/pages/timeline/TimeSignatureDialog.h"
#include "widgets/controls/Spinner.h"
#include "widgets/popup/HoverBox.h"

using timelinerig::mouseAt;
using timelinerig::TimelineRig;

namespace
{
/** The menu's entries as text, section headers in brackets. */
std::vector<juce::String> menuEntries(const juce::PopupMenu& menu)
{
    std::vector<juce::String> entries;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        // An item with id 2 becomes "2 Remove Tempo" and a header becomes "[Bar 3]", so one
        // comparison covers the order, the ids and the texts.
        entries.push_back(item.isSectionHeader ? "[" + item.text + "]"
                                               : juce::String(item.itemID) + " " + item.text);
    }
    return entries;
}

// Runs the editor as a standalone application, with a tempo and a 3/4 change at bar 2. Bars 0 and
// 1 are 3840 ticks long, and from bar 2 on a bar is 2880 ticks.
class MetreRows : public editorrig::WindowTest
{
protected:
    MetreRows() : rig(juce::AudioProcessor::wrapperType_Standalone)
    {
        rig.editor().setBounds(0, 0, 1400, 900);
        metre().setTempo(2, 97.35);
        metre().setTimeSignature(2, {3, 4});
        // Forgets the setup, so that canUndo and undo in the tests speak of their own steps alone.
        rig.history().clear();
    }

    Metre& metre() { return rig.editor().getServices().metre; }
    Body& body() { return rig.body(); }
    TempoChangesComp& tempoRow() { return body().getRuler().getTempoRow(); }
    TimeSigChangesComp& timeSigRow() { return body().getRuler().getTimeSigRow(); }

    // Null both when no box is open and when the open box holds another kind of dialog. The
    // pointer goes stale once the box closes, so it is fetched again for the next dialog.
    template <typename Dialog>
    Dialog* shownDialog()
    {
        auto* box = rig.editor().getHoverBox();
        return box != nullptr ? dynamic_cast<Dialog*>(box->getContent()) : nullptr;
    }

    TimelineRig rig;
};

// Uses the rig's default wrapper type, where neither row is part of the ruler at first. The metre
// gets no changes here.
class MetreRowsInAPlugIn : public editorrig::WindowTest
{
protected:
    TimelineRig rig;
};
} // namespace

TEST_F(MetreRows, TheMenusOfferAddOrEditAndRemoveButNeverRemoveAtBarZero)
{
    struct Case
    {
        int bar;
        std::vector<juce::String> tempo, signature;
    };
    // Bar 0 has a value that can be edited but not removed, bar 1 has no change, and bar 2 has the
    // fixture's. Add and Edit share id 1.
    for (const auto& c : {Case{0, {"[Bar 1]", "1 Edit Tempo"}, {"[Bar 1]", "1 Edit Time Signature"}},
                          Case{1, {"[Bar 2]", "1 Add Tempo"}, {"[Bar 2]", "1 Add Time Signature"}},
                          Case{2,
                               {"[Bar 3]", "1 Edit Tempo", "2 Remove Tempo"},
                               {"[Bar 3]", "1 Edit Time Signature", "2 Remove Time Signature"}}})
    {
        SCOPED_TRACE(c.bar);
        EXPECT_EQ(menuEntries(tempoRow().makeMenu(c.bar)), c.tempo);
        EXPECT_EQ(menuEntries(timeSigRow().makeMenu(c.bar)), c.signature);
    }
}

TEST_F(MetreRows, RemovingFromTheMenuIsOneUndoStepAndEveryAnswerGivesTheBodyBack)
{
    // JUCE reports 0 for a menu dismissed without a choice, and 2 is the remove item. Both answers
    // must release the hold that was taken before the menu.
    for (int result : {0, 2})
    {
        body().hold();
        tempoRow().menuChosen(result, {2, {10, 10}});
        EXPECT_EQ(body().getHeldCount(), 0);
    }
    EXPECT_EQ(metre().getTempos().count(2), 0u);

    body().hold();
    tempoRow().menuChosen(TempoChangesComp::removeItem, {0, {10, 10}}); // bar 0 stays
    body().hold();
    timeSigRow().menuChosen(TimeSigChangesComp::removeItem, {2, {10, 10}});
    EXPECT_EQ(metre().getTempos().count(0), 1u);
    EXPECT_EQ(metre().getTimeSignatures().count(2), 0u);

    // Two undos empty the history: the signature comes back first, then the tempo. The dismissed
    // menu and the refused removal at bar 0 must therefore have recorded nothing.
    ASSERT_TRUE(rig.history().undo());
    ASSERT_TRUE(rig.history().undo());
    EXPECT_FALSE(rig.history().canUndo());
    EXPECT_EQ(metre().getTempos().at(2), 97.35);
    EXPECT_EQ(metre().getTimeSignatures().at(2), metre::TimeSignature(3, 4));
}

TEST_F(MetreRows, TheRowsListTheChangesInViewAndTheHoverAreasFollowTheirText)
{
    // Bar 3 starts at tick 7680: x 160 at zoom 48.
    ASSERT_EQ(tempoRow().getItems().size(), 2u);
    // Item 0 is the change at bar 0 and item 1 is the fixture's at bar 2.
    const auto& tempo = tempoRow().getItems()[1];
    EXPECT_EQ(tempo.bar, 2);
    EXPECT_EQ(tempo.x, 160);
    EXPECT_EQ(tempo.label, "97.35bpm");
    // The area is as wide as the item and excludes its right end: 160 + width - 1 hits, 160 +
    // width misses.
    EXPECT_EQ(tempoRow().itemAt({160 + tempo.width - 1, 23}), std::optional<size_t>(1));
    EXPECT_EQ(tempoRow().itemAt({160 + tempo.width, 10}), std::nullopt);

    ASSERT_EQ(timeSigRow().getItems().size(), 2u);
    const auto& signature = timeSigRow().getItems()[1];
    EXPECT_EQ(signature.numerator, 3);
    // The time signature's area reaches 8 px past the item's width, so + 7 hits and + 8 misses.
    EXPECT_EQ(timeSigRow().itemAt({160 + signature.width + 7, 30}), std::optional<size_t>(1));
    EXPECT_EQ(timeSigRow().itemAt({160 + signature.width + 8, 10}), std::nullopt);
    EXPECT_EQ(timeSigRow().itemAt({161, 31}), std::nullopt) << "the bottom pixel row is not part of it";

    // Bar 5 starts at 7680 + 3 × 2880 = 16320, x 340, which is in view. The row picks up the
    // change without being told to refresh.
    metre().setTempo(5, 140.0);
    EXPECT_EQ(tempoRow().getItems().size(), 3u);
}

TEST_F(MetreRows, TheTempoDialogOpensAtTheBarsOwnTempoOr120AndOkStoresItAsOneStep)
{
    rig.operations().showTempoDialog(3, {20, 30}); // bar 4 has no change of its own: 97.35 is in force
    auto* dialog = shownDialog<TempoDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getTitle().getText(), "Bar 4 Tempo");
    EXPECT_EQ(dialog->getBounds().withZeroOrigin(), juce::Rectangle<int>(0, 0, 262, 110));
    EXPECT_EQ(dialog->getSpinner().getValue(), 120.0);
    EXPECT_EQ(dialog->getSpinner().getMinimum(), 1.0);
    EXPECT_EQ(dialog->getSpinner().getMaximum(), 999.0);
    EXPECT_EQ(dialog->getSpinner().getInterval(), 0.01);
    EXPECT_EQ(body().getHeldCount(), 1);
    dialog->getCancelButton().triggerClick();
    // The box does not vanish within the click itself, so the message loop has to run before the
    // hold can be checked.
    ASSERT_TRUE(rig.editorRig().runUntil([&] { return rig.editor().getHoverBox() == nullptr; }));
    EXPECT_EQ(body().getHeldCount(), 0);
    EXPECT_FALSE(rig.history().canUndo());

    rig.operations().showTempoDialog(2, {20, 30});
    dialog = shownDialog<TempoDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getSpinner().getTextBox().getText(), "97.35");
    // Changes the metre behind the open dialog. Return then has a real difference to store, 97.35
    // over 100, and undo has a distinct value to go back to.
    metre().setTempo(2, 100.0);
    EXPECT_TRUE(dialog->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(metre().getTempos().at(2), 97.35);
    ASSERT_TRUE(rig.editorRig().runUntil([&] { return rig.editor().getHoverBox() == nullptr; }));
    EXPECT_EQ(body().getHeldCount(), 0);
    ASSERT_TRUE(rig.history().undo());
    EXPECT_EQ(metre().getTempos().at(2), 100.0);
}

TEST_F(MetreRows, TheTimeSignatureDialogStartsAtFourFourWithoutAChangeAndStoresWhatIsChosen)
{
    rig.operations().showTimeSignatureDialog(4, {20, 30}); // 3/4 is in force at bar 5
    auto* dialog = shownDialog<TimeSignatureDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getTitle().getText(), "Bar 5 Time Signature");
    EXPECT_EQ(dialog->getBounds().withZeroOrigin(), juce::Rectangle<int>(0, 0, 232, 140));
    EXPECT_EQ(dialog->getNumerator().getValue(), 4.0);
    EXPECT_EQ(dialog->getNumerator().getMaximum(), 127.0);
    EXPECT_EQ(dialog->getDenominator().getSelectedId(), 4);
    juce::StringArray denominators;
    for (int i = 0; i < dialog->getDenominator().getNumItems(); ++i)
        denominators.add(dialog->getDenominator().getItemText(i));
    // The item ids equal the denominators, which is why selecting id 8 below gives 7/8.
    EXPECT_EQ(denominators.joinIntoString(" "), "1 2 4 8 16 32");

    dialog->getNumerator().setValue(7.0, false);
    dialog->getDenominator().setSelectedId(8);
    dialog->getOkButton().triggerClick();
    ASSERT_TRUE(rig.editorRig().runUntil([&] { return rig.editor().getHoverBox() == nullptr; }));
    EXPECT_EQ(metre().getTimeSignatures().at(4), metre::TimeSignature(7, 8));
    EXPECT_EQ(body().getHeldCount(), 0);
    ASSERT_TRUE(rig.history().undo());
    // Undo removes the entry altogether; it does not leave a 4/4 or 3/4 change behind at bar 4.
    EXPECT_EQ(metre().getTimeSignatures().count(4), 0u);
}

TEST_F(MetreRows, EscapeAndAnOutsideClickCloseTheDialogAndGiveTheBodyBackOnce)
{
    body().hold(); // some other press holds the body meanwhile
    rig.operations().showTempoDialog(1, {20, 30});
    EXPECT_EQ(body().getHeldCount(), 2);
    EXPECT_TRUE(rig.editor().getHoverBox()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    ASSERT_TRUE(rig.editorRig().runUntil([&] { return rig.editor().getHoverBox() == nullptr; }));
    // The count falls from 2 to 1: the dialog returns its own hold and leaves the other one alone.
    EXPECT_EQ(body().getHeldCount(), 1);

    rig.operations().showTimeSignatureDialog(1, {20, 30});
    // JUCE calls this on a modal component when a click lands outside it.
    rig.editor().getHoverBox()->inputAttemptWhenModal();
    ASSERT_TRUE(rig.editorRig().runUntil([&] { return rig.editor().getHoverBox() == nullptr; }));
    EXPECT_EQ(body().getHeldCount(), 1);
    EXPECT_FALSE(rig.history().canUndo());
}

TEST_F(MetreRows, ADialogStaysInsideTheEditorWindow)
{
    auto& main = rig.editor().getMainComponent();
    // The dialog position is given in the body's coordinates, so the window's bottom right corner
    // is converted first. Unadjusted, the box would lie outside the window.
    rig.operations().showTempoDialog(0, body().getLocalPoint(&main, main.getLocalBounds().getBottomRight()));
    auto* box = rig.editor().getHoverBox();
    ASSERT_NE(box, nullptr);
    // The box is pushed back until its far edges meet the window's: in a 1400 px wide main
    // component a 262 px box starts at 1138.
    EXPECT_EQ(box->getX(), main.getWidth() - 262);
    EXPECT_EQ(box->getY(), main.getHeight() - 110);
}

TEST_F(MetreRows, ALeftPressOnAChangeOpensItsDialogAndElsewhereMovesTheCaret)
{
    // The change's line is at x 160, so 165 falls on its label, while 400 lies beyond both
    // changes.
    const juce::Point<int> onChange(165, 10), elsewhere(400, 10);
    tempoRow().mouseDown(mouseAt(tempoRow(), elsewhere, elsewhere));
    EXPECT_EQ(body().getCaretPosition(), 19200); // 400 × 48 = 19200, a bar line
    EXPECT_EQ(rig.editor().getHoverBox(), nullptr);

    tempoRow().mouseDown(mouseAt(tempoRow(), onChange, onChange));
    auto* dialog = shownDialog<TempoDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getBar(), 2);
    // A press on a change leaves the caret where the first press put it.
    EXPECT_EQ(body().getCaretPosition(), 19200);
}

TEST_F(MetreRowsInAPlugIn, OnlyInternalSyncBringsTheTimeSignatureRowAndItsCommand)
{
    auto& ruler = rig.body().getRuler();
    auto& shortcuts = rig.editor().getShortcuts();
    const juce::KeyPress key('t', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 0);
    // Both commands get a key of their own here, so a refusal below comes from the command being
    // unavailable and not from an unbound key.
    shortcuts.addKey("arrangement--add-time-sig", key);
    const juce::KeyPress tempoKey('y', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 0);
    shortcuts.addKey("arrangement--add-tempo", tempoKey);

    EXPECT_EQ(ruler.getTimeSigRow().getParentComponent(), nullptr);
    EXPECT_EQ(ruler.getTempoRow().getParentComponent(), nullptr);
    // False means that the key was not taken, and no dialog may open as a side effect.
    EXPECT_FALSE(rig.operations().keyPressed(key));
    EXPECT_EQ(rig.editor().getHoverBox(), nullptr);

    rig.editor().getServices().transportSettings.setInternalSync(true);
    EXPECT_EQ(ruler.getTimeSigRow().getBounds(), juce::Rectangle<int>(0, 0, ruler.getWidth(), 32));
    // Internal sync brings in the time signature row alone. The tempo row and its command stay
    // away, so the signature row takes the top 32 px over the full width.
    EXPECT_EQ(ruler.getTempoRow().getParentComponent(), nullptr);
    EXPECT_FALSE(rig.operations().keyPressed(tempoKey));
    EXPECT_TRUE(rig.operations().keyPressed(key));
    EXPECT_NE(dynamic_cast<TimeSignatureDialog*>(rig.editor().getHoverBox()->getContent()), nullptr);
    rig.editor().closeHoverBox();
    EXPECT_EQ(rig.body().getHeldCount(), 0);
}

TEST_F(MetreRows, ALabelStopsTwoPixelsBeforeTheNextChangesLine)
{
    // 3840 ticks at 240 ticks per pixel make 16 px, so the lines of bars 1 and 2 fall at x 16 and
    // 32.
    body().getZoom().setZoom(240.0, true); // 16 px per bar
    metre().setTempo(1, 97.35);
    metre().setTempo(2, 140.0);
    auto& row = tempoRow();
    const auto image = row.createComponentSnapshot(row.getLocalBounds(), false);
    // True if a bright, mostly opaque pixel lies in fromX up to but not including toX. The bottom
    // pixel row is skipped.
    auto litIn = [&](int fromX, int toX)
    {
        for (int x = fromX; x < toX; ++x)
            for (int y = 0; y < row.getHeight() - 1; ++y)
                if (image.getPixelAt(x, y).getBrightness() > 0.5f && image.getPixelAt(x, y).getAlpha() > 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(litIn(20, 30)) << "bar 2's label starts 4 px after its line at 16";
    EXPECT_FALSE(litIn(30, 32)) << "and is cut 2 px before bar 3's line at 32";
    // The line itself is nearly black, far below the brightness limit, so litIn cannot mistake it
    // for text.
    EXPECT_EQ(image.getPixelAt(32, 5), juce::Colour(0xff101010));
}

TEST_F(MetreRows, ADoubleClickOpensTheDialogOfTheChangeOrOfTheBarUnderThePointerBelowTheRow)
{
    struct Case
    {
        const char* what;
        bool tempo;
        int x;
        int bar;
    };
    // Zoom 48: bars 1 and 2 are 80 px wide, from bar 3 (x 160) on 3/4 bars are 60 px.
    const Case cases[] = {
        {"tempo change", true, 165, 2},
        {"tempo row, no change", true, 400, 6},
        {"tempo row, bar 1", true, 30, 0},
        {"time signature change", false, 170, 2},
        {"time signature row, no change", false, 400, 6},
    };
    auto& main = rig.editor().getMainComponent();

    // No dialog is closed between cases, so from the second case on a double click also has to
    // replace an open box. For x 400 the bar is 2 + (400 - 160) / 60 = 6.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::Component& row = c.tempo ? static_cast<juce::Component&>(tempoRow()) : timeSigRow();
        const juce::Point<int> at(c.x, 10);
        // A real pointer hovers before it clicks, so the row gets a move without buttons first.
        row.mouseMove(mouseAt(row, at, at, {}));
        row.mouseDoubleClick(mouseAt(row, at, at, juce::ModifierKeys::leftButtonModifier, 2));

        auto* box = rig.editor().getHoverBox();
        ASSERT_NE(box, nullptr);
        // The dialog is shifted left of the pointer by its own offset and opens 2 px below the
        // row, whatever the pointer's height within the row.
        const int offset = c.tempo ? TempoDialog::centreOffset : TimeSignatureDialog::centreOffset;
        EXPECT_EQ(box->getPosition(),
                  main.getLocalPoint(&row, juce::Point<int>(c.x - offset, row.getHeight() + 2)));
        if (c.tempo)
        {
            ASSERT_NE(shownDialog<TempoDialog>(), nullptr);
            EXPECT_EQ(shownDialog<TempoDialog>()->getBar(), c.bar);
        }
        else
        {
            ASSERT_NE(shownDialog<TimeSignatureDialog>(), nullptr);
            EXPECT_EQ(shownDialog<TimeSignatureDialog>()->getBar(), c.bar);
        }
        EXPECT_EQ(body().getHeldCount(), 1) << "a newer dialog replaces the older and takes over its hold";
    }
}

TEST_F(MetreRows, ReturnInADialogCommitsOneStepAndClosesIt)
{
    rig.operations().showTempoDialog(4, {20, 30});
    auto* tempo = shownDialog<TempoDialog>();
    ASSERT_NE(tempo, nullptr);
    tempo->getSpinner().setValue(140.0, false);
    EXPECT_TRUE(tempo->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    ASSERT_TRUE(rig.editorRig().runUntil([&] { return rig.editor().getHoverBox() == nullptr; }));
    EXPECT_EQ(metre().getTempos().at(4), 140.0);

    rig.operations().showTimeSignatureDialog(4, {20, 30});
    auto* signature = shownDialog<TimeSignatureDialog>();
    ASSERT_NE(signature, nullptr);
    // A key that the dialog does not use is left for others and must not commit or close it.
    EXPECT_FALSE(signature->keyPressed(juce::KeyPress('x')));
    EXPECT_TRUE(signature->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    ASSERT_TRUE(rig.editorRig().runUntil([&] { return rig.editor().getHoverBox() == nullptr; }));
    // The untouched dialog stores its 4/4 start value, which is a real change because 3/4 is in
    // force at bar 4.
    EXPECT_EQ(metre().getTimeSignatures().at(4), metre::TimeSignature(4, 4));
    EXPECT_EQ(body().getHeldCount(), 0);

    // One undo per dialog: the signature goes first, then the tempo.
    ASSERT_TRUE(rig.history().undo());
    ASSERT_TRUE(rig.history().undo());
    EXPECT_EQ(metre().getTempos().count(4), 0u);
    EXPECT_FALSE(rig.history().canUndo());
}
