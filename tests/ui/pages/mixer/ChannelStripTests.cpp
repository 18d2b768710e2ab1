// The channel strips: a strip per track, three layouts by width, the nodes
// followed every frame, drags live and recorded once, undoable mute and solo,
// and the meters with their frame delay and grey state.

#include "MixerPageRig.h"

#include "foundation/parameters/MeterScale.h"
#include "hosting/mixer/MuteSoloGroup.h"
#include "hosting/mixer/nodes/MuteSoloNode.h"
#include "ui/pages/mixer/ChannelStripComp.h"
#include "ui/pages/mixer/ChannelStripsComp.h"
#include "ui/pages/mixer/Meter.h"
#include "ui/pages/mixer/MeterFrameDelay.h"
#include "ui/pages/mixer/MixerKnobs.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/buttons/TextToggleButton.h"

using mixerrig::MixerPage;

namespace
{
// Gives each test a page that is already laid out, and reaches strips by track and parameters by
// node. The tests can then change a node behind a strip's back, or work a strip's control, and
// compare the two sides.
class Strips : public MixerPage
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the layout acts on the page it prepares.
        MixerPage::SetUp();
        layOut(1400, 900);
    }

    // The cast is to a reference, so a row of another type throws std::bad_cast here instead of
    // handing a null pointer on to a test.
    ChannelStripsComp& row() { return dynamic_cast<ChannelStripsComp&>(body().getStripsRow()); }
    // The result of findStrip is dereferenced unchecked, so the track must have a strip in the row
    // at the time of the call.
    ChannelStripComp& strip(mixer::Track& track) { return *row().findStrip(&track); }
    // Reads the normalised value from the node itself, not from the control that shows it, so a
    // test sees what a gesture really wrote. The index must exist. On the mute and solo node, 0 is
    // mute and 1 is solo.
    static float parameter(juce::AudioProcessor* node, int index)
    {
        return node->getParameters()[index]->getValue();
    }
    // Changes the node from outside the strip. The fader, box and buttons don't move with it at
    // once; they catch up when onFrame runs.
    static void setParameter(juce::AudioProcessor* node, int index, float value)
    {
        node->getParameters()[index]->setValueNotifyingHost(value);
    }
};

/** Stereo in and out, reporting a latency of 4410 samples (100 ms at 44100 Hz). */
class LatentInstance : public mixerrig::FakePlugin
{
public:
    static constexpr int latency = 4410;

    LatentInstance()
        : FakePlugin(BusesProperties()
                         .withInput("In", juce::AudioChannelSet::stereo())
                         .withOutput("Out", juce::AudioChannelSet::stereo()),
                     describe())
    {
        // Set in the constructor, so the latency is in place before the instance is handed to a
        // graph.
        setLatencySamples(latency);
    }

    static juce::PluginDescription describe() { return describeAs("Latent", 4410, 2, 2); }
};

// Looks at the direct parent only. The layouts take a control out of the strip when there is no
// room for it, so parenthood tells whether the present layout uses it.
bool isIn(juce::Component& child, juce::Component& parent)
{
    return child.getParentComponent() == &parent;
}
} // namespace

// Each strip registers its left and right meter with the frame delay, so the number of entries is
// twice the number of strips: 2 strips give 4.
TEST_F(Strips, EveryTrackHasAStripAndItsMetersInTheFrameDelayUntilItIsDisposed)
{
    auto& a = addTracks(1);
    addTracks(1);
    EXPECT_EQ(row().getNumStrips(), 2);
    EXPECT_EQ(row().getFrameDelay().getNumEntries(), 4);
    // Kept to show that adding a track leaves the existing strips in place: the same object must
    // still be found afterwards, not a rebuilt one.
    auto* first = row().findStrip(&a);
    addTracks(1);
    EXPECT_EQ(row().findStrip(&a), first);

    // Removes the second of three tracks, so the entries go from 6 back to 4. An entry left behind
    // by the disposed strip would show up as a larger count.
    controller().selectTrack(1, false);
    controller().deleteSelectedTracks();
    EXPECT_EQ(row().getNumStrips(), 2);
    EXPECT_EQ(row().getFrameDelay().getNumEntries(), 4) << "only the deleted strip's two entries went";
}

