/*
 * Works out merges, splits and copies of MIDI pool elements as plans, leaving the pool untouched
 * until the resulting action is performed. Each edit collects the usable sources, builds new files
 * from them, draws names from one Namer, and notes the rows its results replace. makeAction then
 * turns the plan into a single undoable action. The plan holds row numbers, so it must be applied
 * to the pool in the state it was made from.
 */
#include "ui/browsers/views/MidiPoolEdits.h"

#include "foundation/undo/CompoundAction.h"
#include "foundation/undo/NotifyAction.h"
#include "timing/pools/MidiPool.h"
#include "timing/pools/MidiPoolActions.h"
#include "ui/browsers/views/MidiPoolFiles.h"

namespace midi::edits
{
namespace
{
/** The rows that hold an element with a file, ascending, with their elements. */
std::vector<std::pair<int, PoolElement*>> sourcesOf(Pool& pool, const std::set<int>& rows)
{
    // The set iterates in ascending order, which gives the merges their track order. The element
    // pointers are borrowed from the pool.
    std::vector<std::pair<int, PoolElement*>> sources;

    for (auto row : rows)
        if (pool.isValidIndex(row))
            if (auto* element = pool.getElement(row); element != nullptr && element->getMidiFile() != nullptr)
                sources.emplace_back(row, element);

    return sources;
}

/**
    Names unique against the pool and the names already given in one edit, as
    makeUniqueElementName makes them ("base", "base (2)"…), looked up in a set:
    a split may make tens of thousands at once.
*/
class Namer
{
public:
    explicit Namer(const Pool& pool)
    {
        for (int i = 0; i < pool.getNumElements(); ++i)
            taken.insert(pool.getElement(i)->getName());
    }

