/*
 * Tests the transport bar's three buttons: where they stand, what their tooltips say, which
 * commands they give and how the play button shows a playing transport. Two objects stand on
 * either side of the bar and are independent here: clicks go to a control that records them, while
 * the play icon follows a fake transport that is read when the per-frame listeners are called. A
 * test therefore sets the control's state before a click, and the transport's state before a
 * frame. Key hints in the tooltips are renewed when the shortcuts broadcast.
 */
#include "ui/window/TransportComp.h"
#include "PointerInput.h"

#include "foundation/settings/DefaultCommands.h"
#include "foundation/settings/Shortcuts.h"
#include "support/HistoryHandler.h"
#include "support/LocalMappingsRig.h"
#include "support/WindowFixture.h"
#include "widgets/buttons/SvgPushButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using pointerinput::click;
using pointerinput::FakeTransport;
using pointerinput::mouseAt;

/** A player that records the commands it is given. */
class RecordingControl : public TransportControl
{
public:
    // Set by the tests alone. setPlaying() records a command and leaves this as it is, so a click
    // cannot change the state that the next one sees.
    bool playing = false;
    std::vector<std::string> commands;

    bool isPlaying() const override { return playing; }
    void setPlaying(bool p) override { commands.push_back(p ? "play" : "stop"); }
    void setPosition(double q) override { commands.push_back("position " + std::to_string((int)q)); }
};

/** How many pixels of the button, painted alone, are exactly that colour. */
int pixelsOf(juce::Component& button, juce::Colour colour)
{
    // Only exact matches count, so blended pixels at the icon's edges are left out. The tests
    // therefore ask whether there are any such pixels, not how many.
    const auto image = button.createComponentSnapshot(button.getLocalBounds(), false, 1.0f);
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y) == colour)
                ++n;
    return n;
}

struct TransportBar : testsupport::WindowFixture
{
    TransportBar()
    {
        // The bar member is already built when these commands are added, so the tests that read
        // key hints change the keys and broadcast before they look.
        keyboard::addCoreCommands(keys);
        keyboard::addProcessCommands(keys);
    }

    keyboard::Shortcuts keys;
    FakeTransport transport;
    PerFrame frames;
    RecordingControl control;
    // Declared last because it is built from the members above, and so it is also destroyed before
    // them.
    TransportComp bar{transport, frames, keys, control};
};
} // namespace

TEST_F(TransportBar, ButtonsSitWhereTheBarPutsThemAndNameTheirCommandsKeys)
{
    // Leaves Home as the command's one key, so the whole tooltip can be compared at the end.
    keys.clearKeys("transport--rewind");
    keys.addKey("transport--rewind", juce::KeyPress(juce::KeyPress::homeKey));
    keys.broadcast();

    struct Case
    {
        mivo::SvgPushButton& button;
        juce::Rectangle<int> bounds;
        const char* tooltip;
        int focusOrder;
    };
    // The buttons are 4 pixels apart: 5 + 22 + 4 = 31 and 31 + 38 + 4 = 73. All three are centred
    // on y = 20, the larger play button included.
    for (const auto& c : {Case{bar.getRewindButton(), {5, 9, 22, 22}, "Rewind the transport", 1},
                          Case{bar.getPlayButton(), {31, 1, 38, 38}, "Play the transport", 2},
                          Case{bar.getStopButton(), {73, 9, 22, 22}, "Stop the transport", 3}})
    {
        EXPECT_EQ(c.button.getBounds(), c.bounds) << c.tooltip;
        // Only the start is compared, since a key hint may follow the text.
        EXPECT_TRUE(c.button.getTooltip().startsWith(c.tooltip)) << c.tooltip;
        EXPECT_EQ(c.button.getExplicitFocusOrder(), c.focusOrder) << c.tooltip;
        EXPECT_EQ(c.button.getParentComponent(), &bar);
    }
    EXPECT_EQ(bar.getRewindButton().getTooltip(), "Rewind the transport\n\n%SMALL%HOME");
}

TEST_F(TransportBar, ANewKeyOfPlayShowsInItsTooltipAtOnce)
{
    keys.clearKeys("transport--play");
    keys.broadcast();
    EXPECT_EQ(bar.getPlayButton().getTooltip(), "Play the transport");

    keys.addKey("transport--play", juce::KeyPress(juce::KeyPress::spaceKey));
    keys.broadcast();
    EXPECT_EQ(bar.getPlayButton().getTooltip(), "Play the transport\n\n%SMALL%SPACEBAR");
}

