/*
 * Tests the same MIDI file sheet through its real widgets, and how pool entries announce that they
 * are going. ShownSheet joins a pool, a recording editor and a display; an edit goes from a text
 * field or swatch to the pool element and leaves a step in the editor, and undoing that step must
 * bring the widgets back. Typed Return keys, picker colours and closing popups take effect through
 * messages, so those tests run the message loop before they check. The last test works on
 * providers alone, with no sheet shown.
 */
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "support/RecordingEditor.h"
#include "timing/PoolTestSupport.h"
#include "timing/pools/AudioFile.h"
#include "timing/pools/AudioPool.h"
#include "timing/pools/MidiPool.h"
#include "timing/pools/MidiPoolActions.h"
#include "ui/sheets/pools/MidiFileSheet.h"
#include "ui/sidebar/SheetLookup.h"
#include "ui/sidebar/SheetProviders.h"
#include "widgets/properties/ColourSwatchProperty.h"
#include "widgets/properties/EditorBase.h"
#include "widgets/properties/Properties.h"
#include "widgets/properties/TextProperty.h"

#include <gtest/gtest.h>

using namespace midi;

namespace
{
// The first track has no name and the second is "Drums", so the sheet's two track rows cover both
// the "-" placeholder and a real name. Both play on channel 10, the one channel the sheet should
// list.
std::shared_ptr<const juce::MidiFile> twoTrackFile()
{
    auto file = std::make_shared<juce::MidiFile>();
    file->setTicksPerQuarterNote(960);

    for (auto* name : {"", "Drums"})
    {
        juce::MidiMessageSequence track;

        if (juce::String(name).isNotEmpty())
            track.addEvent(juce::MidiMessage::textMetaEvent(3, name), 0);

        track.addEvent(juce::MidiMessage::noteOn(10, 36, static_cast<juce::uint8>(100)), 0);
        track.addEvent(juce::MidiMessage::noteOff(10, 36), 960);
        file->addTrack(track);
    }

    return file;
}

/** Return in a text field; the field tells its listeners through a message. */
void pressReturn(juce::TextEditor& field)
{
    field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    // Runs for a fixed 30 ms instead of waiting for a change, so it also serves the cases where
    // Return must change nothing.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
}

using testsupport::RecordingEditor;

/** A pool holding "Take" (red) and the sidebar's display showing its sheet. */
struct ShownSheet
{
    ShownSheet()
    {
        pool.addElement(std::make_shared<PoolElement>(
            pool, "Take", juce::Colours::red, juce::Time(2021, 0, 1, 10, 0, 5, 0, true), twoTrackFile()));
        editor.main.setSize(400, 500);
        // The display is added as a child without passing ownership; it stays a member of this
        // struct.
        editor.main.addAndMakeVisible(display);
        display.setBounds(0, 0, 300, 400);
        show();
    }

    // Also used to open the sheet a second time. The assignment builds the new sheet before it
    // destroys the old one, so a caller that reopens should reset sheet and clear the display
    // first.
    void show()
    {
        sheet = midi::sheet::makeMidiFileProperties(display, editor, pool.getSharedElement(0));
        sheet->showProperties();
        display.updateLayout();
    }

    // Finds a row by the labels a user sees. A missing group skips the loop and a missing label
    // runs past its end; both then throw with the group and label in the message.
    PropertyEditor& row(const juce::String& group, const juce::String& label)
    {
        auto* g = display.findGroup(group);

        for (int i = 0; g != nullptr && i < g->getNumProperties(); ++i)
            if (g->getProperty(i)->getName() == label)
                return *g->getProperty(i);

        throw std::runtime_error(("no row " + group + "/" + label).toStdString());
    }

    // Throws std::bad_cast when the row exists but is not a text row.
    TextProperty& text(const juce::String& label, const juce::String& group = "General")
    {
        return dynamic_cast<TextProperty&>(row(group, label));
    }

