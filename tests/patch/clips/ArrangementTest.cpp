/*
 * Checks an arrangement's list of clips: saving and loading, overlap queries, length limits, free
 * ranges, lookup by start and removal. A ClipData is written as pattern id, start and length, and
 * covers its start up to but not including its end. The list keeps the order in which clips were
 * added, which fill relies on when it appends, while free ranges and getClipsByStart go by start.
 * Clips may overlap or share a start, so a start names the first listed clip that has it.
 */
#include "ClipsTestSupport.h"

#include "patch/clips/NoClipException.h"
#include "support/BroadcastCounter.h"
#include "support/XmlFixture.h"

#include <limits>

using arrange::Arrangement;
using arrange::ClipData;
using namespace clipsTest;

namespace
{
// The largest 64-bit tick: the end of a range with no later clip, and of a clip whose start plus
// length would not fit.
constexpr auto endOfTime = std::numeric_limits<std::int64_t>::max();
// Two of these add up to 2 to the power 63, one more than endOfTime, so a clip with this start and
// this length is enough to overflow a plain sum.
constexpr std::int64_t huge = std::int64_t{1} << 62;
} // namespace

TEST(Arrangement, SavesEachClipAsStartPatternIdAndLengthInListOrder)
{
    Arrangement arrangement;
    // The later clip is listed first, so the saved element shows list order and not start order.
    fill(arrangement, {{3, 1920, 960}, {1, 0, 480}});

    juce::XmlElement element("Arrangement");
    arrangement.save(element);

    ASSERT_EQ(element.getNumChildElements(), 2);
    const auto* first = element.getChildElement(0);
    EXPECT_EQ(first->getTagName(), "Clip");
    EXPECT_EQ(first->getNumAttributes(), 0);
    ASSERT_EQ(first->getNumChildElements(), 3);
    EXPECT_EQ(first->getChildElement(0)->getTagName(), "Start");
    EXPECT_EQ(first->getChildElement(1)->getTagName(), "PatternId");
    EXPECT_EQ(first->getChildElement(2)->getTagName(), "Length");
    EXPECT_EQ(first->getChildElement(0)->getAllSubText(), "1920");

    Arrangement loaded;
    BroadcastCounter broadcasts(static_cast<Broadcaster&>(loaded));
    ASSERT_TRUE(loaded.load(element));
    // Two clips are loaded, but listeners hear of the load once.
    EXPECT_EQ(broadcasts.count, 1);
    EXPECT_EQ(listOf(loaded), listOf(arrangement));
}

TEST(Arrangement, LoadsWhatADocumentHoldsLeniently)
{
    struct Case
    {
        const char* clip;
        ClipData expected;
    };
    // Missing or empty children and text without a leading number read as 0, and 12ab reads as 12.
    // Tag names match in any case, and negative starts and lengths are raised to 0.
    const Case cases[] = {
        {"<Clip><Start>960</Start><PatternId>2</PatternId></Clip>", {2, 960, 0}},
        {"<Clip><Length>480</Length></Clip>", {0, 0, 480}},
        {"<clip><START>5</START><patternid>1</patternid><length>7</length></clip>", {1, 5, 7}},
        {"<Clip><Start>-960</Start><PatternId>1</PatternId><Length>-5</Length></Clip>", {1, 0, 0}},
        {"<Clip><Start>4611686018427387904</Start><PatternId>1</PatternId>"
         "<Length>4611686018427387904</Length></Clip>",
         {1, huge, huge}},
        {"<Clip><Start>12ab</Start><PatternId>x</PatternId><Length></Length></Clip>", {0, 12, 0}},
    };

    for (const auto& c : cases)
    {
        Arrangement arrangement;
        // The Other element beside the clip must be passed over and not become a second clip.
        ASSERT_TRUE(arrangement.load(
            *testsupport::parse(juce::String("<Arrangement>") + c.clip + "<Other/></Arrangement>")));
        EXPECT_EQ(listOf(arrangement), std::vector<ClipData>{c.expected}) << c.clip;
    }
}

