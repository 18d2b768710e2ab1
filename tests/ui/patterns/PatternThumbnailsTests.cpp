/*
 * Checks the cache that holds one thumbnail per pattern for a whole patch, and the menu item that
 * paints such a thumbnail. The cache makes a thumbnail on the first request and hands out the same
 * one afterwards. When a pattern or its sequencer is deleted, it tells the disposer's listeners,
 * then drops the thumbnail. DisposalLog records those calls, so the tests can see which thumbnails
 * went.
 */
#include "foundation/notification/AsyncButler.h"
#include "support/SequencerPatch.h"
#include "ui/patterns/PatternItem.h"
#include "ui/patterns/PatternThumbnail.h"
#include "ui/patterns/PatternThumbnails.h"
#include "values/attributes/AttributeSubscriptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using testsupport::StubSequencer;

struct DisposalLog : Disposer<PatternThumbnail*>::Listener
{
    // Reads the pattern from the thumbnail during the call, so listeners have to be told while the
    // thumbnail is still alive.
    void disposing(PatternThumbnail* thumbnail) override { disposed.push_back(thumbnail->getPattern()); }
    std::vector<Pattern*> disposed;
};

class PatternThumbnailsTest : public ::testing::Test
{
protected:
    PatternThumbnailsTest()
    {
        mono = rig.add(operators::types::monoStepSequencer, 1);
        grid = rig.add(operators::types::gridStepSequencer, 2);
        // Both sequencers exist before the cache does, so it has to pick up those already in the
        // patch as well as later ones.
        cache = std::make_unique<pattern::PatternThumbnails>(rig.patch);
        cache->getDisposer().addListener(&log);
    }

    PatternThumbnail* thumbnailOf(Pattern* pattern) { return cache->getThumbnail(pattern, subscriptions, butler); }

    testsupport::SequencerPatch rig;
    AttributeSubscriptions subscriptions;
    zu::AsyncButler butler{nullptr};
    StubSequencer* mono = nullptr;
    StubSequencer* grid = nullptr;
    std::unique_ptr<pattern::PatternThumbnails> cache;
    DisposalLog log;
};

TEST_F(PatternThumbnailsTest, APatternHasOneThumbnailWhoeverAsks)
{
    auto* pattern = mono->getContainer().addPattern(0);
    auto* first = thumbnailOf(pattern);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(thumbnailOf(pattern), first);
    EXPECT_EQ(first->getPattern(), pattern);
    EXPECT_EQ(cache->getNumThumbnails(), 1);
    EXPECT_EQ(thumbnailOf(nullptr), nullptr);
}

TEST_F(PatternThumbnailsTest, RemovingASequencerDropsOnlyItsThumbnailsTellingTheListenersFirst)
{
    auto* a = thumbnailOf(mono->getContainer().addPattern(0));
    auto* b = thumbnailOf(mono->getContainer().addPattern(1));
    auto* kept = thumbnailOf(grid->getContainer().addPattern(0));
    ASSERT_TRUE(a && b && kept);

    rig.patch.deleteOperator(1);
    ASSERT_EQ(log.disposed.size(), 2u);
    EXPECT_EQ(log.disposed[0]->getOperatorId(), 1);
    EXPECT_EQ(log.disposed[1]->getOperatorId(), 1);
    EXPECT_EQ(cache->getNumThumbnails(), 1);
    // Getting the same pointer back shows that the grid's thumbnail was left in place and not made
    // anew.
    EXPECT_EQ(thumbnailOf(grid->getContainer().find(0)), kept);
}

TEST_F(PatternThumbnailsTest, DeletingAPatternDisposesItsThumbnailOnly)
{
    auto* shown = mono->getContainer().addPattern(0);
    mono->getContainer().addPattern(1);
    thumbnailOf(shown);

    mono->getContainer().removePattern(1);
    // Nobody asked for a thumbnail of pattern 1, so there is nothing to dispose of.
    EXPECT_TRUE(log.disposed.empty());

    mono->getContainer().removePattern(0);
    ASSERT_EQ(log.disposed.size(), 1u);
    // Compares addresses only; the removed pattern isn't accessed through the pointer.
    EXPECT_EQ(log.disposed[0], shown);
    EXPECT_EQ(cache->getNumThumbnails(), 0);
}

TEST_F(PatternThumbnailsTest, SequencersAddedLaterAreWatchedToo)
{
    auto* late = rig.add(operators::types::polyStepSequencer, 3);
    auto* pattern = late->getContainer().addPattern(4);
    ASSERT_NE(thumbnailOf(pattern), nullptr);
    // The sequencer was added after the cache was built, so a logged disposal shows that the cache
    // watches it.
    late->getContainer().removePattern(4);
    EXPECT_EQ(log.disposed.size(), 1u);
}

TEST_F(PatternThumbnailsTest, AMenuItemShowsItsPatternInADiscWithARingForTheCurrentOne)
{
    auto* pattern = mono->getContainer().addPattern(3);
    pattern->name()->setValue("Verse");
    pattern->colour()->setColour(juce::Colour(0xff2050c0));
    auto item = PatternItem::create(thumbnailOf(pattern), true);
    int w = 0, h = 0;
    item->getIdealSize(w, h);
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 42);

    item->setSize(w, h);
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    item->paint(g);
    // The disc is 32 px wide with its corner at (8, 5), so its middle is (24, 21). The pattern has
    // no triggers, so no bar covers the colour there.
    EXPECT_EQ(image.getPixelAt(8 + 16, 5 + 16), juce::Colour(0xff2050c0)); // the disc's middle
    EXPECT_EQ(image.getPixelAt(8 - 2, 5 + 16).getBrightness(), 1.0f);     // the white ring

    auto plain = PatternItem::create(thumbnailOf(pattern), false);
    plain->setSize(w, h);
    juce::Image other(juce::Image::ARGB, w, h, true);
    juce::Graphics og(other);
    plain->paint(og);
    // The same point 2 px outside the disc stays transparent when the item isn't the current one.
    EXPECT_EQ(other.getPixelAt(8 - 2, 5 + 16).getAlpha(), 0);
}

} // namespace