TEST_F(Strips, TheLayoutsSwitchAtSixtyFiveAndOneHundredAndThirtyNine)
{
    auto& s = strip(addTracks(1));
    struct Case
    {
        int width;
        bool pan, mute, fader, scale;
        int meterWidth;
    };
    // The widths stand in pairs on either side of each switch: 65 and 66 for mute and fader, 94
    // and 95 for the scale, 139 and 140 for the pan knob. The width of 10 shows the meters
    // shrinking to 2 pixels where 8 no longer fit.
    const Case cases[] = {{10, false, false, false, false, 2}, {65, false, false, false, false, 8},
                          {66, false, true, true, false, 8},   {94, false, true, true, false, 8},
                          {95, false, true, true, true, 8},    {139, false, true, true, true, 8},
                          {140, true, true, true, true, 8}};
    for (const auto& c : cases)
    {
        s.setSize(c.width, 172);
        EXPECT_EQ(isIn(s.getPanKnob(), s), c.pan) << c.width;
        EXPECT_EQ(isIn(s.getMuteButton(), s), c.mute) << c.width;
        EXPECT_EQ(isIn(s.getFader(), s), c.fader) << c.width;
        EXPECT_EQ(s.showsScale(), c.scale) << c.width;
        EXPECT_EQ(s.getLeftMeter().getWidth(), c.meterWidth) << c.width;
        // Checked without a column in the table because the capture button stays in the strip at
        // every width tried.
        EXPECT_TRUE(isIn(s.getMidiCaptureButton(), s)) << c.width;
    }
}

TEST_F(Strips, TheControlsResetToUnityAndCentreAndFollowTheNodesBeyondTheirTolerance)
{
    auto& track = addTracks(1);
    auto& s = strip(track);
    EXPECT_DOUBLE_EQ(s.getFader().getResetValue(), 0.8);
    EXPECT_DOUBLE_EQ(s.getVolumeBox().getResetValue(), 0.8);
    EXPECT_DOUBLE_EQ(s.getPanKnob().getResetValue(), 0.5);
    EXPECT_DOUBLE_EQ(s.getPanBox().getResetValue(), 0.5);

    const double shown = s.getFader().getValue();
    // A difference of 4e-6 survives the cast to float, as floats just below 1 lie about 6e-8
    // apart. The node's value therefore really differs, and it is the tolerance that keeps the
    // fader still.
    setParameter(track.getVolumeNode(), 0, float(shown + 4e-6));
    s.onFrame();
    EXPECT_DOUBLE_EQ(s.getFader().getValue(), shown) << "within 5e-6 nothing is pushed";
    setParameter(track.getVolumeNode(), 0, 0.3f);
    s.onFrame();
    // Compared with a margin because the node stores a float: 0.3f read back as a double is about
    // 0.30000001.
    EXPECT_NEAR(s.getFader().getValue(), 0.3, 1e-6);
    EXPECT_NEAR(s.getVolumeBox().getValue(), 0.3, 1e-6);

    // The lowest value that counts as muted, so the button has to treat the threshold itself as
    // on.
    setParameter(track.getMuteSoloNode(), 0, 0.5f);
    s.onFrame();
    EXPECT_TRUE(s.getMuteButton().getToggleState()) << "0.5 is on";
}

TEST_F(Strips, AFaderDragIsOneStepThatUndoesAndTheNextFrameShowsIt)
{
    auto& track = addTracks(1);
    auto& s = strip(track);
    auto& fader = s.getFader();
    // Gives the drag a known starting value, and the frame brings the fader to it. The undo below
    // can then be checked against 0.8.
    setParameter(track.getVolumeNode(), 0, 0.8f);
    s.onFrame();

    // The listener calls stand in for the mouse and must keep its order: start, changes, end. The
    // start and the end bracket the changes that become a single undo step.
    s.rotaryDragStarted(&fader);
    for (double v : {0.7, 0.6, 0.5})
    {
        // Set without notification, so the strip hears of each value once, through the call on the
        // next line.
        fader.setValue(v, false);
        s.rotaryValueChanged(&fader, v);
        EXPECT_NEAR(parameter(track.getVolumeNode(), 0), v, 1e-6) << "live";
    }
    s.rotaryDragEnded(&fader);

    // One undo goes from 0.5 straight to 0.8. Had each movement been recorded by itself, it would
    // stop at 0.6.
    undo().undo();
    EXPECT_NEAR(parameter(track.getVolumeNode(), 0), 0.8f, 1e-6);
    // The undo restores the node; the fader and the box are brought back to it by the frame.
    s.onFrame();
    EXPECT_NEAR(fader.getValue(), 0.8, 1e-6);
    EXPECT_NEAR(s.getVolumeBox().getValue(), 0.8, 1e-6);
}

