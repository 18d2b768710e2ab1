/*
 * Passes messages between threads as frames in one byte ring, each a fixed header followed by its
 * text. A writer reserves room for the whole frame, copies in header and text, then commits; the
 * reader uses the header's length to find the text and the next frame. FifoIndex keeps the
 * positions, while the ring holds just the bytes.
 */
#include "foundation/logging/PrintBuffer.h"

#include "foundation/queues/RingCopy.h"

#include <cstddef>
#include <cstdint>

namespace
{
struct FrameHeader
{
    std::int32_t source;
    std::int32_t length;
};
static_assert(sizeof(FrameHeader) == 8, "the frame header is two 32-bit integers");
} // namespace

PrintBuffer::PrintBuffer(int sizeToUse) : size(sizeToUse), index(sizeToUse), ring(new char[sizeToUse]) {}

PrintBuffer::~PrintBuffer() = default;

void PrintBuffer::setEnabled(bool shouldBeEnabled) noexcept
{
    enabled.store(shouldBeEnabled, std::memory_order_seq_cst);
}

bool PrintBuffer::isEnabled() const noexcept
{
    return enabled.load(std::memory_order_seq_cst);
}

int PrintBuffer::print(const char* text, int length, int source) noexcept
{
    if (!isEnabled())
        return 0;

    // Subtracting from size keeps the test free of overflow for a huge length; a 1024-byte ring
    // takes at most 1016 bytes of text.
    if (length < 0 || length > size - headerSize)
        return -1;

    const auto start = index.reserve(headerSize + length);

    if (start < 0)
        return -1;

    const FrameHeader header{source, length};
    ringcopy::write(ring.get(), size, index.slotOf(start), &header, headerSize);

    if (length > 0)
        ringcopy::write(ring.get(), size, index.slotOf(start + headerSize), text, length);

    // Committing comes last, with the same total as was reserved, so that header and text are in
    // place first: 5 bytes of text commit 13.
    index.commit(start, headerSize + length);
    return 1;
}

std::vector<PrintBuffer::Message> PrintBuffer::readAll()
{
    std::vector<Message> messages;

    // Emptiness is tested again after each message, so one committed during the drain can be
    // returned too.
    while (!index.isEmpty())
    {
        const auto position = index.getReadPosition();

        FrameHeader header;
        ringcopy::read(ring.get(), size, index.slotOf(position), &header, headerSize);

        std::string text(static_cast<std::size_t>(header.length), '\0');

        if (header.length > 0)
            ringcopy::read(ring.get(), size, index.slotOf(position + headerSize), text.data(), header.length);

        // The bytes are copied out before the room is handed back to writers.
        index.advanceRead(headerSize + header.length);
        messages.emplace_back(header.source, std::move(text));
    }

    return messages;
}

void PrintBuffer::discardAll() noexcept
{
    // Frames are committed whole, so everything committed is a run of whole frames.
    const auto available = index.getNumAvailable();

    if (available > 0)
        index.advanceRead(static_cast<int>(available));
}
