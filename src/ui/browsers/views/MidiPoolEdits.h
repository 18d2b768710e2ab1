#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <set>
#include <vector>

class AbstractAction;

namespace midi
{
class Pool;

/**
    The MIDI pool view's edits as plans: the elements to append, in order,
    and the rows to take out, which become one undo step through makeAction.
    Every element a plan makes holds a new file at 960 ticks per quarter
    note, its source's ticks rescaled to that resolution, so merging or
    splitting never changes how fast anything plays. Rows without an element
    are ignored; the sources' files are only read. Message thread.
*/
namespace edits
{
struct NewElement
{
    juce::String name;
    juce::Colour colour;
    juce::Time time;
    std::shared_ptr<const juce::MidiFile> file;
};

struct Plan
{
    std::vector<NewElement> added;
    std::set<int> removed;

    bool isEmpty() const noexcept { return added.empty() && removed.empty(); }
    /** The new elements' files, to select them once the plan is performed. */
    std::set<const juce::MidiFile*> addedFiles() const;
};

/** Every track of every source in row order; nothing for fewer than two rows. "Merged MIDI file". */
Plan mergeIntoOneFile(Pool& pool, const std::set<int>& rows, juce::Time now);
/** Every event of every source in one track, time-ordered; made even from a single source. */
Plan mergeIntoOneTrack(Pool& pool, const std::set<int>& rows, juce::Time now);
/** One element per track of each source with more than one, named by its track name or "Track <i>". */
Plan splitTracksIntoFiles(Pool& pool, const std::set<int>& rows, juce::Time now);
/** One element per channel group ("Meta-" for meta and system exclusive) of each source using more than one.
 */
Plan splitChannelsIntoFiles(Pool& pool, const std::set<int>& rows, juce::Time now);
/** A copy of each source ("name (2)"…) at its own resolution and colour; removes nothing. */
Plan duplicate(Pool& pool, const std::set<int>& rows, juce::Time now);

/** The plan as one action: the additions, then one removal, around the pool's notification. */
std::shared_ptr<AbstractAction> makeAction(Pool& pool, const Plan& plan);
} // namespace edits
} // namespace midi