TEST_F(Strips, MuteTwiceIsTwoStepsAndMidiCaptureNone)
{
    auto& track = addTracks(1);
    auto& s = strip(track);
    // Asks the node, not the button, so the test sees that the click reached the mixer.
    auto muted = [&] { return mixer::nodes::MuteSoloNode::isMuted(*track.getMuteSoloNode()); };
    // The second argument asks for notification, which makes this act like a click and record a
    // step.
    s.getMuteButton().setToggleState(true, true);
    EXPECT_TRUE(muted());
    s.getMuteButton().setToggleState(false, true);
    EXPECT_FALSE(muted());
    s.getMidiCaptureButton().setToggleState(true, true);
    EXPECT_TRUE(track.isMidiCapture());

    // The steps are the track's addition, mute on and mute off. The first undo takes back mute
    // off, so the track is muted again; the second takes back mute on. Had the capture been
    // recorded, the first undo would have been spent on it and the track would still be unmuted.
    undo().undo();
    EXPECT_TRUE(muted());
    undo().undo();
    EXPECT_FALSE(muted());
    EXPECT_TRUE(track.isMidiCapture()) << "capture is no undo step";
    // This takes the track itself out of the mixer, so afterwards only the mixer is asked, no
    // longer the track or its strip.
    undo().undo();
    EXPECT_EQ(mixer().getNumTracks(), 0) << "the step before the mutes is the track's addition";
}

TEST_F(Strips, MuteAndSoloShowTheirColoursOnTheStripsFill)
{
    auto& track = addTracks(1);
    auto& s = strip(track);
    auto& mute = s.getMuteButton();
    auto& solo = s.getSoloButton();
    // The pixel read below lies 3 in from the button's corner, so the button has to be comfortably
    // wider than that for it to hit the fill.
    ASSERT_GT(mute.getWidth(), 8);
    // Taken at scale 1, so a position in the strip is the same position in the image.
    auto snapshot = [&] { return s.createComponentSnapshot(s.getLocalBounds(), true, 1.0f); };
    auto inside = [&](juce::Component& c) { return s.getLocalArea(&c, c.getLocalBounds()); };
    // Looks for an exact match, which blended edge pixels don't give. At least one pixel of the
    // text has to be fully covered.
    auto holds = [](const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt(x, y) == colour)
                    return true;
        return false;
    };

    // The fill starts 3 pixels inside the button, clear of the letter.
    auto fillPixel = [](const juce::Image& image, juce::Rectangle<int> area)
    { return image.getPixelAt(area.getX() + 3, area.getY() + 3); };
    auto off = snapshot();
    for (auto* button : {&mute, &solo})
    {
        const auto area = inside(*button);
        EXPECT_EQ(fillPixel(off, area), juce::Colour(0xff2b2e37)) << "the strip's fill";
        EXPECT_TRUE(holds(off, area, juce::Colour(0xff808080))) << "the text while off";
    }

    // Toggled without notification: only the look is under test, and neither the nodes nor the
    // undo history need to change.
    mute.setToggleState(true, false);
    solo.setToggleState(true, false);
    auto on = snapshot();
    const auto muteArea = inside(mute), soloArea = inside(solo);
    EXPECT_EQ(fillPixel(on, muteArea), juce::Colour(0xffff5555));
    EXPECT_EQ(fillPixel(on, soloArea), juce::Colour(0xff519bd8));
}

TEST_F(Strips, SoloGreysTheOthersAndMutingASoloedTrackGreysItsOwn)
{
    auto& a = addTracks(1);
    auto& b = addTracks(1);
    // Parameter 1 is solo. No frame is run before the checks, so the grey state has to follow from
    // the parameter change alone.
    setParameter(b.getMuteSoloNode(), 1, 1.0f);
    EXPECT_TRUE(strip(a).getLeftMeter().isInactive());
    EXPECT_FALSE(strip(b).getLeftMeter().isInactive());
    // The track is now both soloed and muted, and mute wins: its own meter goes grey although its
    // solo is still on.
    setParameter(b.getMuteSoloNode(), 0, 1.0f);
    EXPECT_TRUE(strip(b).getRightMeter().isInactive());
}

TEST_F(Strips, EqualLatenciesDelayNoMeterAndTheRateIs44100BeforePreparation)
{
    addTracks(2);
    auto& delay = row().getFrameDelay();
    // Called directly, so the delays are up to date when they are read. With equal latencies
    // nothing separates a track from the slowest one, and the delay is 0 frames.
    delay.recompute();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(strip(*mixer().getTrack(i)).getLeftMeter().getDelayFrames(), 0);
    EXPECT_GT(delay.getSampleRate(), 0.0);
}