    Swatch& swatch() { return dynamic_cast<ColourSwatchProperty&>(row("General", "Colour")).getSwatch(); }

    // Members are destroyed in reverse order: the sheet goes before the display it fills, the
    // display before the editor whose component it sits in, and the message loop last.
    pooltest::MessageLoop loop;
    Pool pool;
    RecordingEditor editor;
    PropertiesDisplay display;
    std::unique_ptr<Properties> sheet;
};
} // namespace

TEST(MidiFileSheetView, ShowsTheElementsNameColourAndFileInItsGroups)
{
    ShownSheet shown;
    SheetLookup sheets;
    EXPECT_EQ(makeMidiFileProvider(shown.pool.getSharedElement(0), sheets)->getPropertiesTitle(),
              "MIDI File");

    ASSERT_EQ(shown.display.getNumGroups(), 2);
    EXPECT_EQ(shown.display.getGroup(0)->getName(), "General");
    EXPECT_EQ(shown.display.getGroup(1)->getName(), "Tracks");
    // Name, Colour, Event Channels, Num Tracks, Length and Modification Time: the two rows listed
    // after the tracks still land in General.
    EXPECT_EQ(shown.display.getGroup(0)->getNumProperties(), 6);

    EXPECT_EQ(shown.text("Name").getTextEditor().getText(), "Take");
    EXPECT_FALSE(shown.text("Name").getTextEditor().isReadOnly());
    EXPECT_EQ(shown.swatch().getColour(), juce::Colours::red);
    // Six digits only: the colour has no alpha to edit, so none is shown.
    EXPECT_EQ(shown.swatch().getTextField()->getText(), "FF0000");
    EXPECT_EQ(shown.text("Event Channels").getTextEditor().getText(), "10");
    EXPECT_TRUE(shown.text("Event Channels").getTextEditor().isReadOnly());
    EXPECT_EQ(shown.text("Num Tracks").getTextEditor().getText(), "2");
    EXPECT_EQ(shown.text("Track 0", "Tracks").getTextEditor().getText(), "-");
    EXPECT_EQ(shown.text("Track 1", "Tracks").getTextEditor().getText(), "Drums");

    // Laid out: labelled rows put their widget right of the label, inside the visible content.
    auto& name = shown.text("Name");
    EXPECT_EQ(name.getLabelBounds().getWidth(), shown.display.getLabelWidth());
    EXPECT_EQ(name.getTextEditor().getParentComponent(), &shown.display.getContent());
    EXPECT_GT(name.getTextEditor().getWidth(), 100);

    const auto image = shown.display.createComponentSnapshot(shown.display.getLocalBounds());
    const auto png =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("midi-file-sheet.png");
    // juce::FileOutputStream continues at the end of an existing file, so a picture left by an
    // earlier run has to go first.
    png.deleteFile();
    juce::FileOutputStream out(png);
    ASSERT_TRUE(out.openedOk());
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
}

TEST(MidiFileSheetView, ACommittedNameIsOneUndoStepAndTheRowFollowsItsUndo)
{
    ShownSheet shown;
    auto& name = shown.text("Name");

    // Sets the text without telling the field's listeners, so commitText() is the one thing that
    // can cause the edit.
    name.getTextEditor().setText("Bass 1", juce::dontSendNotification);
    name.commitText();
    EXPECT_EQ(shown.pool.getElement(0)->getName(), "Bass 1");
    ASSERT_EQ(shown.editor.steps.size(), 1u);

    // The name controller by itself records a step even for the current name, so it is the row
    // that has to hold back an unchanged text.
    name.commitText(); // nothing changed since: no second step
    EXPECT_EQ(shown.editor.steps.size(), 1u);

    shown.editor.undoLast();
    EXPECT_EQ(shown.pool.getElement(0)->getName(), "Take");
    // The field is read as well as the pool, since undo changes the element behind the widget's
    // back.
    EXPECT_EQ(name.getTextEditor().getText(), "Take");
}

