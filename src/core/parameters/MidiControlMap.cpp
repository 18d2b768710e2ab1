/*
 * Keeps the controller assignments in a map for the message thread and hands them to the audio
 * thread as a linked chain of read-only copies. Each edit changes the map, appends a full copy and
 * sends a change message; dispatch() walks to the newest copy and calls apply for the matches. The
 * position the reader stores tells the next edit which copies it may delete. Loading and saving
 * translate between the map and the settings keys.
 */
#include "core/parameters/MidiControlMap.h"

MidiControlMap::MidiControlMap()
{
    // One empty copy exists from the start, so dispatch() never meets a null position.
    oldest = newest = new Published();
    readerAt.store(oldest);
}

MidiControlMap::~MidiControlMap()
{
    // Frees the whole chain, the reader's copy included, so dispatch() must no longer be running.
    while (oldest != nullptr)
    {
        auto* next = oldest->next.load();
        delete oldest;
        oldest = next;
    }
}

void MidiControlMap::assign(MidiControlId id, int index)
{
    if (index < 0)
        return;

    assignments[index] = id;
    publish();
    sendChangeMessage();
}

void MidiControlMap::remove(int index)
{
    assignments.erase(index);
    publish();
    sendChangeMessage();
}

bool MidiControlMap::has(int index) const
{
    return assignments.count(index) != 0;
}

MidiControlId MidiControlMap::get(int index) const
{
    auto found = assignments.find(index);
    return found != assignments.end() ? found->second : MidiControlId::none();
}

void MidiControlMap::replaceAll(const Assignments& newAssignments)
{
    assignments = newAssignments;
    publish();
    sendChangeMessage();
}

void MidiControlMap::setApply(Apply newApply)
{
    apply = std::move(newApply);
}

void MidiControlMap::publish()
{
    auto* copy = new Published();
    copy->entries.assign(assignments.begin(), assignments.end());

    // Sequentially consistent: the copy is complete before the reader can see it.
    newest->next.store(copy);
    newest = copy;

    // The reader moves only forward, so copies before its position can't be reached again. Its own
    // copy stays, which also ends the loop before the chain does.
    const auto* reader = readerAt.load();
    while (oldest != reader)
    {
        auto* next = oldest->next.load();
        delete oldest;
        oldest = next;
    }
}

void MidiControlMap::dispatch(int samplePosition, MidiControlId id, float value) noexcept
{
    auto* current = readerAt.load(std::memory_order_relaxed); // only this thread writes it
    while (auto* next = current->next.load(std::memory_order_acquire))
        current = next;
    // Stored only after the walk: until then the old position protects every copy being passed. It
    // also comes before the apply check, so old copies can be freed even when no apply is set.
    readerAt.store(current);

    if (!apply)
        return;

    for (const auto& [index, assigned] : current->entries)
        if (assigned == id)
            apply(index, samplePosition, value);
}

juce::String MidiControlMap::keyFor(const juce::String& parameterName)
{
    return parameterName + "_CC";
}

MidiControlMap::Assignments MidiControlMap::loadAssignments(const juce::PropertySet* settings,
                                                            const juce::StringArray& names)
{
    Assignments loaded;
    if (settings == nullptr)
        return loaded;

    for (int i = 0; i < names.size(); ++i)
    {
        const auto key = keyFor(names[i]);
        if (!settings->containsKey(key))
            continue;

        const auto text = settings->getValue(key);
        // "74" gives controller 74 and "12.5" gives 12, as the integer part is read; an empty text
        // or "CC7" gives no entry.
        if (text.isNotEmpty() && text.containsOnly("0123456789,.-+"))
            loaded[i] = MidiControlId::controller(text.getIntValue());
    }

    return loaded;
}

void MidiControlMap::saveAssignments(const juce::StringArray& names, juce::PropertySet* settings) const
{
    if (settings == nullptr || names.isEmpty())
        return;

    for (int i = 0; i < names.size(); ++i)
    {
        const auto key = keyFor(names[i]);
        const auto id = get(i);

        // Covers a parameter without an entry too, since get() then returns number -1. Removing
        // the key keeps an old assignment from coming back at the next load.
        if (id.number == -1)
        {
            if (settings->containsKey(key))
                settings->removeValue(key);
        }
        else
        {
            settings->setValue(key, id.number);
        }
    }
}
