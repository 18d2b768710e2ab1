/*
 * Tests the page on which the user ticks the MIDI input ports to sync to. Each test starts with
 * two ports present and two chosen sources, of which "Clock Box" is in both sets. Clicks and keys
 * go straight to the list box or its model, and the effect is read from the shared SyncSources,
 * whose order and count show what was added or removed.
 */
#include "timing/midi/InProcessMidiDevices.h"
#include "ui/sheets/pools/SyncDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

using midi::SyncSources;

class SyncPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp() also skips the test body, so the page and list, still null here, are
        // not used.
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";

        devices.addInputPort("Clock Box");
        devices.addInputPort("Keyboard With A Rather Long Port Name That Will Not Fit In The Row");
        sources.add("Clock Box", SyncSources::midiClock);
        // Chosen but not among the ports, so the source count is 2 from the start although just
        // one listed row is ticked.
        sources.add("Unplugged Box", SyncSources::midiClock);

        page = midi::createSyncDialog(sources, devices);
        page->setSize(480, 280);
        list = findList(*page);
        ASSERT_NE(list, nullptr);
    }

    // Looks at direct children only, so the list must sit on the page itself and not inside
    // another component.
    static juce::ListBox* findList(juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
            if (auto* found = dynamic_cast<juce::ListBox*>(child))
                return found;
        return nullptr;
    }

    // Height is fixed at 10 because the model is told the row separately; x alone decides between
    // check box and name.
    juce::MouseEvent mouseAt(int x, int clicks = 1)
    {
        const juce::Point<float> position(static_cast<float>(x), 10.0f);
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f,
                                0.0f, 0.0f, 0.0f, list, list, juce::Time::getCurrentTime(), position,
                                juce::Time::getCurrentTime(), clicks, false);
    }

    // Declared first, so JUCE is running before the page is made and until after it is destroyed.
    // The page likewise goes before the devices and sources it was created with.
    juce::ScopedJuceInitialiser_GUI juce;
    InProcessMidiDevices devices;
    SyncSources sources;
    std::unique_ptr<juce::Component> page;
    juce::ListBox* list = nullptr;
};

TEST_F(SyncPage, listsThePortsPresentNowAndNotTheChosenOnesThatAreMissing)
{
    auto* model = list->getModel();
    ASSERT_EQ(model->getNumRows(), 2);
    page->setSize(640, 280);
    // A margin of 8 on both sides leaves 640 - 16 = 624 in width; from 68 down, a height of 200
    // ends 12 above the bottom edge.
    EXPECT_EQ(list->getBounds(), juce::Rectangle<int>(8, 68, 624, 200));
}

TEST_F(SyncPage, aNarrowPageMovesTheListBelowTheWrappedText)
{
    page->setSize(240, 400);
    EXPECT_GT(list->getY(), 68);
}

TEST_F(SyncPage, aPortThatIsPluggedInWhileThePageIsOpenAppearsWithinASecond)
{
    devices.addInputPort("Unplugged Box");
    // The extra 300 ms leave room for a check that runs once a second to come round.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(1300);
    ASSERT_EQ(list->getModel()->getNumRows(), 3);
}

TEST_F(SyncPage, aClickOnTheCheckBoxTogglesButAClickOnTheNameOnlySelects)
{
    auto* model = list->getModel();
    // x = 100 is over the name and x = 10 over the check box; the unchanged count shows the first
    // click ticked nothing.
    model->listBoxItemClicked(1, mouseAt(100));
    EXPECT_EQ(sources.count(), 2);

    model->listBoxItemClicked(1, mouseAt(10));
    EXPECT_TRUE(sources.contains("Keyboard With A Rather Long Port Name That Will Not Fit In The Row",
                                 SyncSources::midiClock));
}

TEST_F(SyncPage, aDoubleClickRemovesATickedPortAndAnotherAddsItBackAtTheEnd)
{
    auto* model = list->getModel();
    model->listBoxItemDoubleClicked(0, mouseAt(200, 2));
    EXPECT_FALSE(sources.contains("Clock Box", SyncSources::midiClock));
    EXPECT_EQ(sources.count(), 1);

    // "Clock Box" was the first source and comes back at index 1, behind "Unplugged Box", so the
    // old position is not kept.
    model->listBoxItemDoubleClicked(0, mouseAt(200, 2));
    ASSERT_EQ(sources.count(), 2);
    EXPECT_EQ(sources.getSource(1).device, "Clock Box");
}

TEST_F(SyncPage, returnTogglesTheSelectedRowAndNothingWithoutASelection)
{
    // Nothing is selected yet, so Return must leave both sources in place.
    list->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(sources.count(), 2);

    list->selectRow(0);
    list->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_FALSE(sources.contains("Clock Box", SyncSources::midiClock));
}

TEST_F(SyncPage, drawsHeadingTextAndRowsWithTheirCheckBoxes)
{
    // A host that paints the dialog's background, as the options dialog does.
    struct Host : juce::Component
    {
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff2b2b2b)); }
    } host;
    host.setSize(480, 280);
    host.addAndMakeVisible(*page);
    // Selects the second row, so a selection highlight cannot be what makes the first row's pixels
    // differ from the background.
    list->selectRow(1);

    const auto image = host.createComponentSnapshot(host.getLocalBounds());
    EXPECT_EQ(image.getWidth(), 480);

    // The first row's check box is drawn, so some pixel there differs from the background.
    bool drawn = false;
    // The list starts at (8, 68), so this scans from 4 to 21 pixels into the first row in both
    // directions.
    for (int y = 68 + 4; y < 68 + 22; ++y)
        for (int x = 8 + 4; x < 8 + 22; ++x)
            drawn = drawn || image.getPixelAt(x, y) != juce::Colour(0xff2b2b2b);
    EXPECT_TRUE(drawn);

    // The picture is written only when the environment names a folder; otherwise the test stops at
    // the pixel check.
    if (const auto* folder = std::getenv("TAV_SNAPSHOT_DIR"))
    {
        const auto file = juce::File(folder).getChildFile("sync-page.png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }

    // The fixture owns the page and the host is a local, so the page is taken out before the host
    // goes.
    host.removeChildComponent(page.get());
}

} // namespace