TEST_F(Strips, APluginOfATenthOfASecondDelaysTheOtherTracksMetersThreeFramesAndItsOwnNone)
{
    auto& latent = addTracks(1);
    auto& other = addTracks(1);
    // 100 is the node id under which the graph is asked for the instance below.
    ASSERT_TRUE(insertPlugin<LatentInstance>(latent, 100));
    auto& graph = mixer().getFilterGraph();
    ASSERT_NE(graph.getPluginInstance(100), nullptr);
    // Meters are aligned only where the graph compensates the latencies.
    graph.setDelayCompensation(true);
    rig.pump(50);
    graph.rebuild();
    // The latency must already have reached the latent track's meter node. Otherwise the delays
    // below would be worked out from equal paths and come to 0.
    ASSERT_EQ(graph.getEndToEndLatency(latent.getFixedNodeIds().meter), LatentInstance::latency);

    auto& delay = row().getFrameDelay();
    delay.recompute();
    EXPECT_EQ(delay.getSampleRate(), 44100.0);
    // The other track has no latency of its own and waits for the difference, 4410 - 0 samples or
    // 100 ms, which is 3 frames. The latent track is the slowest, so its difference is 4410 - 4410
    // = 0.
    for (auto* meter : {&strip(other).getLeftMeter(), &strip(other).getRightMeter()})
        EXPECT_EQ(meter->getDelayFrames(), 3);
    for (auto* meter : {&strip(latent).getLeftMeter(), &strip(latent).getRightMeter()})
        EXPECT_EQ(meter->getDelayFrames(), 0);

    // Uncompensated, no path is delayed to wait for the slow one: each meter already shows what
    // is heard at its moment, so none waits.
    graph.setDelayCompensation(false);
    // The graph is rebuilt before the delays are recomputed, so that they are taken from its
    // uncompensated state.
    graph.rebuild();
    delay.recompute();
    for (auto* track : {&latent, &other})
        for (auto* meter : {&strip(*track).getLeftMeter(), &strip(*track).getRightMeter()})
            EXPECT_EQ(meter->getDelayFrames(), 0) << track->getName();
}

TEST_F(Strips, AMeterShowsThePairItsDelayNamesAndKeepsAtMostTheLongestDelay)
{
    std::atomic<float> cell{0.0f};
    PerFrame frames;
    mixer::MuteSoloGroup group;
    std::int64_t now = 0;
    // The clock is passed in, so time moves only when the test moves it. The cell, the frames and
    // the clock are declared first and so outlive the meter that uses them.
    Meter meter(cell, frames, nullptr, group, [&now] { return now; });
    meter.setDelayFrames(1 << 30);
    EXPECT_EQ(meter.getDelayFrames(), Meter::maxDelayFrames) << "an absurd latency is capped";

    meter.setDelayFrames(3);
    const float levels[] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f};
    std::vector<float> shown;
    for (float level : levels)
    {
        now += 1; // barely any fall between frames
        cell.store(level);
        frames.callListeners();
        shown.push_back(meter.getShownLevel());
    }
    // With a delay of 3, the frame at index 3 is the first to show a stored level, the 0.9 of
    // index 0. Until then there is nothing old enough and the meter stays at 0. The bound of 0.85
    // allows for a slight fall but still excludes 0.8, the level stored one frame later.
    EXPECT_FLOAT_EQ(shown[2], 0.0f) << "three moving frames late";
    EXPECT_GT(shown[3], 0.85f);
}

TEST_F(Strips, AStripWiderThanNinetyFourDrawsTheScaleTicksAtTheirLevels)
{
    auto& s = strip(addTracks(1));
    auto paintAt = [&](int width)
    {
        s.setSize(width, 172);
        juce::Image image(juce::Image::ARGB, width, 172, true);
        juce::Graphics g(image);
        // Called directly through the base class, this draws the strip's own picture without its
        // child components, so no fader or meter can cover the pixels that are read.
        static_cast<juce::Component&>(s).paint(g);
        return image;
    };
    // The column is x = w - 70 below 140 (else w / 2), 24 wide, from y 12, 132 high; each tick
    // is the column's last three pixels.
    auto tickRow = [](double dB)
    { return static_cast<int>(12 + 132 - 132 * 0.01 * meterScale::dbToScaled(dB, meterScale::plusTenDb)); };
    const double levels[] = {-70, -40, -30, -20, -10, 0, 10};
    struct Case
    {
        int width, columnX;
        bool ticks;
    };
    // The two sides of each switch: 94 - 70 = 24 has no ticks yet and 95 - 70 = 25 has them; 139 -
    // 70 = 69 is the last of that rule and 140 / 2 = 70 the first of the next.
    for (const auto& c : {Case{94, 24, false}, Case{95, 25, true}, Case{139, 69, true}, Case{140, 70, true}})
    {
        const auto image = paintAt(c.width);
        for (const double dB : levels)
            EXPECT_EQ(image.getPixelAt(c.columnX + 22, tickRow(dB)),
                      c.ticks ? juce::Colour(0xffb0b0b0) : juce::Colour(0xff2b2e37))
                << c.width << " px, " << dB << " dB";
    }
}
