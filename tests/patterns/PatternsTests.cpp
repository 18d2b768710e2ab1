/*
 * Checks the container that holds the patterns of one kind, together with its selection, its clip
 * arrangement and the snapshots it makes for the audio side. Tests add and remove patterns, save
 * to XML and load it into another container, then look at indices, broadcasts and disposal
 * notices. Ownership is the thread through many of them: a removed pattern is reported to the
 * disposal listeners at once, but stays alive until the next snapshot takes it over and is itself
 * freed. A small feed class joins the container to a real snapshot queue to test that hand-over
 * end to end.
 */
#include "foundation/queues/SnapshotQueue.h"
#include "patterns/PatternKinds.h"
#include "patterns/Patterns.h"
#include "support/BroadcastCounter.h"
#include "support/XmlFixture.h"

#include "support/SequencerRanges.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using testsupport::BroadcastCounter;

// Records the index of each pattern reported as going away. It reads the pattern during the call,
// so the notice has to arrive while the object is still alive.
struct DisposedPatterns : Disposer<Pattern*>::Listener
{
    void disposing(Pattern* pattern) override { indices.push_back(pattern->getIndex()); }
    std::vector<int> indices;
};

// Posts a snapshot of the container into the real queue at construction and on every
// broadcast of the container or its arrangement, as a sequencer does.
class RtPatternsFeed : private Broadcaster::Listener
{
public:
    // Posts once before listening, so the reader finds a snapshot even if nothing ever broadcasts.
    // The container is held by reference and must outlive the feed.
    explicit RtPatternsFeed(Patterns& p) : patterns(p)
    {
        post();
        patterns.addListener(this);
        patterns.getArrangement().Broadcaster::addListener(this);
    }

    // Both registrations are undone before the queue member is destroyed; a later broadcast would
    // otherwise call into a dead object.
    ~RtPatternsFeed() override
    {
        patterns.getArrangement().Broadcaster::removeListener(this);
        patterns.removeListener(this);
    }

    const RtPatterns* takeNewest() noexcept { return snapshots.takeNewest(); }
    const RtPatterns* getCurrent() const noexcept { return snapshots.getCurrent(); }

private:
    // Every post makes a new snapshot, and that snapshot also takes over the patterns removed
    // since the one before it.
    void post() { snapshots.post(patterns.makeRtSnapshot()); }
    void broadcasterChanged(Broadcaster&) override { post(); }

    Patterns& patterns;
    SnapshotQueue<RtPatterns> snapshots;
};

juce::XmlElement savedContainer(const Patterns& patterns)
{
    juce::XmlElement element("Patterns");
    patterns.save(element);
    return element;
}

// A fatal assertion leaves only the function it stands in, so after a failed add the calling test
// still runs on.
void addAll(Patterns& patterns, std::initializer_list<int> indices)
{
    for (const auto index : indices)
        ASSERT_NE(patterns.addPattern(index), nullptr) << index;
}

} // namespace

