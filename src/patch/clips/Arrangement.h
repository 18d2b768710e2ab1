#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"
#include "patch/clips/Clip.h"
#include "patch/clips/ClipData.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace arrange
{

/**
    The clips of one step sequencer's patterns on the arrangement timeline,
    held by the sequencer's pattern container, in insertion order (loading
    appends in file order, adding at the end; the list is never sorted).

    Within one arrangement a clip is named by its start: every lookup by start
    takes the first clip in list order with that start. The model forbids
    neither overlaps nor repeated starts (the timeline's tools keep clips apart
    with the queries below, and a document is read as it is).

    The disposer's listeners hear of every clip before it is deleted, except
    by the destructor. Adding and removing clips is silent (edits wrap their
    clip actions in makeBroadcastArrangementChangeAction); clear and load
    broadcast. Both bases offer addListener() and removeListener(): the
    listener's type picks the one meant.

    Message thread only; the audio thread reads the clip map copied into each
    pattern snapshot.
*/
class Arrangement : public Broadcaster, public Disposer<Clip*>
{
public:
    using Broadcaster::addListener;
    using Broadcaster::removeListener;
    using Disposer<Clip*>::addListener;
    using Disposer<Clip*>::removeListener;

    /** The largest tick: the open upper end of a free range. */
    static constexpr std::int64_t endOfTime = std::numeric_limits<std::int64_t>::max();
    /** The length limitLength() grants at least, room permitting. */
    static constexpr std::int64_t minimumDrawnLength = 120;

    Arrangement() = default;
    /** Deletes the clips without telling the disposer's listeners. */
    ~Arrangement() override;

    int size() const noexcept { return (int)clips.size(); }
    /** The clip at an index in range. */
    const Clip& getClip(int index) const { return *clips[(size_t)index]; }
    Clip& getClip(int index) { return *clips[(size_t)index]; }
    /** The clips in list order. */
    const std::vector<std::unique_ptr<Clip>>& getClips() const noexcept { return clips; }

    //==============================================================================
    /** The first clip with the start; throws NoClipException when there is none. */
    Clip& findClip(std::int64_t start) const;

    /** Every clip with the start, in list order (the first is the one findClip() names). */
    std::vector<Clip*> clipsStartingAt(std::int64_t start) const;

    /** True when any clip overlaps the span (touching spans do not). */
    bool hasClipIn(std::int64_t start, std::int64_t length) const;

    /** The clips overlapping the span, in list order. */
    std::vector<Clip*> clipsIn(std::int64_t start, std::int64_t length) const;

    /** The clips of the pattern, in list order. */
    std::vector<ClipData> clipsOfPattern(int patternId) const;

    /** Start to clip; where starts repeat, the first clip in list order wins. */
    std::map<std::int64_t, ClipData> getClipMap() const;

    /** Every clip, repeated starts included, ordered by start (clips that start together keep list order). */
    std::vector<ClipData> getClipsByStart() const;

    /**
        The free span around the clip that begins at start: from the end of the
        clip before it in start order (0 when it is the first) to the start of
        the next one (endOfTime when none); (0, endOfTime) when there are no clips.
    */
    std::pair<std::int64_t, std::int64_t> freeRangeAround(std::int64_t start) const;

    /**
        The length a clip drawn at start may have: the length, raised to
        minimumDrawnLength, and cut at the nearest clip that starts after start.
    */
    std::int64_t limitLength(std::int64_t length, std::int64_t start) const;

    //==============================================================================
    /** Appends the clip and takes ownership. Silent. */
    void addClip(std::unique_ptr<Clip> clip);
    /** Appends a new clip with the data. Silent. */
    Clip& addClip(const ClipData& data);

    /** Removes the first clip with the start, telling the disposer first; nothing when there is none. Silent.
     */
    void removeClipAt(std::int64_t start);

    /** Removes that very clip (telling the disposer first); false when it is not here. Silent. */
    bool removeClip(const Clip* clip);

    /** Tells the disposer of every clip of the pattern, then removes them. Silent. */
    void removeClipsOfPattern(int patternId);

    /** Tells the disposer of every clip, removes them all, then broadcasts. */
    void clear();

    //==============================================================================
    /** One "Clip" per clip in list order, each with "Start", "PatternId" and "Length" children. */
    void save(juce::XmlElement& element) const;

    /**
        Replaces every clip with one per "Clip" child (tag compared ignoring
        case) in document order. A missing or malformed child reads 0, and so
        does a start or length below 0; overlaps and repeated starts stay as
        they are. Broadcasts and returns true: the program's own documents are
        never refused here.
    */
    bool load(const juce::XmlElement& element);

private:
    friend class Clip;

    struct IndexEntry
    {
        std::int64_t start;
        std::size_t position;
        Clip* clip;
    };

    void removeAll();
    void clipMoved() noexcept { indexValid = false; }
    const std::vector<IndexEntry>& index() const;
    /** The first entry (in start, then list order) whose start is not below start. */
    std::vector<IndexEntry>::const_iterator firstAtOrAfter(std::int64_t start) const;

    std::vector<std::unique_ptr<Clip>> clips;

    // The queries of the timeline's tools run while the user drags; a start
    // index keeps them from walking every clip. Rebuilt on the first query
    // after a change.
    mutable std::vector<IndexEntry> byStart;
    mutable std::vector<std::int64_t> maxEndUpTo; // the largest end among byStart[0..i]
    mutable std::int64_t longestLength = 0;
    mutable bool indexValid = false;

    JUCE_DECLARE_NON_COPYABLE(Arrangement)
};

} // namespace arrange
