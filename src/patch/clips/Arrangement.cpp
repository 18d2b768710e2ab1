/*
 * Stores an arrangement's clips and answers questions about time spans. The vector clips owns them
 * in the order they were added; byStart, maxEndUpTo and longestLength are derived from it by
 * index() when a query finds indexValid false. Since these cache starts, ends and lengths, any
 * change to the list or to a clip's times has to clear indexValid. The const queries may rewrite
 * this cache, so they need the same exclusive access as changes do. Removal disposes of a clip
 * while it is still in the list and erases it afterwards.
 */
#include "patch/clips/Arrangement.h"

#include "foundation/files/XmlHelpers.h"
#include "patch/clips/NoClipException.h"

#include <algorithm>

namespace arrange
{

namespace
{

// Expects to at or after from, so an overflow can only mean a distance too large to hold: from -1
// to the largest 64-bit value gives endOfTime.
std::int64_t distance(std::int64_t from, std::int64_t to) noexcept
{
    std::int64_t result = 0;
    return __builtin_sub_overflow(to, from, &result) ? Arrangement::endOfTime : result;
}

} // namespace

Arrangement::~Arrangement() = default;

//==============================================================================
Clip& Arrangement::findClip(std::int64_t start) const
{
    // Of several clips at one start this finds the earliest in the list, because the index breaks
    // ties by position.
    const auto found = firstAtOrAfter(start);
    if (found == byStart.end() || found->start != start)
        throw NoClipException();

    return *found->clip;
}

std::vector<Clip*> Arrangement::clipsStartingAt(std::int64_t start) const
{
    std::vector<Clip*> result;
    for (auto it = firstAtOrAfter(start); it != byStart.end() && it->start == start; ++it)
        result.push_back(it->clip);
    return result;
}

bool Arrangement::hasClipIn(std::int64_t start, std::int64_t length) const
{
    // Only clips that start before the span ends can reach into it; of those,
    // the one that ends last decides.
    const auto spanEnd = addTicksSaturating(start, length);
    // Counts the clips that start before the span ends. With clips 0 to 100 and 10 to 20, a span
    // from 50 to 60 has two candidates; the largest end up to the second is 100, which is past 50,
    // so the answer is true although the nearer clip ended at 20. A clip that ends exactly at the
    // start does not count.
    const auto candidates = (std::size_t)(firstAtOrAfter(spanEnd) - index().begin());
    return candidates > 0 && maxEndUpTo[candidates - 1] > start;
}

std::vector<Clip*> Arrangement::clipsIn(std::int64_t start, std::int64_t length) const
{
    // Only clips starting within the longest clip's length before the span can
    // reach into it; those found are put back into list order.
    index(); // brings longestLength up to date
    const auto spanEnd = addTicksSaturating(start, length);
    // With a longest length of 100 and a span starting at 500, the walk begins at 400: a clip at
    // 399 ends by 499 at the latest.
    const auto from = firstAtOrAfter(addTicksSaturating(start, -longestLength));
    const auto to = firstAtOrAfter(spanEnd);

    std::vector<const IndexEntry*> found;
    // A negative length can put the end of the walk before its beginning; testing with < then
    // yields nothing, where != would run off the index.
    for (auto it = from; it < to; ++it)
        if (it->clip->getData().overlaps(start, length))
            found.push_back(&*it);

    std::sort(found.begin(), found.end(),
              [](const IndexEntry* a, const IndexEntry* b) { return a->position < b->position; });

    std::vector<Clip*> result;
    result.reserve(found.size());
    for (const auto* entry : found)
        result.push_back(entry->clip);

    return result;
}

std::vector<ClipData> Arrangement::clipsOfPattern(int patternId) const
{
    std::vector<ClipData> result;

    for (const auto& clip : clips)
        if (clip->getPatternId() == patternId)
            result.push_back(clip->getData());

    return result;
}

// emplace() keeps the entry already there, so of clips sharing a start only the first in the list
// appears. getClipsByStart() returns them all.
std::map<std::int64_t, ClipData> Arrangement::getClipMap() const
{
    std::map<std::int64_t, ClipData> map;

    for (const auto& clip : clips)
        map.emplace(clip->getStart(), clip->getData());

    return map;
}

std::vector<ClipData> Arrangement::getClipsByStart() const
{
    std::vector<ClipData> result;
    result.reserve(clips.size());

    for (const auto& entry : index())
        result.push_back(entry.clip->getData());

    return result;
}

// Clips at the start itself are passed over on both sides. With clips from 0 to 100, at 200 and at
// 300, the range around 200 is 100 to 300. With nothing below, it begins at 0; with nothing above,
// it ends at endOfTime.
std::pair<std::int64_t, std::int64_t> Arrangement::freeRangeAround(std::int64_t start) const
{
    const auto& entries = index();
    const auto at = firstAtOrAfter(start);

    auto next = at;
    while (next != entries.end() && next->start == start)
        ++next;

    const auto upper = next != entries.end() ? next->start : endOfTime;

    if (at == entries.begin())
        return {0, upper};

    // The clip map's entry before the clip's: the first clip of the nearest start below.
    const auto before = firstAtOrAfter(std::prev(at)->start);
    return {before->clip->getEnd(), upper};
}

std::int64_t Arrangement::limitLength(std::int64_t length, std::int64_t start) const
{
    // The minimum is applied before the gap, so a next clip closer than minimumDrawnLength still
    // wins and the result is shorter than the minimum.
    auto result = std::max(length, minimumDrawnLength);

    const auto& entries = index();
    // Looks strictly after the start: a clip at the same start would make the distance 0. A length
    // of 480 at 1000 with the next clip at 1200 becomes 200.
    const auto next = std::upper_bound(entries.begin(), entries.end(), start,
                                       [](std::int64_t s, const IndexEntry& e) { return s < e.start; });

    if (next != entries.end())
        result = std::min(result, distance(start, next->start));

    return result;
}

//==============================================================================
void Arrangement::addClip(std::unique_ptr<Clip> clip)
{
    // A clip belongs to one arrangement at a time, so it must arrive without an owner.
    jassert(clip != nullptr && clip->owner == nullptr);
    clip->owner = this;
    clips.push_back(std::move(clip));
    indexValid = false;
}

Clip& Arrangement::addClip(const ClipData& data)
{
    auto clip = std::make_unique<Clip>(data);
    // Taken before the pointer is moved; the clip itself stays where it is on the heap, so the
    // reference holds even when the list grows.
    auto& added = *clip;
    addClip(std::move(clip));
    return added;
}

// Removes only the first such clip in the list, the one findClip() returns, and does nothing when
// there is none.
void Arrangement::removeClipAt(std::int64_t start)
{
    const auto found =
        std::find_if(clips.begin(), clips.end(),
                     [start](const std::unique_ptr<Clip>& c) { return c->getStart() == start; });
    if (found != clips.end())
        removeClip(found->get());
}

// The pointer is only compared until it is found in the list, so an unknown one just gives false.
// The result is true even if a listener has already taken the clip out.
bool Arrangement::removeClip(const Clip* clip)
{
    auto found = std::find_if(clips.begin(), clips.end(),
                              [clip](const std::unique_ptr<Clip>& c) { return c.get() == clip; });
    if (found == clips.end())
        return false;

    dispose(found->get());

    // A listener may have changed the list; look again.
    found = std::find_if(clips.begin(), clips.end(),
                         [clip](const std::unique_ptr<Clip>& c) { return c.get() == clip; });
    if (found != clips.end())
        clips.erase(found);

    // Has to follow the erase: a query made by a listener during dispose() may have rebuilt the
    // index with this clip still in it.
    indexValid = false;
    return true;
}

void Arrangement::removeClipsOfPattern(int patternId)
{
    for (auto& clip : clips)
        if (clip->getPatternId() == patternId)
            dispose(clip.get());

    // The pattern is asked again here, so dispose() must leave it unchanged.
    clips.erase(std::remove_if(clips.begin(), clips.end(),
                               [patternId](const std::unique_ptr<Clip>& c)
                               { return c->getPatternId() == patternId; }),
                clips.end());
    indexValid = false;
}

// removeAll() does not broadcast itself, which lets load() do so once, after the new clips are in.
void Arrangement::clear()
{
    removeAll();
    broadcast();
}

//==============================================================================
void Arrangement::save(juce::XmlElement& element) const
{
    // Written in list order, so that loading restores the positions that decide between clips of
    // equal start.
    for (const auto& clip : clips)
    {
        auto* child = element.createNewChildElement("Clip");
        xml::addChildText(*child, "Start", clip->getStart());
        xml::addChildText(*child, "PatternId", clip->getPatternId());
        xml::addChildText(*child, "Length", clip->getLength());
    }
}

bool Arrangement::load(const juce::XmlElement& element)
{
    removeAll();

    // Clips before the timeline's origin or of negative length are no
    // documented state; they read as the origin and as empty.
    for (auto* child : element.getChildIterator())
        if (child->getTagName().equalsIgnoreCase("Clip"))
            addClip(ClipData{xml::getChildInt(*child, "PatternId", 0),
                             std::max<std::int64_t>(0, xml::getChildInt64(*child, "Start", 0)),
                             std::max<std::int64_t>(0, xml::getChildInt64(*child, "Length", 0))});

    broadcast();
    return true;
}

//==============================================================================
void Arrangement::removeAll()
{
    for (auto& clip : clips)
        dispose(clip.get());

    clips.clear();
    indexValid = false;
}

const std::vector<Arrangement::IndexEntry>& Arrangement::index() const
{
    if (indexValid)
        return byStart;

    byStart.clear();
    byStart.reserve(clips.size());

    for (std::size_t i = 0; i < clips.size(); ++i)
        byStart.push_back({clips[i]->getStart(), i, clips[i].get()});

    // The position makes the order of equal starts definite, which std::sort alone does not
    // promise.
    std::sort(byStart.begin(), byStart.end(),
              [](const IndexEntry& a, const IndexEntry& b)
              { return a.start != b.start ? a.start < b.start : a.position < b.position; });

    maxEndUpTo.resize(byStart.size());
    // Starts at the lowest value so that the first clip's end is taken whatever it is. Ends of
    // 100, 20 and 150 are stored as 100, 100 and 150, which hasClipIn() reads as the latest end so
    // far.
    auto largest = std::numeric_limits<std::int64_t>::min();
    longestLength = 0;

    for (std::size_t i = 0; i < byStart.size(); ++i)
    {
        largest = std::max(largest, byStart[i].clip->getEnd());
        maxEndUpTo[i] = largest;
        longestLength = std::max(longestLength, byStart[i].clip->getLength());
    }

    // Set only after all three parts are rebuilt, so an exception on the way leaves the index to
    // be built again.
    indexValid = true;
    return byStart;
}

// The iterator points into byStart and holds only until the next rebuild, so it must not be kept
// across a change to the clips.
std::vector<Arrangement::IndexEntry>::const_iterator Arrangement::firstAtOrAfter(std::int64_t start) const
{
    const auto& entries = index();
    return std::lower_bound(entries.begin(), entries.end(), start,
                            [](const IndexEntry& e, std::int64_t s) { return e.start < s; });
}

} // namespace arrange
