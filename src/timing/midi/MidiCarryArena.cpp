#include "timing/midi/MidiCarryArena.h"

MidiCarryArena::~MidiCarryArena() = default;

std::uint8_t* MidiCarryArena::take()
{
    const std::lock_guard<std::mutex> guard(lock);

    if (spare.empty())
    {
        // Left uninitialised, so that the chunk's pages are not touched before events are written.
        std::unique_ptr<std::uint8_t[]> chunk(new std::uint8_t[blockBytes * blocksPerChunk]);
        // Room for every block of every chunk, so that give() never allocates.
        spare.reserve((chunks.size() + 1) * blocksPerChunk);
        chunks.reserve(chunks.size() + 1);

        // Taken from the back: the first block goes first, so that blocks taken in a row lie in a row.
        for (int i = blocksPerChunk; --i >= 0;)
            spare.push_back(chunk.get() + static_cast<std::size_t>(i) * blockBytes);

        chunks.push_back(std::move(chunk));
    }

    auto* block = spare.back();
    spare.pop_back();
    return block;
}

void MidiCarryArena::give(std::uint8_t* block) noexcept
{
    if (block == nullptr)
        return;

    const std::lock_guard<std::mutex> guard(lock);
    spare.push_back(block);
}

int MidiCarryArena::getNumChunks() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(chunks.size());
}
