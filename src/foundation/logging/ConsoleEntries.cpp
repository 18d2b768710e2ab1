/*
 * Turns batches of printed messages into console lines on a timer. Each drain empties the buffer,
 * trims old lines, then merges each message into the newest line or appends a new one with its
 * source's name resolved at that moment. Listeners hear once per batch.
 */
#include "foundation/logging/ConsoleEntries.h"

#include <algorithm>

namespace console
{

namespace
{
std::string withoutControlCharacters(const std::string& text)
{
    std::string result;
    result.reserve(text.size());

    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20)
            result.push_back(c);

    return result;
}
} // namespace

Entries::Entries(SourceNames& namesToUse, PrintBuffer& bufferToDrain)
    : sourceNames(namesToUse), buffer(bufferToDrain)
{
    startTimer(50);
}

Entries::~Entries()
{
    stopTimer();
}

int Entries::getNumEntries() const noexcept
{
    return static_cast<int>(entries.size());
}

const Entry* Entries::getEntry(int position) const noexcept
{
    if (position < 0 || position >= getNumEntries())
        return nullptr;

    return entries[static_cast<std::size_t>(position)].get();
}

void Entries::clear()
{
    if (entries.empty())
        return;

    entries.clear();
    names.clear();
    broadcast();
}

void Entries::timerCallback()
{
    drain();
}

// The limit applies before the batch, so the list can exceed it until the next drain that brings
// messages: 2500 lines and 300 messages leave 2000, then up to 2300.
void Entries::drain()
{
    auto messages = buffer.readAll();

    if (messages.empty())
        return;

    // Trimming before the batch means a batch is never cut short.
    if (entries.size() > static_cast<std::size_t>(maxEntriesBeforeBatch))
        entries.erase(entries.begin(), entries.end() - maxEntriesBeforeBatch);

    for (auto& [source, text] : messages)
    {
        if (!entries.empty())
        {
            // Only the newest line is compared, even one from an earlier drain: "a", "a", "b", "a"
            // from one source make three lines with counts 2, 1 and 1.
            auto& newest = *entries.back();

            if (newest.sourceId == source && newest.text == text)
            {
                ++newest.count;
                continue;
            }
        }

        auto entry = std::make_unique<Entry>();
        entry->sourceId = source;
        entry->sourceName = nameOfSource(source);
        entry->text = withoutControlCharacters(text);
        entries.push_back(std::move(entry));
    }

    broadcast();
}

std::string Entries::nameOfSource(int source)
{
    // A current name wins and refreshes the remembered one, so a rename shows on new lines while
    // older lines keep theirs.
    if (auto name = sourceNames.findNameOfSerial(source))
    {
        names[source] = *name;
        return *name;
    }

    if (auto known = names.find(source); known != names.end())
        return known->second;

    return "(source missing)";
}

} // namespace console
