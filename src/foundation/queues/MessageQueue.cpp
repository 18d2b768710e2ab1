/*
 * Messages travel through a byte ring as records, each a fixed header followed by its payload.
 * post() reserves room for the whole record, copies both parts in and commits them together.
 * dispatch() copies a record out into a reusable scratch buffer, frees its ring bytes, then calls
 * the matching listeners.
 */
#include "foundation/queues/MessageQueue.h"

#include "foundation/queues/RingCopy.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace ui
{

namespace
{
struct RecordHeader
{
    std::int32_t targetId;
    std::int32_t length;
};
static_assert(sizeof(RecordHeader) == 8, "the record header is two 32-bit integers");
} // namespace

MessageQueue::MessageQueue(int capacityToUse)
    : capacity(capacityToUse), index(capacityToUse), ring(new char[capacityToUse])
{
}

MessageQueue::~MessageQueue()
{
    std::free(scratch);
}

void MessageQueue::addListener(int targetId, Listener* listener)
{
    listeners.emplace_back(targetId, listener);
}

void MessageQueue::removeListener(Listener* listener)
{
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [listener](const auto& entry) { return entry.second == listener; }),
                    listeners.end());
}

void MessageQueue::post(int targetId, const void* data, int length) noexcept
{
    // Subtracting on the capacity side keeps the test free of overflow for a huge length; once it
    // passes, headerSize + length fits the ring.
    if (length < 0 || length > capacity - headerSize)
        return;

    const auto start = index.reserve(headerSize + length);

    if (start < 0)
        return;

    const RecordHeader header{targetId, length};
    ringcopy::write(ring.get(), capacity, index.slotOf(start), &header, headerSize);

    // Both parts may wrap. In a 64-byte ring, a record at position 60 with 5 payload bytes puts
    // its header in slots 60 to 63 and 0 to 3, its payload in 4 to 8.
    if (length > 0)
        ringcopy::write(ring.get(), capacity, index.slotOf(start + headerSize), data, length);

    index.commit(start, headerSize + length);
}

void MessageQueue::dispatch()
{
    while (!index.isEmpty())
    {
        const auto position = index.getReadPosition();

        RecordHeader header;
        ringcopy::read(ring.get(), capacity, index.slotOf(position), &header, headerSize);

        const bool hasPayload = header.length > 0 && growScratch(header.length);

        if (hasPayload)
            ringcopy::read(ring.get(), capacity, index.slotOf(position + headerSize), scratch, header.length);

        // The bytes are released only after they were copied out, since writers may overwrite them
        // from here on.
        index.advanceRead(headerSize + std::max(0, static_cast<int>(header.length)));

        // Without memory for the payload the message is skipped whole rather
        // than handed out short; the ring stays in step either way.
        if (header.length > 0 && !hasPayload)
            continue;

        // Indexing with a fresh size check keeps the loop valid if a listener registers another
        // one and the vector reallocates.
        for (std::size_t i = 0; i < listeners.size(); ++i)
            if (listeners[i].first == header.targetId)
                listeners[i].second->handleMessage(header.targetId, header.length > 0 ? scratch : nullptr,
                                                   header.length);
    }
}

bool MessageQueue::growScratch(int length) noexcept
{
    if (length <= scratchCapacity)
        return true;

    // A failed realloc leaves the old block intact, so scratch and scratchCapacity still describe
    // it.
    auto* grown = static_cast<char*>(std::realloc(scratch, static_cast<std::size_t>(length)));

    if (grown == nullptr)
        return false;

    scratch = grown;
    scratchCapacity = length;
    return true;
}

} // namespace ui
