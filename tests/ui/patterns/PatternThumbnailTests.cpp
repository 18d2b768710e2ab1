/*
 * Checks the small pictures drawn for step patterns: a path with one closed rectangle per sounding
 * step, x in ticks and y from 0 at the top to 1 at the bottom. A picture is built lazily: a
 * changed attribute marks it stale through the subscriptions, the butler then tells the observers,
 * and the next use rebuilds it. The fixture makes a sequencer with a pattern, the tests set its
 * rows, and barsOf turns the path back into rectangles that can be compared.
 */
#include "foundation/notification/AsyncButler.h"
#include "foundation/notification/AsyncObserver.h"
#include "patterns/PatternKinds.h"
#include "support/SequencerPatch.h"
#include "ui/patterns/PatternThumbnail.h"
#include "values/attributes/AttributeSubscriptions.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

using testsupport::StubSequencer;

/** The bars of a thumbnail's path, one rectangle per closed sub-path, in drawing order. */
std::vector<juce::Rectangle<float>> barsOf(const juce::Path& path)
{
    std::vector<juce::Rectangle<float>> bars;
    juce::Path::Iterator it(path);
    float left = 0, top = 0, right = 0, bottom = 0;

    while (it.next())
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
        {
            // The first point resets the box and later points only widen it, so the order in which
            // the corners were drawn doesn't matter.
            left = right = it.x1;
            top = bottom = it.y1;
        }
        else if (it.elementType == juce::Path::Iterator::lineTo)
        {
            left = std::min(left, it.x1);
            right = std::max(right, it.x1);
            top = std::min(top, it.y1);
            bottom = std::max(bottom, it.y1);
        }
        else if (it.elementType == juce::Path::Iterator::closePath)
        {
            // A rectangle is taken only when its sub-path closes; an open one would add nothing to
            // the result.
            bars.push_back(juce::Rectangle<float>::leftTopRightBottom(left, top, right, bottom));
        }
    }

    return bars;
}

struct CountingObserver : zu::AsyncObserver
{
    // Counting the calls lets a test tell one merged notification from one per change.
    void asyncSubjectChanged(zu::AsyncSubject&) override { ++calls; }
    int calls = 0;
};

class PatternThumbnailTest : public ::testing::Test
{
protected:
    /** A sequencer of the type with its pattern 0: 16 steps of 480 ticks, gate 90. */
    Pattern& makePattern(operators::TypeId type)
    {
        // Replaces the sequencer that thumbnailOf uses, so a pattern's thumbnail has to be made
        // before the next pattern is.
        sequencer = rig.add(type, nextId++);
        return *sequencer->getContainer().addPattern(0);
    }

    std::unique_ptr<PatternThumbnail> thumbnailOf(Pattern& pattern)
    {
        return PatternThumbnail::create(&pattern, sequencer, subscriptions, butler);
    }

    MonoStepSequencerPattern& mono()
    {
        // Throws if the sequencer made a pattern of another class, instead of handing the test a
        // wrong reference.
        return dynamic_cast<MonoStepSequencerPattern&>(makePattern(operators::types::monoStepSequencer));
    }

    testsupport::SequencerPatch rig;
    AttributeSubscriptions subscriptions;
    zu::AsyncButler butler{nullptr};
    StubSequencer* sequencer = nullptr;
    int nextId = 10;
};

TEST_F(PatternThumbnailTest, PatternsWithNothingToShowGiveAnEmptyPictureOfNoLength)
{
    auto& m = mono();
    auto monoThumb = thumbnailOf(m);
    // The pattern has its 16 steps, but none is triggered, and that alone makes the length 0.
    EXPECT_EQ(monoThumb->getLength(), 0);
    EXPECT_TRUE(monoThumb->getPath().isEmpty());

    auto& poly = makePattern(operators::types::polyStepSequencer);
    auto polyThumb = thumbnailOf(poly);
    EXPECT_EQ(polyThumb->getLength(), 0);
    EXPECT_TRUE(polyThumb->getPath().isEmpty());

    juce::Image image(juce::Image::ARGB, 40, 40, true);
    juce::Graphics g(image);
    g.setColour(juce::Colours::red);
    monoThumb->draw(g, {0, 0, 40, 40});
    // The image starts out transparent, so any red bar over the middle would show as alpha.
    EXPECT_EQ(image.getPixelAt(20, 20).getAlpha(), 0);
}