TEST(Patterns, IndicesFreeSlotsAndTheLargestIndex)
{
    testsupport::SequencerRanges rig;
    const auto patterns = rig.makeContainer(Pattern::auxKind);
    // An empty container reports -1 as its largest index but 0 as its selection, so a selected
    // index does not imply that a pattern exists there. With 0, 1 and 3 taken, the first free
    // index is the gap at 2, not 4.
    EXPECT_EQ(patterns->firstFreeIndex(), 0);
    EXPECT_EQ(patterns->maxIndex(), -1);
    EXPECT_EQ(patterns->getSelectedIndex(), 0);

    addAll(*patterns, {0, 1, 3});
    EXPECT_EQ(patterns->firstFreeIndex(), 2);
    EXPECT_EQ(patterns->maxIndex(), 3);
    EXPECT_EQ(patterns->getIndices(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(patterns->find(3)->getIndex(), 3);
    EXPECT_EQ(patterns->find(2), nullptr);
    EXPECT_EQ(patterns->getTypeName(), "AuxStep");
}

// A refused add returns null and leaves the pattern already at that index untouched. The limit is
// inclusive: maxPatternIndex is accepted and one more is not, which leaves two patterns, at 2 and
// at the limit.
TEST(Patterns, AnAddAtATakenOrOutsideIndexChangesNothing)
{
    testsupport::SequencerRanges rig;
    const auto patterns = rig.makeContainer(Pattern::monoKind);
    auto* first = patterns->addPattern(2);
    ASSERT_NE(first, nullptr);

    EXPECT_EQ(patterns->addPattern(2), nullptr);
    EXPECT_EQ(patterns->find(2), first);
    EXPECT_EQ(patterns->addPattern(-1), nullptr);
    EXPECT_EQ(patterns->addPattern(Patterns::maxPatternIndex + 1), nullptr);
    EXPECT_NE(patterns->addPattern(Patterns::maxPatternIndex), nullptr);
    EXPECT_EQ(patterns->getNumPatterns(), 2);
}

TEST(Patterns, RemovingTheSelectedPatternSelectsTheNextOrTheFirst)
{
    struct Case
    {
        std::initializer_list<int> indices;
        int removed, selectedAfter;
    };

    // Removing 1 from 0, 1, 3 selects the next higher index, 3. Removing 3 from 0, 3 finds none
    // higher and goes back to the first, 0. Removing the last pattern leaves the selection at 0.
    const Case cases[] = {{{0, 1, 3}, 1, 3}, {{0, 3}, 3, 0}, {{0}, 0, 0}};

    for (const auto& c : cases)
    {
        testsupport::SequencerRanges rig;
        const auto patterns = rig.makeContainer(Pattern::auxKind);
        addAll(*patterns, c.indices);
        patterns->setSelectedIndex(c.removed);
        // Counting starts after the selection is set, so the single expected broadcast covers the
        // removal and the change of selection together.
        BroadcastCounter counter(*patterns);

        patterns->removePattern(c.removed);
        EXPECT_EQ(patterns->getSelectedIndex(), c.selectedAfter) << c.removed;
        EXPECT_EQ(counter.count, 1);
        EXPECT_EQ(patterns->find(c.removed), nullptr);
    }
}

TEST(Patterns, ARemovedPatternLivesUntilTheSnapshotThatTookItIsFreed)
{
    testsupport::SequencerRanges rig;
    const auto patterns = rig.makeContainer(Pattern::auxKind);
    addAll(*patterns, {0, 1});
    patterns->getArrangement().addClip({1, 0, 960});
    patterns->getArrangement().addClip({0, 960, 960});
    DisposedPatterns disposed;
    patterns->getDisposer().addListener(&disposed);

    auto* removed = patterns->find(1);
    patterns->removePattern(1);
    EXPECT_EQ(disposed.indices, std::vector<int>{1});
    EXPECT_EQ(patterns->getArrangement().size(), 1); // the clip of pattern 1 went with it
    EXPECT_EQ(removed->getIndex(), 1);               // still alive

    // This snapshot takes ownership of pattern 1 but does not offer it: find sees only the
    // patterns still in the container, and the clips are those left after the removal.
    const auto snapshot = patterns->makeRtSnapshot();
    EXPECT_EQ(snapshot->getNumOwnedPatterns(), 1);
    EXPECT_EQ(snapshot->find(1), nullptr);
    EXPECT_EQ(snapshot->find(0), patterns->find(0));
    EXPECT_EQ(snapshot->getSelectedPattern(), patterns->find(0));
    ASSERT_EQ(snapshot->getClips().size(), 1u);
    EXPECT_EQ(snapshot->getClips()[0].patternId, 0);

    // A removed pattern is handed over once. The earlier snapshot still owns it, so the next one
    // has nothing to take.
    EXPECT_EQ(patterns->makeRtSnapshot()->getNumOwnedPatterns(), 0);
    // The listener is declared after the container and so is destroyed before it. Since the
    // container's destruction notifies its listeners, leaving this one registered would call a
    // dead object.
    patterns->getDisposer().removeListener(&disposed);
}

// The clips are added at 900, 100 and 500 but read back in ascending start order, so a reader of
// the snapshot can walk them forwards without sorting.
TEST(Patterns, SnapshotClipsAreInStartOrder)
{
    testsupport::SequencerRanges rig;
    const auto patterns = rig.makeContainer(Pattern::auxKind);
    addAll(*patterns, {0});
    patterns->getArrangement().addClip({0, 900, 10});
    patterns->getArrangement().addClip({0, 100, 10});
    patterns->getArrangement().addClip({0, 500, 10});

    const auto clips = patterns->makeRtSnapshot()->getClips();
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0].start, 100);
    EXPECT_EQ(clips[1].start, 500);
    EXPECT_EQ(clips[2].start, 900);
}