    juce::String make(const juce::String& base)
    {
        auto name = base;

        // With "Bass" and "Bass (2)" taken, n stops at 3 and the result is "Bass (3)".
        for (int n = 2; taken.count(name) > 0; ++n)
            name = base + " (" + juce::String(n) + ")";

        // Recorded at once, because the pool does not hold the new elements yet and the next call
        // could otherwise give the same name.
        taken.insert(name);
        return name;
    }

private:
    std::set<juce::String> taken;
};

std::shared_ptr<const juce::MidiFile> singleTrackFile(const juce::MidiMessageSequence& track)
{
    auto file = std::make_shared<juce::MidiFile>();
    file->setTicksPerQuarterNote(poolfiles::ticksPerQuarterNote);
    file->addTrack(track);
    return file;
}
} // namespace

// The pointers are borrowed: they identify the files but do not keep them alive.
std::set<const juce::MidiFile*> Plan::addedFiles() const
{
    std::set<const juce::MidiFile*> files;

    for (auto& element : added)
        files.insert(element.file.get());

    return files;
}

Plan mergeIntoOneFile(Pool& pool, const std::set<int>& rows, juce::Time now)
{
    Plan plan;

    if (rows.size() < 2)
        return plan;

    auto merged = std::make_shared<juce::MidiFile>();
    merged->setTicksPerQuarterNote(poolfiles::ticksPerQuarterNote);

    for (auto& [row, element] : sourcesOf(pool, rows))
    {
        plan.removed.insert(row);
        const auto rescaled = poolfiles::rescaleToPool(*element->getMidiFile());

        // Tracks stay separate: a source with two tracks and one with three give a file with five.
        for (int t = 0; t < rescaled->getNumTracks(); ++t)
            merged->addTrack(*rescaled->getTrack(t));
    }

    Namer names(pool);
    plan.added.push_back({names.make("Merged MIDI file"), randomElementColour(), now, merged});
    return plan;
}

Plan mergeIntoOneTrack(Pool& pool, const std::set<int>& rows, juce::Time now)
{
    Plan plan;
    juce::MidiMessageSequence sequence;

    for (auto& [row, element] : sourcesOf(pool, rows))
    {
        plan.removed.insert(row);
        const auto rescaled = poolfiles::rescaleToPool(*element->getMidiFile());

        // An offset of 0 lays the sources over each other from the same start, not one after
        // another.
        for (int t = 0; t < rescaled->getNumTracks(); ++t)
            sequence.addSequence(*rescaled->getTrack(t), 0.0);
    }

    // addSequence copies the messages without their note-on to note-off links, so they are linked
    // once everything is in.
    sequence.updateMatchedPairs();
    Namer names(pool);
    plan.added.push_back(
        {names.make("Merged MIDI tracks"), randomElementColour(), now, singleTrackFile(sequence)});
    return plan;
}

Plan splitTracksIntoFiles(Pool& pool, const std::set<int>& rows, juce::Time now)
{
    Plan plan;
    Namer names(pool);

    for (auto& [row, element] : sourcesOf(pool, rows))
    {
        // A source with fewer than two tracks gets no new element and its row is not marked for
        // removal, so it stays as it is.
        if (element->getNumTracks() < 2)
            continue;

        const auto rescaled = poolfiles::rescaleToPool(*element->getMidiFile());

        for (int t = 0; t < rescaled->getNumTracks(); ++t)
        {
            // rescaleToPool keeps the track order, so t means the same track in both files.
            // Numbering starts at 0: the third track of "Song", if unnamed, becomes "Track
            // 2-Song".
            const auto trackName = element->getTrackName(t);
            const auto base =
                (trackName.has_value() ? *trackName : "Track " + juce::String(t)) + "-" + element->getName();
            plan.added.push_back(
                {names.make(base), element->getColour(), now, singleTrackFile(*rescaled->getTrack(t))});
        }

        plan.removed.insert(row);
    }

    return plan;
}

Plan splitChannelsIntoFiles(Pool& pool, const std::set<int>& rows, juce::Time now)
{
    Plan plan;
    Namer names(pool);

    for (auto& [row, element] : sourcesOf(pool, rows))
    {
        if (element->getEventChannels().size() < 2)
            continue;

        const auto rescaled = poolfiles::rescaleToPool(*element->getMidiFile());
        // getChannel gives 1 to 16 for channel messages and 0 for the rest, so group 0 collects
        // meta and system exclusive events.
        std::vector<juce::MidiMessageSequence> groups(17);

        // Events from all tracks share the groups; addEvent inserts by time stamp, so one channel
        // spread over several tracks comes out in time order.
        for (int t = 0; t < rescaled->getNumTracks(); ++t)
            for (auto* event : *rescaled->getTrack(t))
                groups[static_cast<size_t>(juce::jlimit(0, 16, event->message.getChannel()))].addEvent(
                    event->message);

        for (int channel = 0; channel <= 16; ++channel)
        {
            auto& group = groups[static_cast<size_t>(channel)];

            // Unused channels make no element: a source with meta events and notes on channels 1
            // and 10 gives three.
            if (group.getNumEvents() == 0)
                continue;

            // Only the messages were copied into the group, so the note links have to be made
            // anew.
            group.updateMatchedPairs();
            const auto base = (channel == 0 ? juce::String("Meta") : "Channel " + juce::String(channel)) +
                              "-" + element->getName();
            plan.added.push_back({names.make(base), element->getColour(), now, singleTrackFile(group)});
        }

        plan.removed.insert(row);
    }

    return plan;
}

Plan duplicate(Pool& pool, const std::set<int>& rows, juce::Time now)
{
    Plan plan;
    Namer names(pool);

    // The source's own name is already taken, so the first copy of "Bass" becomes "Bass (2)". The
    // file is copied in full and not rescaled.
    for (auto& [row, element] : sourcesOf(pool, rows))
        plan.added.push_back({names.make(element->getName()), element->getColour(), now,
                              std::make_shared<juce::MidiFile>(*element->getMidiFile())});

    return plan;
}

std::shared_ptr<AbstractAction> makeAction(Pool& pool, const Plan& plan)
{
    auto compound = std::make_shared<CompoundAction>();

    for (auto& element : plan.added)
        compound->add(
            makeAddElementToPoolAction(pool, element.name, element.colour, element.time, element.file));

    // Additions go to the end of the pool, so the planned row numbers still fit here. All rows go
    // in one removal, since taking them out singly would shift the later ones.
    if (!plan.removed.empty())
        compound->add(makeRemoveElementsFromPoolAction(pool, plan.removed));

    return makeNotifyAction(pool, compound);
}
} // namespace midi::edits