TEST_F(PatternThumbnailTest, AMonoSpanIsWidenedToThreeNotesAndClampedIntoThePitchRange)
{
    struct Case
    {
        std::vector<int> pitches;
        int range; // 4: the full MIDI range
        float firstTop;
        float rowHeight;
    };

    // y grows downwards, so the lowest note has the largest top. In the last case 40 is clamped to
    // 48, the span 48..60 has 13 rows, and the lowest one starts at 12/13.
    const Case cases[] = {
        {{60}, 4, 1.0f / 3, 1.0f / 3},         // 59..61: the middle third
        {{0}, 4, 2.0f / 3, 1.0f / 3},          // 0..2: the bottom third
        {{127}, 4, 0.0f, 1.0f / 3},            // 125..127: the top third
        {{60, 61}, 4, 1.0f / 3, 1.0f / 3},     // 59..61
        {{0, 1}, 4, 2.0f / 3, 1.0f / 3},       // 0..2
        {{40, 60}, 0, 1.0f - 1.0f / 13, 1.0f / 13}, // range 0 is 48..72: 40 lies in its bottom band
    };

    for (const auto& c : cases)
    {
        // Each case gets a new sequencer and pattern, so that no triggers or pitches are left over
        // from the case before.
        auto& m = mono();
        m.range()->setValue(c.range);

        for (size_t s = 0; s < c.pitches.size(); ++s)
        {
            m.triggerRow()->setValue((int)s, 1);
            m.pitchRow()->setValue((int)s, c.pitches[s]);
        }

        auto thumb = thumbnailOf(m);
        // Asking for the length also builds the picture, which is why the path can be read next
        // without a refresh.
        EXPECT_EQ(thumb->getLength(), 16 * 480);
        const auto bars = barsOf(thumb->getPath());
        ASSERT_EQ(bars.size(), c.pitches.size());
        EXPECT_NEAR(bars[0].getY(), c.firstTop, 1e-5) << c.pitches[0];
        EXPECT_NEAR(bars[0].getHeight(), c.rowHeight, 1e-5);
        EXPECT_FLOAT_EQ(bars[0].getX(), 0.0f);
        // The gate of 90 shortens the bar to 432 of the step's 480 ticks.
        EXPECT_FLOAT_EQ(bars[0].getWidth(), 480 * 0.9f);
    }
}

TEST_F(PatternThumbnailTest, StepCountsRepeatOrSkipAStepAndAStoppedSpeedMakesItHuge)
{
    auto& m = mono();
    m.steps()->setValue(3);
    // The end is the index of the last step played, so 2 covers all three steps.
    m.end()->setValue(2);

    for (int s = 0; s < 3; ++s)
    {
        m.triggerRow()->setValue(s, 1);
        m.gateRow()->setValue(s, 100);
    }

    // Step 0 plays three times, step 1 not at all and step 2 once, which makes 3 + 0 + 1 = 4 bars.
    m.countRow()->setValue(0, 3);
    m.countRow()->setValue(1, 0);

    auto thumb = thumbnailOf(m);
    thumb->refresh();
    auto bars = barsOf(thumb->getPath());
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_FLOAT_EQ(bars[0].getX(), 0.0f);
    EXPECT_FLOAT_EQ(bars[1].getX(), 480.0f);
    EXPECT_FLOAT_EQ(bars[2].getX(), 960.0f);
    EXPECT_FLOAT_EQ(bars[3].getX(), 1440.0f); // step 1 neither drew nor advanced
    EXPECT_EQ(thumb->getLength(), 4 * 480);

    m.speedRow()->setValue(2, 0);
    thumb->markDirty();
    // Speed 0 doesn't divide by zero or drop the step: step 2 gets a fixed, very long duration
    // after the three normal ones of step 0. Marking the picture dirty by hand is enough here, as
    // getLength rebuilds it.
    EXPECT_EQ(thumb->getLength(), 3 * 480 + 3932160);
}