TEST(MidiFileSheetView, APickerUseRecoloursLiveAndRecordsOneStepFromTheColourBeforeIt)
{
    ShownSheet shown;
    auto& swatch = shown.swatch();

    swatch.openPicker();
    ASSERT_NE(swatch.getPicker(), nullptr);

    for (auto c : {juce::Colours::yellow, juce::Colours::blue})
    {
        swatch.getPicker()->setColour(c);
        // The picker reports its colour later, through a message, so the test waits for each
        // colour to arrive before it sets the next.
        ASSERT_TRUE(shown.loop.runUntil([&] { return shown.pool.getElement(0)->getColour() == c; }));
    }

    // The element is recoloured while the picker is open, yet nothing is recorded until it closes.
    EXPECT_TRUE(shown.editor.steps.empty());
    closeModalComponent(swatch.getPopup());
    // The popup goes away through the message loop, and the step is recorded by the time it has
    // gone.
    ASSERT_TRUE(shown.loop.runUntil([&] { return swatch.getPopup() == nullptr; }, 3000));
    ASSERT_EQ(shown.editor.steps.size(), 1u);
    EXPECT_EQ(swatch.getTextField()->getText(), "0000FF");

    // Back to red, the colour before the picker opened, past both yellow and blue.
    shown.editor.undoLast();
    EXPECT_EQ(shown.pool.getElement(0)->getColour(), juce::Colours::red);
    EXPECT_EQ(swatch.getColour(), juce::Colours::red);
}

TEST(MidiFileSheetView, EachTypedColourIsOneStep)
{
    ShownSheet shown;
    auto& field = *shown.swatch().getTextField();

    // The cases share one sheet and build on each other, so their order matters: the empty text
    // sets blue, which is what makes the last case a repeat.
    struct Case
    {
        const char* typed;
        juce::Colour expected;
        // The total recorded so far and not the number for this case, so the last two cases both
        // expect 3.
        size_t steps;
        const char* shownText;
    };

    // Short texts keep the prefix digits they shift in; typing the colour there is already is no step.
    for (auto& c :
         {Case{"00ff00", juce::Colour(0xff00ff00), 1, "00FF00"},
          Case{"abc", juce::Colour(0xff0ffabc), 2, "0FFABC"}, Case{"", juce::Colour(0xff0000ff), 3, "0000FF"},
          Case{"0000ff", juce::Colour(0xff0000ff), 3, "0000ff"}})
    {
        // The expected colours fit a prefix of "ff" put before the typed text, read as hex and
        // made opaque: "abc" becomes ffabc, so 0FFABC, and an empty text leaves ff, so 0000FF. The
        // last case changes nothing, so the field is not rewritten and keeps its lower case.
        field.setText(c.typed, juce::dontSendNotification);
        pressReturn(field);
        EXPECT_EQ(shown.pool.getElement(0)->getColour(), c.expected) << c.typed;
        EXPECT_EQ(shown.editor.steps.size(), c.steps) << c.typed;
        EXPECT_EQ(field.getText(), c.shownText) << c.typed;
    }
}

TEST(MidiFileSheetView, AStaleSheetNeverEditsOnceItsElementHasLeftThePool)
{
    ShownSheet shown;
    // Takes index 0 once "Take" is removed, so an edit that strayed to whatever is now first in
    // the pool would show.
    shown.pool.addElement(std::make_shared<PoolElement>(shown.pool, "Other", juce::Colours::green,
                                                        juce::Time(), twoTrackFile()));
    ASSERT_TRUE(shown.editor.performAction(makeRemoveElementsFromPoolAction(shown.pool, {0}), false));
    ASSERT_EQ(shown.pool.getNumElements(), 1);

    auto& name = shown.text("Name");
    name.getTextEditor().setText("Renamed", juce::dontSendNotification);
    name.commitText();
    // The refused text does not stay in the field; it returns to the name of the element the sheet
    // was opened for.
    EXPECT_EQ(name.getTextEditor().getText(), "Take");

    shown.swatch().getTextField()->setText("0000ff", juce::dontSendNotification);
    pressReturn(*shown.swatch().getTextField());

    EXPECT_EQ(shown.editor.steps.size(), 1u); // only the removal
    EXPECT_EQ(shown.pool.getElement(0)->getName(), "Other");
    EXPECT_EQ(shown.pool.getElement(0)->getColour(), juce::Colours::green);
}