TEST(Patterns, SavesAndLoadsItsPatternsSelectionAndArrangement)
{
    testsupport::SequencerRanges rig;
    const auto source = rig.makeContainer(Pattern::gridKind);
    addAll(*source, {0, 2});
    source->setSelectedIndex(2);
    source->find(2)->steps()->setValue(12);
    source->getArrangement().addClip({2, 3840, 1920});

    const auto element = savedContainer(*source);
    // The selection is saved as the "Open" child, and patterns are written in index order, so the
    // first "Pattern" child is index 0.
    EXPECT_EQ(element.getChildByName("Open")->getAllSubText(), "2");
    EXPECT_EQ(element.getChildByName("Pattern")->getStringAttribute("Index"), "0");
    EXPECT_NE(element.getChildByName("Arrangement"), nullptr);

    const auto target = rig.makeContainer(Pattern::gridKind);
    BroadcastCounter counter(*target);
    ASSERT_TRUE(target->load(element));
    // Loading two patterns, a selection and a clip gives one broadcast in total, so listeners are
    // not called for the steps in between.
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(target->getIndices(), (std::vector<int>{0, 2}));
    EXPECT_EQ(target->getSelectedIndex(), 2);
    EXPECT_EQ(target->find(2)->steps()->getValue(), 12);
    ASSERT_EQ(target->getArrangement().size(), 1);
    EXPECT_EQ(target->getArrangement().getClip(0), (arrange::Clip{2, 3840, 1920}));
    // Passing false makes the order of attributes count as well, which is stricter than comparing
    // the values alone.
    EXPECT_TRUE(savedContainer(*target).isEquivalentTo(&element, false));
}

TEST(Patterns, LoadingKeepsPatternsItNamesAndRemovesTheRest)
{
    testsupport::SequencerRanges rig;
    const auto source = rig.makeContainer(Pattern::auxKind);
    addAll(*source, {0, 2});
    const auto element = savedContainer(*source);

    const auto target = rig.makeContainer(Pattern::auxKind);
    addAll(*target, {0, 1, 2});
    target->getArrangement().addClip({1, 0, 10});
    // The addresses are remembered because loading must update patterns 0 and 2 in place.
    // Replacing them with new objects would break pointers held elsewhere, even if the values were
    // equal.
    auto* kept0 = target->find(0);
    auto* kept2 = target->find(2);
    DisposedPatterns disposed;
    target->getDisposer().addListener(&disposed);

    ASSERT_TRUE(target->load(element));
    EXPECT_EQ(target->find(0), kept0);
    EXPECT_EQ(target->find(2), kept2);
    EXPECT_EQ(disposed.indices, std::vector<int>{1});
    // A pattern dropped by loading goes the same way as one removed by hand: the listeners are
    // told, then the next snapshot takes it.
    EXPECT_EQ(target->makeRtSnapshot()->getNumOwnedPatterns(), 1);
    target->getDisposer().removeListener(&disposed);
}

TEST(Patterns, LoadingEdges)
{
    testsupport::SequencerRanges rig;

    // "Open" naming no pattern is kept; no "Open" selects 0; no "Arrangement" keeps the clips.
    const auto patterns = rig.makeContainer(Pattern::auxKind);
    // The container has no patterns at this point, yet the arrangement accepts a clip for index 0,
    // and both loads leave it in place.
    patterns->getArrangement().addClip({0, 0, 10});
    ASSERT_TRUE(patterns->load(*testsupport::parse("<Patterns><Open>5</Open></Patterns>")));
    EXPECT_EQ(patterns->getSelectedIndex(), 5);
    EXPECT_EQ(patterns->getArrangement().size(), 1);
    ASSERT_TRUE(patterns->load(*testsupport::parse("<Patterns/>")));
    EXPECT_EQ(patterns->getSelectedIndex(), 0);

    // An empty container round-trips with its selection.
    patterns->setSelectedIndex(3);
    const auto empty = savedContainer(*patterns);
    const auto other = rig.makeContainer(Pattern::auxKind);
    ASSERT_TRUE(other->load(empty));
    EXPECT_EQ(other->getNumPatterns(), 0);
    EXPECT_EQ(other->getSelectedIndex(), 3);
}

