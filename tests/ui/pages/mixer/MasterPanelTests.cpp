// The master panel: its two layouts by height, a fader drag live and recorded
// once, the fader and box following the volume every frame, its mapping
// target, its meters' ballistics and the dB scale's placement.

#include "MixerPageRig.h"

#include "hosting/mixer/nodes/DigitalLevelMeterNode.h"
#include "hosting/mixer/nodes/MasterVolumeNode.h"
#include "mappings/base/Tag.h"
#include "ui/mappings/MappableComponent.h"
#include "ui/pages/mixer/MasterPanel.h"
#include "ui/pages/mixer/MixerKnobs.h"

using mixerrig::MixerPage;

namespace
{
class Master : public MixerPage
{
protected:
    // A panel of another type makes the reference cast throw at once.
    MasterPanel& panel() { return dynamic_cast<MasterPanel&>(body().getMasterPanel()); }
    // Reads the first parameter from the node, so the tests compare the fader with what the mixer
    // holds. The cast to the base class is there to reach the parameter list through its public
    // interface.
    float volume()
    {
        return static_cast<juce::AudioProcessor*>(mixer().getMasterVolumeNode())
            ->getParameters()[0]
            ->getValue();
    }
};
} // namespace

TEST_F(Master, AHundredPixelsShowOnlyTheMetersOneMoreTheFaderBoxAndScale)
{
    auto& p = panel();
    // At 100 pixels the meters have the height to themselves: 4 above and below leave 92. They are
    // 8 wide with a gap of 2, from 39 to 47 and from 49 to 57.
    p.setSize(92, 100);
    EXPECT_EQ(p.getFader().getParentComponent(), nullptr);
    EXPECT_EQ(p.getValueBox().getParentComponent(), nullptr);
    EXPECT_EQ(p.getLeftMeter().getBounds(), juce::Rectangle<int>(39, 4, 8, 92));
    EXPECT_EQ(p.getRightMeter().getBounds(), juce::Rectangle<int>(49, 4, 8, 92));

    // One pixel more switches the layout. The fader runs from 8 to 79, and after a gap of 2 the
    // box fills 81 to 101, the bottom edge. The meter becomes twice as wide and moves left to make
    // room.
    p.setSize(92, 101);
    EXPECT_EQ(p.getFader().getParentComponent(), &p);
    EXPECT_EQ(p.getFader().getBounds(), juce::Rectangle<int>(70, 8, 18, 71));
    EXPECT_EQ(p.getValueBox().getBounds(), juce::Rectangle<int>(2, 81, 88, 20));
    EXPECT_EQ(p.getLeftMeter().getBounds(), juce::Rectangle<int>(34, 8, 16, 67));
}

TEST_F(Master, AFaderDragIsLiveAndOneStepBackToTheValueBeforeWhichTheNextFrameShows)
{
    auto& p = panel();
    auto& fader = p.getFader();
    ASSERT_NEAR(fader.getValue(), volume(), 1e-6);
    // Taken before the drag, as this is the value the single undo has to reach.
    const float before = volume();

    p.rotaryDragStarted(&fader);
    fader.setValue(0.5, false);
    p.rotaryValueChanged(&fader, 0.5);
    EXPECT_NEAR(volume(), 0.5f, 1e-6) << "live";
    fader.setValue(0.4, false);
    p.rotaryValueChanged(&fader, 0.4);
    p.rotaryDragEnded(&fader);

    // Goes past 0.5, the value in the middle of the drag, to the one before it. Only the node
    // changes; the fader keeps 0.4 until onFrame reads the node again.
    undo().undo();
    EXPECT_NEAR(volume(), before, 1e-6);
    EXPECT_NEAR(fader.getValue(), 0.4, 1e-6) << "until the next frame";
    p.onFrame();
    EXPECT_NEAR(fader.getValue(), before, 1e-6);
    EXPECT_NEAR(p.getValueBox().getValue(), before, 1e-6);
}

TEST_F(Master, TheFaderIsTheMastersVolumeTarget)
{
    // The mapping is reached through the fader's mappable base, so the cast names that exact
    // instantiation. It gives null if the fader is built on another one.
    auto* mappable =
        dynamic_cast<MappableComponent<VuSlider, const LexicalConverter<double>*>*>(&panel().getFader());
    ASSERT_NE(mappable, nullptr);
    const auto& tag = mappable->getMapping().getTarget();
    EXPECT_EQ(tag.getString("OwnerId"), "mixer");
    EXPECT_EQ(tag.getString("Attribute"), "volume");
}

TEST_F(Master, AMasterMeterHoldsItsPeakTwoSecondsAndItsLevelFalls)
{
    std::atomic<float> cell{0.0f};
    // The clock counts milliseconds and moves only by the additions below, so the fall and the
    // hold can be checked exactly.
    std::int64_t now = 1000;
    PerFrame frames;
    MasterMeter meter(cell, frames, [&now] { return now; });
    cell.store(0.5f);
    frames.callListeners();
    EXPECT_FLOAT_EQ(meter.getShownLevel(), 0.5f);
    EXPECT_FLOAT_EQ(meter.getShownPeak(), 0.5f);

    // The cell isn't written again. A level that has fallen to 0.5 / 128, about 0.0039, shows that
    // the meter doesn't take the old 0.5 a second time.
    now += 1000;
    frames.callListeners();
    EXPECT_NEAR(meter.getShownLevel(), 0.5f / 128.0f, 1e-6) << "a factor of 128 per second";
    EXPECT_FLOAT_EQ(meter.getShownPeak(), 0.5f);
    // Now 2001 ms after the peak, just past the hold. The peak goes to 0 in one step and does not
    // glide down as the level does.
    now += 1001;
    frames.callListeners();
    EXPECT_FLOAT_EQ(meter.getShownPeak(), 0.0f) << "held 2000 ms";
}

TEST_F(Master, ScaleLabelsSitAtTheirPlaceOnTheMeterScale)
{
    struct Case
    {
        float dB;
        int row; // of a 100-pixel column from y 0
    };
    // The places on the 100-pixel column are 0 for +20 dB, 20 for 0 dB, 60 for -20 dB and 100 for
    // -80 dB. The last lies just below the column, which is why the image is 110 high.
    for (const auto& c : {Case{0.0f, 20}, Case{-20.0f, 60}, Case{-80.0f, 100}, Case{20.0f, 0}})
    {
        juce::Image image(juce::Image::ARGB, 30, 110, true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        MeterScaleLabeller{g, 0, 0, 24, 100}.drawLabel("", c.dB);
        EXPECT_NE(image.getPixelAt(22, c.row), juce::Colours::black) << c.dB;
        // Two rows further down must be untouched, so the mark is thin and starts where the scale
        // puts it.
        EXPECT_EQ(image.getPixelAt(22, c.row + 2), juce::Colours::black) << c.dB;
    }
}
