/*
 * Keeps a sequencer's patterns by index on the message thread and makes the snapshots the audio
 * thread reads. A removed pattern travels from the map to the removed list, from there into the
 * next snapshot, and is deleted with it, so a pointer held by an earlier snapshot stays valid
 * meanwhile. Additions and removals show up in a snapshot only when a new one is made. The derived
 * containers supply the kind name and createPattern; the rest of the logic is shared.
 */
#include "patterns/Patterns.h"

#include "foundation/files/XmlHelpers.h"
#include "foundation/text/LexicalConverters.h"
#include "patterns/IntAttribute.h"
#include "patterns/PatternChoices.h"
#include "patterns/PatternKinds.h"

#include <set>

// The pointers in the map and the selected pattern are borrowed from the container; only the
// removed patterns are owned here.
RtPatterns::RtPatterns(std::map<int, Pattern*> patternMap, std::vector<arrange::ClipData> clipsByStart,
                       Pattern* selectedPattern, std::vector<std::unique_ptr<Pattern>> removedPatterns)
    : patterns(std::move(patternMap)), clips(std::move(clipsByStart)), selected(selectedPattern),
      removed(std::move(removedPatterns))
{
}

RtPatterns::~RtPatterns() = default;

// Without this, dropping the older snapshot would delete patterns that the one still in use may
// name. Say the audio thread reads A, which names pattern 3; 3 is removed and goes to B; C
// replaces B unseen. C takes 3 over, and it lives until C is deleted.
void RtPatterns::adoptRemoved(RtPatterns& older)
{
    for (auto& pattern : older.removed)
        removed.push_back(std::move(pattern));
    // The moved entries are null by now; clearing them also brings the older snapshot's owned
    // count to zero.
    older.removed.clear();
}

Pattern* RtPatterns::find(int index) const noexcept
{
    const auto found = patterns.find(index);
    return found != patterns.end() ? found->second : nullptr;
}

//==============================================================================
void Patterns::ClipCleaner::disposing(Pattern* pattern)
{
    // Runs while the pattern is still alive and in the map, so its index can be read.
    arrangement.removeClipsOfPattern(pattern->getIndex());
}

// The container starts empty with index 0 selected, so the selection names no pattern until one is
// added there. The counts 5 and 9 have to match the tables in patternChoices.
Patterns::Patterns(int ownerId, const juce::String& kindName, AsyncBroadcaster* changeBroadcaster,
                   const PatternRanges& rangesToUse)
    : operatorId(ownerId), typeName(kindName), changes(changeBroadcaster), ranges(rangesToUse),
      controlConverter(makeEnumConverter(patternChoices::controls, 5, false, {})),
      directionConverter(makeEnumConverter(patternChoices::directions, 9, false, {}))
{
    disposer.addListener(&clipCleaner);
}

Patterns::~Patterns()
{
    // Taken off first, so that the disposals below leave the arrangement's clips alone while other
    // listeners still hear of them.
    disposer.removeListener(&clipCleaner);

    // getIndices returns a copy, which is needed because moveToRemoved erases from the map during
    // the loop.
    for (const auto index : getIndices())
        moveToRemoved(index);

    // Deletes the patterns at once, with no snapshot to delay it. Snapshots that still name them
    // must be out of use by now.
    removed.clear();
}

Pattern* Patterns::find(int index) const noexcept
{
    const auto found = patterns.find(index);
    return found != patterns.end() ? found->second.get() : nullptr;
}

std::vector<int> Patterns::getIndices() const
{
    std::vector<int> indices;
    indices.reserve(patterns.size());

    for (const auto& entry : patterns)
        indices.push_back(entry.first);

    return indices;
}

int Patterns::firstFreeIndex() const noexcept
{
    // Relies on the map's ascending order: the first key that differs from the count marks a gap.
    // Keys 0, 1 and 3 give 2, and an empty map gives 0.
    int candidate = 0;

    for (const auto& entry : patterns)
    {
        if (entry.first != candidate)
            break;
        ++candidate;
    }

    // With 0 .. 1023 taken the count ends at 1024, which is past the maximum and becomes -1.
    return candidate <= maxPatternIndex ? candidate : -1;
}