TEST_F(TransportBar, ClicksQueuePlayerCommandsAndStopWhileStoppedRewinds)
{
    struct Case
    {
        bool playing;
        const char* button;
        std::vector<std::string> expected;
    };
    // Stop depends on the control's state: while playing it stops, while stopped it moves to
    // position 0. Rewind gives the same command in both states.
    for (const auto& c :
         {Case{false, "play", {"play"}}, Case{true, "stop", {"stop"}}, Case{false, "stop", {"position 0"}},
          Case{true, "rewind", {"position 0"}}, Case{false, "rewind", {"position 0"}}})
    {
        // All cases share one control, so the commands of the previous case have to go first.
        control.commands.clear();
        control.playing = c.playing;
        const std::string name = c.button;
        click(name == "play"   ? bar.getPlayButton()
              : name == "stop" ? bar.getStopButton()
                               : bar.getRewindButton());
        EXPECT_EQ(control.commands, c.expected)
            << c.button << (c.playing ? " while playing" : " while stopped");
    }
}

TEST_F(TransportBar, ThePlayIconTurnsGreenWithinAFrameOfTheTransportStartingAndGreyWhenItStops)
{
    const juce::Colour green(TransportComp::playingColour);
    const juce::Colour grey(TransportComp::normalColour);
    // Shows that grey can be found at all. Without it the later counts of zero would prove
    // nothing.
    ASSERT_GT(pixelsOf(bar.getPlayButton(), grey), 0);
    EXPECT_EQ(pixelsOf(bar.getPlayButton(), green), 0);

    // Started elsewhere (a key or a mapped controller): only the snapshot tells.
    transport.info.playing = true;
    // The control is not touched here, so the change can reach the bar only through the transport
    // when the frame is played.
    frames.callListeners();
    EXPECT_TRUE(bar.isShownPlaying());
    EXPECT_GT(pixelsOf(bar.getPlayButton(), green), 0);
    EXPECT_EQ(pixelsOf(bar.getPlayButton(), grey), 0);
    EXPECT_EQ(pixelsOf(bar.getStopButton(), green), 0) << "only the play button changes";

    transport.info.playing = false;
    frames.callListeners();
    EXPECT_EQ(pixelsOf(bar.getPlayButton(), green), 0);
    EXPECT_GT(pixelsOf(bar.getPlayButton(), grey), 0);
}

TEST_F(TransportBar, ABarOpenedWhileTheTransportPlaysShowsItAtOnce)
{
    transport.info.playing = true;
    // No frame is played after this, so the bar has to read the transport while it is being built.
    TransportComp late(transport, frames, keys, control);
    EXPECT_TRUE(late.isShownPlaying());
    EXPECT_GT(pixelsOf(late.getPlayButton(), juce::Colour(TransportComp::playingColour)), 0);
}

TEST_F(TransportBar, WithoutAStandalonePlayerTheButtonsDoNothing)
{
    // Inside a plug-in host the process has no player; the window makes no bar there,
    // but the control it would hand one must still be harmless.
    auto& none = TransportControl::standalone();
    EXPECT_FALSE(none.isPlaying());
    TransportComp orphan(transport, frames, keys, none);
    click(orphan.getPlayButton());
    click(orphan.getStopButton());
    EXPECT_FALSE(none.isPlaying());
}

TEST_F(TransportBar, TheMappableBarIsTheTransportTargetWithAHiddenOverlayOverItsBounds)
{
    testsupport::HistoryHandler actions;
    testsupport::LocalMappingsRig mappings(actions, keys);
    auto mappable = makeMappableTransportComp(*mappings.local, keys, transport, frames, control);

    const auto& tag = mappable->getMapping().getTarget();
    // Exactly these two properties make up the target, so an added one fails the test too.
    EXPECT_EQ(tag.size(), 2);
    EXPECT_EQ(tag.getString("OwnerId"), "transport");
    EXPECT_EQ(tag.getString("Type"), "transport");
    // The width of 98 is the stop button's right edge, 73 + 22 = 95, and 3 more.
    EXPECT_EQ(mappable->getBounds(), juce::Rectangle<int>(0, 0, 98, 40));
    EXPECT_EQ(mappable->getOverlay().getBounds(), mappable->getLocalBounds());
    // Both start as true, so the expected false can only come from the overlay's answer.
    bool overlayTakesClicks = true, childrenTakeClicks = true;
    mappable->getOverlay().getInterceptsMouseClicks(overlayTakesClicks, childrenTakeClicks);
    EXPECT_FALSE(overlayTakesClicks) << "outside mapping mode the buttons get the clicks";

    // The mappable bar must still pass its clicks on to the control it was given.
    click(mappable->getPlayButton());
    EXPECT_EQ(control.commands, std::vector<std::string>{"play"});
}
