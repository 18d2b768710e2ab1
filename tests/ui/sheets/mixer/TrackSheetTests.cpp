/*
 * Checks the sheet of a mixer track by editing through its rows and then looking at the track
 * itself. The fixture creates a red track named "Keys", builds its sheet and shows the rows in a
 * display, all before a test starts. Edits pass from a row's controller to the track and are
 * recorded by the editor as undo steps, which the tests count and take back.
 */
#include "ui/sheets/mixer/TrackProperties.h"

#include "hosting/mixer/MixerTestSupport.h"
#include "support/RecordingEditor.h"
#include "widgets/properties/PropertiesDisplay.h"

#include <gtest/gtest.h>

namespace
{
using mixer::Track;

struct TrackSheetTest : ::testing::Test
{
    TrackSheetTest()
    {
        track = h.mixer.createTrack("Keys", juce::Colours::red, *Track::parseId("0123456789abcdef0123456789abcdef"),
                                    {100, 101, 102, 103, 104, 105, 106, 107}, -1);
        sheet = mixer::makeTrackProperties(h.mixer, *track, display, editor);
        sheet->showProperties();
    }

    // This runs before the members are destroyed, so the rows are deleted while the sheet and the
    // track still exist.
    ~TrackSheetTest() override { display.clear(PropertiesDisplay::PendingInput::drop); }

    // Dereferences without a check, so the group and the index must exist.
    PropertyEditor& row(const char* group, int index) { return *display.findGroup(group)->getProperty(index); }

    mixertest::MixerHarness h;
    Track* track = nullptr;
    testsupport::RecordingEditor editor;
    PropertiesDisplay display;
    std::unique_ptr<mixer::TrackProperties> sheet;
};

TEST_F(TrackSheetTest, TheSheetShowsNameAndColourThenThePanLaw)
{
    EXPECT_EQ(display.getNumGroups(), 2);
    EXPECT_EQ(row("General", 0).getName(), "Name");
    EXPECT_EQ(row("General", 1).getName(), "Colour");
    EXPECT_EQ(row("Advanced", 0).getName(), "Pan Law");
    EXPECT_TRUE(display.findGroup("General")->isOpen());
    EXPECT_TRUE(display.findGroup("Advanced")->isOpen());
}

TEST_F(TrackSheetTest, ARenameIsOneStepAndUndoBringsTheFormerNameBackToTheRow)
{
    auto& name = dynamic_cast<TextProperty&>(row("General", 0));
    name.setText("Lead");
    EXPECT_EQ(track->getName(), "Lead");
    ASSERT_EQ(editor.steps.size(), 1u);

    // The name row was fetched before the rename, so this also shows that the existing row is
    // updated and not replaced.
    editor.undoLast();
    EXPECT_EQ(track->getName(), "Keys");
    EXPECT_EQ(name.getTextEditor().getText(), "Keys");
}

TEST_F(TrackSheetTest, TheColourFollowsThePickerLiveAndIsRecordedOnceOnRelease)
{
    auto& colour = dynamic_cast<ColourSwatchProperty&>(row("General", 1)).getController();
    EXPECT_FALSE(colour.hasAlpha());

    colour.beginColourChange();
    // Each colour reaches the track at once, but the step is recorded only at endColourChange. Its
    // undo therefore skips green and returns to red.
    colour.setColour(juce::Colours::green);
    colour.setColour(juce::Colours::blue);
    EXPECT_EQ(track->getColour(), juce::Colours::blue);
    EXPECT_TRUE(editor.steps.empty());
    colour.endColourChange();
    ASSERT_EQ(editor.steps.size(), 1u);
    EXPECT_EQ(track->getColour(), juce::Colours::blue);

    editor.undoLast();
    EXPECT_EQ(track->getColour(), juce::Colours::red);
}

TEST_F(TrackSheetTest, ChoosingMinus4Point5dBStoresLaw2InOneStep)
{
    auto& law = dynamic_cast<DropDownProperty&>(row("Advanced", 0)).getController();
    juce::StringArray texts;
    for (auto& item : law.getItems())
        texts.add(juce::String(item.id) + ":" + item.text);
    // The item id is the law number stored in the track, so choosing id 2, "-4.5dB", stores 2.
    EXPECT_EQ(texts.joinIntoString(","), "0:0.0dB,1:-3.0dB,2:-4.5dB,3:-6.0dB");

    law.setSelectedItem(2);
    EXPECT_EQ(track->getPanLaw(), 2);
    EXPECT_EQ(law.getSelectedItem(), 2);
    EXPECT_EQ(editor.steps.size(), 1u);
}
} // namespace