TEST(Arrangement, HostileClipsLoadAndAnswerQueriesWithoutOverflow)
{
    Arrangement arrangement;
    const auto xml = testsupport::parse(
        "<Arrangement>"
        "<Clip><Start>0</Start><Length>960</Length></Clip>"
        "<Clip><Start>480</Start><Length>960</Length></Clip>"
        "<Clip><Start>4611686018427387904</Start><Length>4611686018427387904</Length></Clip>"
        "<Clip><Start>9223372036854775807</Start><Length>9223372036854775807</Length></Clip>"
        "<Clip><Start>-1</Start><Length>-1</Length></Clip>"
        "</Arrangement>");
    ASSERT_TRUE(arrangement.load(*xml));
    ASSERT_EQ(arrangement.size(), 5); // overlaps stay, as the file holds them

    // The sum of start and length is held at endOfTime; a wrapped sum would be negative and put
    // the end before the start.
    EXPECT_EQ(arrangement.getClip(2).getEnd(), endOfTime);
    EXPECT_EQ(arrangement.getClip(3).getEnd(), endOfTime);
    // The end of the queried span, endOfTime - 1 + 10, would overflow as well, so the query has to
    // guard its own sum too.
    EXPECT_TRUE(arrangement.hasClipIn(endOfTime - 1, 10));
    EXPECT_EQ(arrangement.clipsIn(700, 10).size(), 2u);
    // The lower bound is the end of the clip from 480, 480 + 960 = 1440. The upper bound is the
    // start of the next clip, which already lies at endOfTime.
    EXPECT_EQ(arrangement.freeRangeAround(huge), (std::pair<std::int64_t, std::int64_t>{1440, endOfTime}));
    // The next start after 960 is huge, so a request for endOfTime is cut to the distance between
    // them.
    EXPECT_EQ(arrangement.limitLength(endOfTime, 960), huge - 960);
    EXPECT_EQ(arrangement.getClipMap().size(), 4u); // the two clips at 0 share a start
}

TEST(Arrangement, OverlapCountsSharedTicksOnly)
{
    struct Case
    {
        std::int64_t start, length;
        bool overlaps;
    };
    // Against the one clip [960, 1920).
    const Case cases[] = {
        {0, 960, false},  {1920, 10, false}, {0, 961, true},  {1919, 1, true},
        {1000, 10, true}, {0, 5000, true},   {960, 0, false}, {1000, 0, true},
    };

    Arrangement arrangement;
    fill(arrangement, {{0, 960, 960}});

    // Spans that only touch the clip share no tick: 0 to 960 and 1920 to 1930 miss it, while
    // lengthening the first to 961 or starting at 1919 shares one. A span of length 0 counts
    // strictly inside the clip, as at 1000, but not at its start, 960.
    for (const auto& c : cases)
    {
        EXPECT_EQ(arrangement.hasClipIn(c.start, c.length), c.overlaps) << c.start << " +" << c.length;
        EXPECT_EQ(arrangement.clipsIn(c.start, c.length).size(), c.overlaps ? 1u : 0u);
        EXPECT_EQ((ClipData{0, 960, 960}.overlaps(c.start, c.length)), c.overlaps);
    }

    // Found in list order, whatever the starts; a long clip far before the span still counts.
    fill(arrangement, {{1, 1500, 100}, {2, 0, 100000}, {3, 1000, 200}});
    std::vector<int> patterns;
    for (auto* clip : arrangement.clipsIn(1100, 500))
        patterns.push_back(clip->getPatternId());
    // The span is 1100 to 1600. Pattern 0 is the clip from 960 to 1920 added before the loop,
    // since fill adds to the list and does not replace it.
    EXPECT_EQ(patterns, (std::vector<int>{0, 1, 2, 3}));
}

TEST(Arrangement, LimitLengthGrantsAtLeast120UpToTheNextClip)
{
    struct Case
    {
        std::vector<ClipData> clips;
        std::int64_t length, start, expected;
    };
    // A request is raised to at least 120, then cut at the next start. So 60 becomes 120 when the
    // next clip is at 500, but only 100 when it is at 100, and 2000 is cut to 500.
    const Case cases[] = {
        {{}, 60, 0, 120},
        {{{0, 100, 960}}, 60, 0, 100},
        {{{0, 500, 960}}, 60, 0, 120},
        {{{0, 500, 960}}, 2000, 0, 500},
        {{{0, 0, 960}, {0, 1000, 10}}, 5000, 0, 1000}, // a clip at the start itself does not count
    };

    for (const auto& c : cases)
    {
        Arrangement arrangement;
        fill(arrangement, c.clips);
        EXPECT_EQ(arrangement.limitLength(c.length, c.start), c.expected) << c.length << " at " << c.start;
    }
}

TEST(Arrangement, FreeRangeAroundAClipReachesItsNeighbours)
{
    Arrangement arrangement;
    EXPECT_EQ(arrangement.freeRangeAround(0), (std::pair<std::int64_t, std::int64_t>{0, endOfTime}));

    arrangement.addClip({0, 960, 960});
    // The clip that starts at the given position does not bound its own range, so a lone clip has
    // all of time around it.
    EXPECT_EQ(arrangement.freeRangeAround(960), (std::pair<std::int64_t, std::int64_t>{0, endOfTime}));

    // Added out of order: the range follows start order, not list order.
    fill(arrangement, {{0, 4000, 100}, {0, 100, 300}});
    // The lower bound is the end of the clip before, 100 + 300 = 400, and the upper bound is the
    // start of the one after, 4000.
    EXPECT_EQ(arrangement.freeRangeAround(960), (std::pair<std::int64_t, std::int64_t>{400, 4000}));
    EXPECT_EQ(arrangement.freeRangeAround(4000), (std::pair<std::int64_t, std::int64_t>{1920, endOfTime}));
    EXPECT_EQ(arrangement.freeRangeAround(100), (std::pair<std::int64_t, std::int64_t>{0, 960}));
}