TEST(MidiFileSheetView, OpenedAndClosedGroupsAreRememberedByTheElement)
{
    ShownSheet shown;
    shown.display.findGroup("Tracks")->setOpen(false, true);
    EXPECT_FALSE(shown.pool.getElement(0)->getPropertiesSettings().isGroupOpen("Tracks"));
    // Closing a group takes its widgets out of the display, so the field has no parent, though the
    // row itself still exists.
    EXPECT_EQ(shown.text("Track 0", "Tracks").getTextEditor().getParentComponent(), nullptr);

    // Sheet and groups are thrown away before reopening, so the closed state can only come from
    // the element's own settings.
    shown.sheet.reset();
    shown.display.clear();
    shown.show();
    EXPECT_FALSE(shown.display.findGroup("Tracks")->isOpen());
    EXPECT_TRUE(shown.display.findGroup("General")->isOpen());
}

namespace
{
// Records who announced its disposal. With removeFrom set it also unregisters itself during the
// call, which changes the listener list while the provider is going through it.
struct DisposalLog : PropertiesProvider::DisposalListener
{
    void providerDisposed(PropertiesProvider* provider) override
    {
        disposed.push_back(provider);

        if (removeFrom != nullptr)
            removeFrom->removeDisposalListener(this);
    }

    std::vector<PropertiesProvider*> disposed;
    PropertiesProvider* removeFrom = nullptr;
};
} // namespace

TEST(MidiFileSheetView, PoolEntriesTellTheirDisposalListenersWhenTheyGo)
{
    SheetLookup sheets;
    Pool pool;
    // Declared before the provider, so the listeners outlive it and it is never left with a
    // pointer to a dead one.
    DisposalLog first, second;
    auto element =
        std::make_shared<PoolElement>(pool, "Take", juce::Colours::red, juce::Time(), twoTrackFile());
    pool.addElement(element);
    auto shared = makeMidiFileProvider(element, sheets);
    PropertiesProvider* provider = shared.get();
    provider->addDisposalListener(&first);
    provider->addDisposalListener(&second);
    first.removeFrom = provider; // removing itself while told does not skip the next listener
    pool.broadcast();
    EXPECT_TRUE(first.disposed.empty()) << "a change that keeps the entry is no leaving";
    // The provider hears of the removal through the broadcast that follows and then finds its
    // element gone from the pool.
    pool.removeElement(element.get());
    pool.broadcast(); // as the pool's removal action does
    EXPECT_EQ(first.disposed, std::vector<PropertiesProvider*>{provider});
    EXPECT_EQ(second.disposed, std::vector<PropertiesProvider*>{provider});

    audio::AudioPool audioPool;
    DisposalLog third;
    auto owned = std::make_unique<audio::AudioFile>(audioPool, "/tmp/take.wav");
    // Taken before the move. Moving the unique_ptr hands over ownership but leaves the file where
    // it is, so the reference stays valid in the pool.
    auto& file = *owned;
    audioPool.addFile(std::move(owned));
    auto fileProvider = makeAudioFileProvider(file, sheets);
    EXPECT_EQ(fileProvider->getPropertiesTitle(), "Audio File");
    EXPECT_TRUE(file.getPropertiesSettings().isGroupOpen("General"));
    fileProvider->addDisposalListener(&third);
    // Unlike the MIDI pool above, no broadcast follows: the listener must have been told by the
    // time removeFile() returns.
    audioPool.removeFile(&file);
    EXPECT_EQ(third.disposed, std::vector<PropertiesProvider*>{fileProvider.get()});
}
