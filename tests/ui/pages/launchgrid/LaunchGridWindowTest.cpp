/*
 * Puts a filled grid and an open pattern menu on a real display and checks one pixel of the
 * result. The test first fills model and sequencers, broadcasts, then opens the window and lets
 * the message loop run before it takes a snapshot. When a directory is given through the
 * environment, it also writes the grid and the menu items as PNG files and can hold the windows
 * open.
 */
#include "LaunchGridRig.h"
#include "ui/patterns/PatternItem.h"
#include "ui/patterns/PatternThumbnail.h"

#include <gtest/gtest.h>

namespace launchgridtest
{

namespace
{

/**
    The play page's grid on screen: four sequencers, three scenes, a playing, a
    queued and a disabled column, the scene bar and an open pattern menu. With
    TAV_SCREENSHOT_DIR set it writes the window as launch-grid.png there and
    keeps the menu open for TAV_SCREENSHOT_WAIT milliseconds, so that the whole
    screen can be captured from outside.
*/
class LaunchGridWindowTest : public LaunchGridTest
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running at all, which matters because the
        // body opens a desktop window.
        if (!testsupport::haveDisplay())
            GTEST_SKIP() << "no X display";
        testsupport::ignoreXErrors();
    }
};

TEST_F(LaunchGridWindowTest, AGridWithPlayingQueuedAndDisabledColumnsShowsOnScreen)
{
    const juce::uint32 colours[] = {0xff3f7fbf, 0xffbf7f3f, 0xff7fbf3f, 0xffbf3f7f};

    for (int scene = 1; scene <= 3; ++scene)
        for (int column = 11; column <= 13; ++column)
        {
            // Scene n uses pattern n - 1, so each scene has its own pattern in each of the three
            // sequencers and the values set below do not overwrite each other.
            auto* p = addPatternCell(scene, column, scene - 1);
            p->name()->setValue("Part " + juce::String(scene));
            p->colour()->setColour(juce::Colour(colours[(scene + column) % 4]));
            p->steps()->setValue(8);
            p->end()->setValue(7);

            // Scenes 1 and 3 advance by 1 + 1 = 2 and fill every other step; scene 2 advances by 1
            // and fills all eight, so the thumbnails differ.
            for (int s = 0; s < 8; s += 1 + scene % 2)
            {
                if (auto* mono = dynamic_cast<MonoStepSequencerPattern*>(p))
                {
                    mono->triggerRow()->setValue(s, 1);
                    // Keeps the pitches within one octave, 60 to 71: steps 0, 1, 2, 3 give 60, 65,
                    // 70 and, as 15 % 12 = 3, 63.
                    mono->pitchRow()->setValue(s, 60 + (s * 5) % 12);
                }
                p->auxTriggerRow(0)->setValue(s, 1);
                p->auxRow(0)->setValue(s, 20 + 10 * s);
                if (auto* poly = dynamic_cast<PolyStepSequencerPattern*>(p))
                    poly->pitches()->setCell(60 + s % 5, s, true);
            }
        }

    // Sequencer 14 gets no patterns but one each of the other cell kinds, so that these are drawn
    // too.
    setCell(1, 14, PlaylistCell::stop);
    setCell(2, 14, PlaylistCell::continuePlaying);
    setCell(3, 14, PlaylistCell::restart);
    model.disabled.insert(13);
    model.columnSize = 48;
    sequencers[0]->playing = 1;
    sequencers[1]->next = 2;
    model.broadcast();
    grid->setSelectedCells({{2, 12}});
    grid->setFocussedCell(1, 11);
    // Calls the per-frame listeners by hand, as the message loop has not run yet.
    perFrame.callListeners();

    window.setSize(420, 260);
    grid->setBounds(window.getLocalBounds());
    window.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    window.setVisible(true);
    window.setTopLeftPosition(20, 20);
    // JUCE gives keyboard focus to showing components, so this has to follow addToDesktop() and
    // setVisible().
    grid->grabKeyboardFocus();

    juce::PopupMenu menu;
    for (int index = 0; index < 3; ++index)
        if (auto* p = sequencers[0]->getContainer().find(index))
        {
            p->desc()->setValue("Pattern of scene " + juce::String(index + 1));
            // Item ids start at 1 because PopupMenu uses 0 for "nothing chosen". The second item
            // is the one created with the flag set, here and in the picture drawn below.
            menu.addCustomItem(index + 1, PatternItem::create(cache->getThumbnail(p, subscriptions, butler), index == 1),
                               nullptr);
        }
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea({60, 300, 10, 10}));
    // The menu opens asynchronously, so the loop must run for it to appear. The condition is never
    // true, which leaves the time limit to end the wait.
    loop.runUntil([] { return false; }, 300);

    // Paints the window's component tree into an image. The menu lives in a window of its own and
    // is therefore not in it, which is why its items are drawn separately further down.
    auto image = window.createComponentSnapshot(window.getLocalBounds());
    // The tile is scene 1 on sequencer 11, and (1 + 11) % 4 = 0 picks the first colour, the same
    // sum as when the pattern was set up.
    EXPECT_EQ(image.getPixelAt(60, 26 + 1 + 19), juce::Colour(colours[(1 + 11) % 4])); // the first tile

    const auto dir = juce::SystemStats::getEnvironmentVariable("TAV_SCREENSHOT_DIR", {});

    if (dir.isNotEmpty())
    {
        juce::File file(juce::File(dir).getChildFile("launch-grid.png"));
        // A FileOutputStream on an existing file writes at its end, so an old picture has to go
        // first or the new one would be appended to it.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);

        // The menu's items as its window draws them, one under the other.
        juce::Image items(juce::Image::ARGB, 240, 3 * 42, true);
        {
            juce::Graphics g(items);
            g.fillAll(juce::Colour(0xff2c2c34));
            for (int index = 0; index < 3; ++index)
                if (auto* p = sequencers[0]->getContainer().find(index))
                {
                    auto item = PatternItem::create(cache->getThumbnail(p, subscriptions, butler), index == 1);
                    item->setSize(240, 42);
                    // setOrigin() adds to the current origin. Without restoring it after each
                    // item, the third would start at 42 + 84 = 126, below the image, instead of at
                    // 84.
                    juce::Graphics::ScopedSaveState state(g);
                    g.setOrigin(0, index * 42);
                    item->paint(g);
                }
        }
        juce::File menuFile(juce::File(dir).getChildFile("launch-grid-menu.png"));
        menuFile.deleteFile();
        juce::FileOutputStream menuOut(menuFile);
        juce::PNGImageFormat().writeImageToStream(items, menuOut);
        loop.runUntil([] { return false; },
                      juce::SystemStats::getEnvironmentVariable("TAV_SCREENSHOT_WAIT", "0").getIntValue());
    }

    // The menu is closed before its test's window leaves the desktop, so that no menu stays open
    // for later tests.
    juce::PopupMenu::dismissAllActiveMenus();
    window.removeFromDesktop();
}

} // namespace

} // namespace launchgridtest