TEST(Arrangement, ClipsSharingAStartStayListedAndTheFirstIsTheOneNamed)
{
    Arrangement arrangement;
    fill(arrangement, {{1, 960, 100}, {2, 0, 960}, {3, 960, 500}});

    EXPECT_EQ(arrangement.size(), 3);
    EXPECT_EQ(arrangement.findClip(960).getPatternId(), 1);
    EXPECT_EQ(arrangement.getClipMap().at(960), (ClipData{1, 960, 100}));
    // The map has one entry per start, so three clips give two entries, and the first listed clip
    // at 960 is the one kept. getClipsByStart keeps both, in list order among equal starts.
    EXPECT_EQ(arrangement.getClipMap().size(), 2u);
    EXPECT_EQ(arrangement.getClipsByStart(),
              (std::vector<ClipData>{{2, 0, 960}, {1, 960, 100}, {3, 960, 500}}));

    ClipDisposals disposals(arrangement);
    // Takes out one clip, not every clip at 960. The one from pattern 3 stays and is then the one
    // the start names.
    arrangement.removeClipAt(960);
    EXPECT_EQ(listOf(arrangement), (std::vector<ClipData>{{2, 0, 960}, {3, 960, 500}}));
    EXPECT_EQ(disposals.starts, std::vector<std::int64_t>{960});
    EXPECT_EQ(arrangement.findClip(960).getPatternId(), 3);
}

TEST(Arrangement, ANameThatFindsNoClipThrowsInvalidClipPosition)
{
    Arrangement arrangement;
    fill(arrangement, {{0, 0, 960}});

    try
    {
        // Only an exact start finds a clip: tick 1 lies inside the clip from 0 to 960 but names
        // nothing.
        arrangement.findClip(1);
        FAIL() << "no clip starts at 1";
    }
    catch (const arrange::NoClipException& e)
    {
        EXPECT_STREQ(e.what(), "Invalid clip position");
    }

    arrangement.removeClipAt(1); // nothing there: nothing happens
    EXPECT_EQ(arrangement.size(), 1);
}

TEST(Arrangement, QueriesFollowClipsChangedInPlace)
{
    Arrangement arrangement;
    fill(arrangement, {{0, 0, 960}, {1, 960, 960}});
    // Asks once before the edit, so that an answer remembered from here would show up as stale
    // below.
    ASSERT_TRUE(arrangement.hasClipIn(1000, 1));

    // The clip is changed through what findClip returns, with no call that tells the arrangement,
    // so later queries must go by the clip's present start and length.
    arrangement.findClip(960).setRange(5000, 100);
    EXPECT_FALSE(arrangement.hasClipIn(1000, 1));
    EXPECT_EQ(arrangement.findClip(5000).getPatternId(), 1);
    // With the second clip moved away from 960, the next start after 0 is 5000, and that is where
    // 10000 is cut.
    EXPECT_EQ(arrangement.limitLength(10000, 0), 5000);

    // Moving the end keeps the start, so the length becomes 3000. The end itself is outside the
    // clip, which makes 2999 its last tick.
    arrangement.findClip(0).setEnd(3000);
    EXPECT_TRUE(arrangement.hasClipIn(2999, 1));
    EXPECT_EQ(arrangement.findClip(0).getLength(), 3000);
}

TEST(Arrangement, ClipsOfAPatternAndClearingTellTheDisposerAndOnlyClearBroadcasts)
{
    Arrangement arrangement;
    fill(arrangement, {{3, 0, 10}, {1, 100, 10}, {3, 200, 10}, {2, 300, 10}});
    EXPECT_EQ(arrangement.clipsOfPattern(3), (std::vector<ClipData>{{3, 0, 10}, {3, 200, 10}}));

    ClipDisposals disposals(arrangement);
    BroadcastCounter broadcasts(static_cast<Broadcaster&>(arrangement));

    // Removal by pattern hands the starts 0 and 200 to the disposer in list order but sends no
    // broadcast, so listeners do not hear of it from this call.
    arrangement.removeClipsOfPattern(3);
    EXPECT_EQ(listOf(arrangement), (std::vector<ClipData>{{1, 100, 10}, {2, 300, 10}}));
    EXPECT_EQ(disposals.starts, (std::vector<std::int64_t>{0, 200}));
    EXPECT_EQ(broadcasts.count, 0);

    arrangement.clear();
    EXPECT_EQ(arrangement.size(), 0);
    // The record keeps growing across both calls: clearing adds 100 and 300, the clips that were
    // still listed.
    EXPECT_EQ(disposals.starts, (std::vector<std::int64_t>{0, 200, 100, 300}));
    EXPECT_EQ(broadcasts.count, 1);
}
