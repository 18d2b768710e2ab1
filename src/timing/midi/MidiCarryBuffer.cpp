/*
 * Packs events one after another into a single run of bytes, first in the arena's block and later
 * in heap storage once the block is full. The data pointer names the storage in use, and used and
 * capacity always refer to it, so growing and swapping must change them together.
 */
#include "timing/midi/MidiCarryBuffer.h"

#include "timing/midi/MidiCarryArena.h"

#include <cstring>
#include <new>
#include <utility>

namespace
{
constexpr std::size_t eventHeaderBytes = sizeof(juce::int32) + sizeof(juce::uint16);
} // namespace

MidiCarryBuffer::MidiCarryBuffer(MidiCarryArena& arenaToUse)
    : arena(&arenaToUse), block(arenaToUse.take()), data(block), capacity(MidiCarryArena::blockBytes)
{
}

MidiCarryBuffer::~MidiCarryBuffer()
{
    // Growing leaves the block in place, so it is still returned here; grown frees its own memory.
    arena->give(block);
}

bool MidiCarryBuffer::add(const std::uint8_t* bytes, int numBytes, int samplePosition)
{
    if (numBytes <= 0)
        return true;

    // The length field has 16 bits, so 65,535 is the largest size it can record.
    if (numBytes > 0xffff)
        return false;

    const auto needed = used + eventHeaderBytes + static_cast<std::size_t>(numBytes);

    if (needed > capacity && !grow(needed))
        return false;

    auto* d = data + used;
    juce::writeUnaligned<juce::int32>(d, samplePosition);
    juce::writeUnaligned<juce::uint16>(d + sizeof(juce::int32), static_cast<juce::uint16>(numBytes));
    std::memcpy(d + eventHeaderBytes, bytes, static_cast<std::size_t>(numBytes));
    used = needed;
    return true;
}

bool MidiCarryBuffer::grow(std::size_t needed) noexcept
{
    // Doubling from 16384 for 40000 needed bytes passes 32768 and stops at 65536.
    auto newCapacity = capacity * 2;

    while (newCapacity < needed)
        newCapacity *= 2;

    std::unique_ptr<std::uint8_t[]> storage(new (std::nothrow) std::uint8_t[newCapacity]);

    if (storage == nullptr)
        return false;

    // The copy comes before the move, which frees any earlier grown storage that data still points
    // into.
    std::memcpy(storage.get(), data, used);
    grown = std::move(storage);
    data = grown.get();
    capacity = newCapacity;
    return true;
}

void MidiCarryBuffer::swapWith(MidiCarryBuffer& other) noexcept
{
    std::swap(arena, other.arena);
    std::swap(block, other.block);
    std::swap(grown, other.grown);
    std::swap(data, other.data);
    std::swap(used, other.used);
    std::swap(capacity, other.capacity);
}
