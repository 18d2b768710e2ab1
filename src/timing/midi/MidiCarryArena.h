#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

/**
    Hands out equal blocks of memory for MIDI events that readers hold over
    from one slice to the next, cut from large chunks that hold nothing else.

    Those blocks are large and rarely touched, while the objects around them
    (operators, their outlets, their cables) are small and read on every
    delivery: taken from the general heap one by one, the blocks would spread
    those objects over many pages. Here a chunk's pages stay untouched until
    events are written into them.

    Blocks are taken and given back on the message thread (or any thread but
    the audio thread: a mutex guards the lists); a given-back block is handed
    out again before a new chunk is made. Chunks live as long as the arena,
    which must outlive every block taken from it. Not copyable.
*/
class MidiCarryArena
{
public:
    static constexpr std::size_t blockBytes = 16384;
    static constexpr int blocksPerChunk = 32;

    MidiCarryArena() = default;
    ~MidiCarryArena();

    MidiCarryArena(const MidiCarryArena&) = delete;
    MidiCarryArena& operator=(const MidiCarryArena&) = delete;

    /** A block of blockBytes bytes. Throws std::bad_alloc when no chunk can be made. */
    std::uint8_t* take();

    /** Takes a block back for the next take(); null is ignored. */
    void give(std::uint8_t* block) noexcept;

    int getNumChunks() const;

private:
    mutable std::mutex lock;
    std::vector<std::unique_ptr<std::uint8_t[]>> chunks;
    std::vector<std::uint8_t*> spare;
};
