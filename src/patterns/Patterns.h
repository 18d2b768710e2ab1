#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"
#include "foundation/text/LexicalConverter.h"
#include "patch/clips/Arrangement.h"
#include "patterns/Pattern.h"

#include <atomic>
#include <map>
#include <memory>
#include <vector>

class AsyncBroadcaster;

/**
    What the audio thread sees of a sequencer's patterns: a copy of the
    index-to-pattern map, the arrangement's clip map in start order (one
    clip per start, the first in list order) and the
    pattern open for editing, taken on the message thread. It also owns the
    patterns removed before it was taken and deletes them with itself, once
    the audio thread has moved past it. Immutable once made; lookups never
    allocate.
*/
class RtPatterns
{
public:
    RtPatterns(std::map<int, Pattern*> patterns, std::vector<arrange::ClipData> clipsByStart, Pattern* selected,
               std::vector<std::unique_ptr<Pattern>> removed);
    ~RtPatterns();

    /** The pattern at the index, null when none. Any thread reading the snapshot. */
    Pattern* find(int index) const noexcept;
    const std::map<int, Pattern*>& getPatterns() const noexcept { return patterns; }
    const std::vector<arrange::ClipData>& getClips() const noexcept { return clips; }
    /** The pattern at the selected index when the snapshot was taken; null when there was none. */
    Pattern* getSelectedPattern() const noexcept { return selected; }
    int getNumOwnedPatterns() const noexcept { return (int)removed.size(); }

    /**
        Takes over the removed patterns of an older snapshot that is dropped
        before the audio thread ever saw it. Message thread, before this
        snapshot is handed on.
    */
    void adoptRemoved(RtPatterns& older);

private:
    std::map<int, Pattern*> patterns;
    std::vector<arrange::ClipData> clips;
    Pattern* selected;
    std::vector<std::unique_ptr<Pattern>> removed;

    JUCE_DECLARE_NON_COPYABLE(RtPatterns)
};

/**
    The patterns of one step sequencer, by index, with the index open for
    editing, the sequencer's arrangement of pattern clips and the patterns
    removed but not yet safe to delete.

    A removed pattern leaves the map at once but lives on in the removed list
    until the next snapshot takes it over; the snapshot deletes it once the
    audio thread has let go (a SnapshotQueue hands it over). Disposal listeners (the
    arrangement first, which drops the pattern's clips) hear of each pattern
    before it leaves.

    Indices lie in 0 .. maxPatternIndex and are unique: a document that names
    another index, or one index twice, is refused before anything changes, and
    an add at a taken index changes nothing.

    Message thread; the pattern auto-changer may also set the selected index
    from the "jobs" thread under the message manager's lock.
*/
class Patterns : public Broadcaster
{
public:
    /** The largest pattern index: a pattern slot per index is far more than a sequencer editor offers. */
    static constexpr int maxPatternIndex = 1023;

    /** Tells the disposal listeners of every pattern, then deletes them; the arrangement's clips stay. */
    ~Patterns() override;

    /** A new pattern of this container's kind at the index (caller owns). */
    virtual std::unique_ptr<Pattern> createPattern(int index, AsyncBroadcaster* changes) const = 0;

    Pattern* find(int index) const noexcept;
    bool contains(int index) const noexcept { return find(index) != nullptr; }
    /** Ascending. */
    std::vector<int> getIndices() const;
    /** The smallest index with no pattern; -1 when every index up to the maximum has one. */
    int firstFreeIndex() const noexcept;
    /** The largest index in use, -1 when empty. */
    int maxIndex() const noexcept;
    int getNumPatterns() const noexcept { return (int)patterns.size(); }

    /** May name an index without a pattern. */
    int getSelectedIndex() const noexcept { return selectedIndex.load(std::memory_order_seq_cst); }
    int getOperatorId() const noexcept { return operatorId; }
    juce::String getTypeName() const { return typeName; }

    const LexicalConverter<double>* getControlConverter() const noexcept { return controlConverter.get(); }
    const LexicalConverter<double>* getDirectionConverter() const noexcept { return directionConverter.get(); }

    arrange::Arrangement& getArrangement() noexcept { return arrangement; }
    const arrange::Arrangement& getArrangement() const noexcept { return arrangement; }
    Disposer<Pattern*>& getDisposer() noexcept { return disposer; }

    /** Stores with a full fence; true when it changed. No notification. */
    bool setSelectedIndex(int index) noexcept;