// The indices here are valid, so loading gets as far as creating pattern 4 before the mono state
// is refused. A failure at this stage therefore leaves a default pattern behind, unlike a bad
// index, which is refused before any change.
TEST(Patterns, ADocumentOfAnotherKindFailsOnItsFirstPatternWithoutABroadcast)
{
    testsupport::SequencerRanges rig;
    const auto mono = rig.makeContainer(Pattern::monoKind);
    addAll(*mono, {4});
    const auto element = savedContainer(*mono);

    const auto poly = rig.makeContainer(Pattern::polyKind);
    BroadcastCounter counter(*poly);
    EXPECT_FALSE(poly->load(element));
    EXPECT_EQ(counter.count, 0);
    ASSERT_NE(poly->find(4), nullptr); // a pattern of the container's own kind, at its defaults
    EXPECT_EQ(poly->find(4)->getTypeName(), "PolyStep");
}

TEST(Patterns, HostileIndicesAreRefusedBeforeAnythingChanges)
{
    // Each document breaks the index rules: missing, negative, one past the top index of 1023, too
    // large for an int, or used twice. The first one starts with a valid pattern, so the whole
    // list has to be checked before any entry is applied.
    const char* const documents[] = {
        "<Patterns><Pattern Index='0' Type='AuxStep'/><Pattern Type='AuxStep'/></Patterns>",      // no Index
        "<Patterns><Pattern Index='-1' Type='AuxStep'/></Patterns>",                               //
        "<Patterns><Pattern Index='1024' Type='AuxStep'/></Patterns>",                             //
        "<Patterns><Pattern Index='99999999999' Type='AuxStep'/></Patterns>",                      //
        "<Patterns><Pattern Index='3' Type='AuxStep'/><Pattern Index='3' Type='AuxStep'/></Patterns>",
    };

    for (const auto* text : documents)
    {
        testsupport::SequencerRanges rig;
        const auto patterns = rig.makeContainer(Pattern::auxKind);
        addAll(*patterns, {0, 7});
        patterns->setSelectedIndex(7);
        const auto before = savedContainer(*patterns);
        BroadcastCounter counter(*patterns);

        EXPECT_FALSE(patterns->load(*testsupport::parse(text))) << text;
        EXPECT_TRUE(savedContainer(*patterns).isEquivalentTo(&before, false)) << text;
        // Patterns 0 and 7 are absent from most of these documents, so a load that began its
        // removals before refusing would leave something for this snapshot to own.
        EXPECT_EQ(patterns->makeRtSnapshot()->getNumOwnedPatterns(), 0) << text;
        EXPECT_EQ(counter.count, 0);
    }
}

TEST(Patterns, DestructionTellsTheDisposalListenersOfEveryPattern)
{
    testsupport::SequencerRanges rig;
    // Declared outside the inner scope so that it outlives the container, whose destructor makes
    // the calls. The notices come in index order, 1 then 3, not in the order of adding.
    DisposedPatterns disposed;
    {
        auto patterns = rig.makeContainer(Pattern::auxKind);
        addAll(*patterns, {3, 1});
        patterns->getDisposer().addListener(&disposed);
    }
    EXPECT_EQ(disposed.indices, (std::vector<int>{1, 3}));
}

TEST(RtPatternsFeed, PostsASnapshotOnEveryBroadcastAndFreesRemovedPatternsOnceTheAudioSideMovedOn)
{
    testsupport::SequencerRanges rig;
    const auto patterns = rig.makeContainer(Pattern::monoKind);
    addAll(*patterns, {0, 1});

    RtPatternsFeed feed(*patterns);
    const auto* first = feed.takeNewest();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->find(1), nullptr);

    // The removal posts a snapshot that owns pattern 1, and the extra broadcast posts a newer one
    // that owns nothing. The reader has taken neither and still uses the first, so the queue must
    // not free the one in the middle yet, or the first would point to a dead pattern.
    patterns->removePattern(1);
    patterns->broadcast();
    EXPECT_EQ(feed.getCurrent(), first); // the audio side still reads pattern 1 through the first snapshot
    EXPECT_NE(first->find(1)->getIndex(), -1);

    // Taking the newest moves the reader past the snapshot in the middle. From here on the pointer
    // called first must not be read through, only compared.
    const auto* second = feed.takeNewest();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->find(1), nullptr);

    // The arrangement broadcasts separately from the container, so this checks the feed's second
    // registration.
    patterns->getArrangement().broadcast();
    EXPECT_NE(feed.takeNewest(), second);
}