int Patterns::maxIndex() const noexcept
{
    return patterns.empty() ? -1 : patterns.rbegin()->first;
}

bool Patterns::setSelectedIndex(int index) noexcept
{
    // The comparison and the store are two separate atomic steps, so the result is exact only
    // while writers keep each other out, as the message manager's lock makes them.
    if (getSelectedIndex() == index)
        return false;

    storeSelectedIndex(index);
    return true;
}

void Patterns::storeSelectedIndex(int index) noexcept
{
    selectedIndex.store(index, std::memory_order_seq_cst);
}

Pattern* Patterns::addPattern(int index)
{
    if (index < 0 || index > maxPatternIndex || contains(index))
        return nullptr;

    auto pattern = createPattern(index, changes);
    auto* added = pattern.get();
    patterns.emplace(index, std::move(pattern));
    return added;
}

void Patterns::removePattern(int index)
{
    if (index == getSelectedIndex())
    {
        // Takes the next higher index, wrapping to the smallest. With patterns 0, 2 and 5,
        // removing 2 selects 5 and removing 5 selects 0.
        auto next = patterns.upper_bound(index);
        if (next == patterns.end())
            next = patterns.begin();

        // A lone pattern wraps round to itself, so the selection stays on its index and names no
        // pattern after the removal. With an empty map nothing is stored.
        if (next != patterns.end())
            storeSelectedIndex(next->first);

        // Sent before the pattern leaves the map, and even if the selected index came out
        // unchanged.
        broadcast();
    }

    // Looked up only now, since listeners to the broadcast may have changed the map, and the
    // selected index need not have had a pattern.
    if (contains(index))
        moveToRemoved(index);
}

void Patterns::moveToRemoved(int index)
{
    auto found = patterns.find(index);
    if (found == patterns.end())
        return;

    // The listeners get a live pattern that can still be found by its index.
    disposer.dispose(found->second.get());

    // The listeners may have changed the map; look again.
    found = patterns.find(index);
    if (found == patterns.end())
        return;

    // Only the ownership moves; the object keeps its address, so snapshots that point to it are
    // not disturbed.
    removed.push_back(std::move(found->second));
    patterns.erase(found);
}

//==============================================================================
void Patterns::save(juce::XmlElement& target) const
{
    xml::addChildText(target, "Open", getSelectedIndex());

    for (const auto& [index, pattern] : patterns)
    {
        auto* element = target.createNewChildElement("Pattern");
        element->setAttribute("Index", index);
        pattern->writeAttributes(*element);
    }

    arrangement.save(*target.createNewChildElement("Arrangement"));
}

bool Patterns::load(const juce::XmlElement& source)
{
    std::vector<std::pair<int, const juce::XmlElement*>> elements;
    std::set<int> seen;

    // Every index is checked before anything changes, so that a refused document leaves no stray pattern.
    for (auto* child : source.getChildIterator())
    {
        if (child->isTextElement() || !child->getTagName().equalsIgnoreCase("Pattern"))
            continue;

        if (!child->hasAttribute("Index"))
            return false;

        const auto index = pattern::readIntAttribute(*child, "Index", 0);
        // insert reports false for an index already seen, which is how a duplicate is refused.
        if (index < 0 || index > maxPatternIndex || !seen.insert(index).second)
            return false;

        elements.emplace_back(index, child);
    }

    // Starts with the indices in use and loses those the document names. With 0, 1 and 2 present
    // and a document naming 1 and 3, pattern 1 is read again in place, 3 is made, and 0 and 2 are
    // left over for removal.
    auto stale = std::set<int>();
    for (const auto& entry : patterns)
        stale.insert(entry.first);

    const auto open = xml::getChildInt(source, "Open", 0);

    for (const auto& [index, element] : elements)
    {
        if (stale.erase(index) == 0)
            patterns[index] = createPattern(index, changes);

        if (!patterns[index]->readAttributes(*element))
            return false;
    }

    // Done after the reading, so a pattern that fails to read returns before an old one has been
    // removed.
    for (const auto index : stale)
        moveToRemoved(index);

    // Stored as read, without a check that a pattern exists there; a document without "Open"
    // selects 0.
    storeSelectedIndex(open);

    // Comes after the stale patterns are gone: their disposal drops clips by pattern index and
    // would otherwise hit the clips just loaded. Only the first "Arrangement" is read; without
    // one, the remaining clips stay.
    for (auto* child : source.getChildIterator())
        if (!child->isTextElement() && child->getTagName().equalsIgnoreCase("Arrangement"))
        {
            if (!arrangement.load(*child))
                return false;
            break;
        }

    broadcast();
    return true;
}