    /**
        Makes a pattern of the kind at a free index in 0 .. maxPatternIndex and
        returns it; null, with nothing changed, for a taken or outside index.
        No notification.
    */
    Pattern* addPattern(int index);

    /**
        When the index is selected, selects the next index above it (or the
        smallest) and broadcasts; then, when it has a pattern, tells the
        disposal listeners and moves the pattern to the removed list.
    */
    void removePattern(int index);

    /** "Open", one "Pattern" per pattern with its "Index", then "Arrangement". */
    void save(juce::XmlElement& target) const;

    /**
        Reads a saved container: patterns the document names keep their
        objects, others are made, the rest are removed; then "Open" and the
        arrangement, and a broadcast. False, with nothing changed, when a
        "Pattern" lacks "Index" or names one outside the range or twice. False
        part-way for a pattern of another kind or an attribute that refuses
        its text: what was read stays and nothing is broadcast.
    */
    bool load(const juce::XmlElement& source);

    /** A snapshot for the audio thread (caller owns); it takes over the removed patterns. */
    std::unique_ptr<RtPatterns> makeRtSnapshot();

protected:
    /** The broadcaster (may be null) and the ranges are the sequencer's and outlive the container. */
    Patterns(int operatorId, const juce::String& kindName, AsyncBroadcaster* changes, const PatternRanges& ranges);

    const PatternRanges& getRanges() const noexcept { return ranges; }
    int getOwnerId() const noexcept { return operatorId; }

private:
    /** Drops the clips of a disposed pattern. */
    class ClipCleaner : public Disposer<Pattern*>::Listener
    {
    public:
        explicit ClipCleaner(arrange::Arrangement& a) : arrangement(a) {}
        void disposing(Pattern* pattern) override;

    private:
        arrange::Arrangement& arrangement;
    };

    void moveToRemoved(int index);
    void storeSelectedIndex(int index) noexcept;

    Disposer<Pattern*> disposer;
    arrange::Arrangement arrangement;
    ClipCleaner clipCleaner{arrangement};
    const int operatorId;
    const juce::String typeName;
    AsyncBroadcaster* const changes;
    const PatternRanges ranges;
    std::map<int, std::unique_ptr<Pattern>> patterns;
    std::atomic<int> selectedIndex{0};
    std::vector<std::unique_ptr<Pattern>> removed;
    std::unique_ptr<LexicalConverter<double>> controlConverter;
    std::unique_ptr<LexicalConverter<double>> directionConverter;

    JUCE_DECLARE_NON_COPYABLE(Patterns)
};

/** Adds the pitch ranges' "range" converter of the mono and poly kinds. */
class PitchStepSequencerPatterns : public Patterns
{
public:
    const LexicalConverter<double>* getRangeConverter() const noexcept { return rangeConverter.get(); }

protected:
    PitchStepSequencerPatterns(int operatorId, const juce::String& kindName, AsyncBroadcaster* changes,
                               const PatternRanges& ranges);

private:
    std::unique_ptr<LexicalConverter<double>> rangeConverter;
};

/** The patterns of a mono step sequencer ("MonoStep"). */
class MonoStepSequencerPatterns : public PitchStepSequencerPatterns
{
public:
    MonoStepSequencerPatterns(int operatorId, AsyncBroadcaster* changes, const PatternRanges& ranges);
    std::unique_ptr<Pattern> createPattern(int index, AsyncBroadcaster* changes) const override;
};

/** The patterns of a poly step sequencer ("PolyStep"). */
class PolyStepSequencerPatterns : public PitchStepSequencerPatterns
{
public:
    PolyStepSequencerPatterns(int operatorId, AsyncBroadcaster* changes, const PatternRanges& ranges);
    std::unique_ptr<Pattern> createPattern(int index, AsyncBroadcaster* changes) const override;
};

/** The patterns of an aux step sequencer ("AuxStep"). */
class AuxStepSequencerPatterns : public Patterns
{
public:
    AuxStepSequencerPatterns(int operatorId, AsyncBroadcaster* changes, const PatternRanges& ranges);
    std::unique_ptr<Pattern> createPattern(int index, AsyncBroadcaster* changes) const override;
};

/** The patterns of a grid step sequencer ("GridStep"). */
class GridStepSequencerPatterns : public Patterns
{
public:
    GridStepSequencerPatterns(int operatorId, AsyncBroadcaster* changes, const PatternRanges& ranges);
    std::unique_ptr<Pattern> createPattern(int index, AsyncBroadcaster* changes) const override;
};