TEST_F(PatternThumbnailTest, AuxBarsRunFromTheZeroLineAndAreNeverFlat)
{
    auto& aux = makePattern(operators::types::auxStepSequencer);
    aux.steps()->setValue(2);
    aux.end()->setValue(1);
    aux.auxTriggerRow(0)->setValue(0, 1);
    aux.auxTriggerRow(0)->setValue(1, 1);
    aux.auxRow(0)->setValue(0, 0);
    aux.auxRow(0)->setValue(1, 100);

    auto thumb = thumbnailOf(aux);
    thumb->refresh();
    const auto bars = barsOf(thumb->getPath());
    ASSERT_EQ(bars.size(), 2u);
    // A value of 0 would have no height, so it is drawn 0.02 high and centred on the zero line at
    // 1.0, reaching from 0.99 to 1.01.
    EXPECT_NEAR(bars[0].getY(), 0.99f, 1e-5);
    EXPECT_NEAR(bars[0].getHeight(), 0.02f, 1e-5);
    EXPECT_FLOAT_EQ(bars[0].getWidth(), 480.0f); // the whole step, no gate
    EXPECT_NEAR(bars[1].getY(), 0.0f, 1e-5);
    EXPECT_NEAR(bars[1].getHeight(), 1.0f, 1e-5);
}

TEST_F(PatternThumbnailTest, GridPartsLieInBandsWithGapsBetweenThem)
{
    auto& grid = dynamic_cast<GridStepSequencerPattern&>(makePattern(operators::types::gridStepSequencer));

    for (int k = 0; k < 8; ++k)
        grid.onCells()->setCell(k, 0, true);

    auto thumb = thumbnailOf(grid);
    thumb->refresh();
    const auto bars = barsOf(thumb->getPath());
    ASSERT_EQ(bars.size(), 8u);

    for (int k = 0; k < 8; ++k)
    {
        // Eight bands of 0.11625 and seven gaps of 0.01 add up to 1, so each band starts 0.12625
        // below the one before, with part 0 at the top.
        EXPECT_NEAR(bars[(size_t)k].getY(), 0.12625f * k, 1e-5);
        EXPECT_NEAR(bars[(size_t)k].getHeight(), 0.11625f, 1e-5);
    }

    EXPECT_NEAR(bars[7].getBottom(), 1.0f, 1e-5);
}

TEST_F(PatternThumbnailTest, AChangeOnlyMarksThePictureStaleAndTellsTheObserversOnce)
{
    auto& m = mono();
    m.triggerRow()->setValue(0, 1);
    auto thumb = thumbnailOf(m);
    CountingObserver observer;
    thumb->addObserver(&observer);
    ASSERT_EQ(barsOf(thumb->getPath()).size(), 0u); // not built before first use
    // The comma makes sure that the refresh runs before the path is read; getPath by itself
    // doesn't build anything.
    ASSERT_EQ(barsOf((thumb->refresh(), thumb->getPath())).size(), 1u);

    m.triggerRow()->setValue(1, 1);
    m.triggerRow()->setValue(2, 1);
    // Delivers the attribute changes to the thumbnail, which only marks itself stale: the path
    // below still has its one old bar. The observers wait for the butler, which merges both
    // changes into one call.
    subscriptions.dispatch();
    EXPECT_EQ(barsOf(thumb->getPath()).size(), 1u);
    butler.dispatchChanges();
    EXPECT_EQ(observer.calls, 1);

    juce::Image image(juce::Image::ARGB, 64, 32, true);
    juce::Graphics g(image);
    g.setColour(juce::Colours::white);
    // Drawing is a use as well, so it rebuilds the stale picture before painting and the two new
    // bars appear.
    thumb->draw(g, {0, 0, 64, 32});
    EXPECT_EQ(barsOf(thumb->getPath()).size(), 3u);
    // Sixteen steps share 64 px, so step 0 covers x from 0 to 3.6 and pixel 1 lies inside it.
    EXPECT_GT(image.getPixelAt(1, 16).getAlpha(), 0);

    juce::Image tiny(juce::Image::ARGB, 8, 8, true);
    juce::Graphics tg(tiny);
    tg.setColour(juce::Colours::white);
    thumb->draw(tg, {0, 0, 4, 8});
    // In a target only 4 px wide nothing is drawn at all.
    EXPECT_EQ(tiny.getPixelAt(1, 4).getAlpha(), 0);
    // The observer is destroyed before the thumbnail, which would otherwise be left with a
    // dangling pointer.
    thumb->removeObserver(&observer);
}

TEST_F(PatternThumbnailTest, OnlyStepSequencersOfTheirOwnKindGetAThumbnail)
{
    auto& m = mono();
    // Held in a local so that the fixture's sequencer still is the one that owns the mono pattern.
    auto* other = rig.add(operators::types::gridStepSequencer, 50);
    EXPECT_EQ(PatternThumbnail::create(&m, other, subscriptions, butler), nullptr);
    EXPECT_NE(PatternThumbnail::create(&m, sequencer, subscriptions, butler), nullptr);
}

} // namespace