// Has a side effect: the removed patterns change owner, so throwing the result away deletes them.
// A snapshot that is never handed on has to pass them to its successor through adoptRemoved.
std::unique_ptr<RtPatterns> Patterns::makeRtSnapshot()
{
    std::map<int, Pattern*> copy;

    for (const auto& [index, pattern] : patterns)
        copy.emplace(index, pattern.get());

    // Clips are copied by value, so later edits to the arrangement do not reach the snapshot.
    std::vector<arrange::ClipData> clips;
    for (const auto& entry : arrangement.getClipMap())
        clips.push_back(entry.second);

    auto snapshot = std::make_unique<RtPatterns>(std::move(copy), std::move(clips),
                                                 find(getSelectedIndex()), std::move(removed));
    // Leaves the list surely empty after the move, ready for the next removals.
    removed.clear();
    return snapshot;
}

//==============================================================================
PitchStepSequencerPatterns::PitchStepSequencerPatterns(int operatorId, const juce::String& kindName,
                                                       AsyncBroadcaster* changes, const PatternRanges& ranges)
    : Patterns(operatorId, kindName, changes, ranges),
      rangeConverter(makeEnumConverter(patternChoices::ranges, 5, false, {}))
{
}

// The kind name given here has to agree with the one the pattern's constructor sets; the other
// three containers pair up in the same way.
MonoStepSequencerPatterns::MonoStepSequencerPatterns(int operatorId, AsyncBroadcaster* changes,
                                                     const PatternRanges& ranges)
    : PitchStepSequencerPatterns(operatorId, Pattern::monoKind, changes, ranges)
{
}

// Only builds the pattern; addPattern or load puts it into the map. It gets the container's own
// copy of the ranges.
std::unique_ptr<Pattern> MonoStepSequencerPatterns::createPattern(int index, AsyncBroadcaster* changes) const
{
    return std::make_unique<MonoStepSequencerPattern>(getOwnerId(), index, changes, getRanges());
}

PolyStepSequencerPatterns::PolyStepSequencerPatterns(int operatorId, AsyncBroadcaster* changes,
                                                     const PatternRanges& ranges)
    : PitchStepSequencerPatterns(operatorId, Pattern::polyKind, changes, ranges)
{
}

std::unique_ptr<Pattern> PolyStepSequencerPatterns::createPattern(int index, AsyncBroadcaster* changes) const
{
    return std::make_unique<PolyStepSequencerPattern>(getOwnerId(), index, changes, getRanges());
}

AuxStepSequencerPatterns::AuxStepSequencerPatterns(int operatorId, AsyncBroadcaster* changes,
                                                   const PatternRanges& ranges)
    : Patterns(operatorId, Pattern::auxKind, changes, ranges)
{
}

std::unique_ptr<Pattern> AuxStepSequencerPatterns::createPattern(int index, AsyncBroadcaster* changes) const
{
    return std::make_unique<AuxStepSequencerPattern>(getOwnerId(), index, changes, getRanges());
}

GridStepSequencerPatterns::GridStepSequencerPatterns(int operatorId, AsyncBroadcaster* changes,
                                                     const PatternRanges& ranges)
    : Patterns(operatorId, Pattern::gridKind, changes, ranges)
{
}

std::unique_ptr<Pattern> GridStepSequencerPatterns::createPattern(int index, AsyncBroadcaster* changes) const
{
    return std::make_unique<GridStepSequencerPattern>(getOwnerId(), index, changes, getRanges());
}
