#pragma once

#include <atomic>
#include <cstdint>

/**
    The processor core's record of what block processing left behind. The
    audio thread writes it once per processed block; the editor reads it on its
    frame tick and other threads read it, all without a lock.
*/
struct AudioState
{
    /** Whether the core is prepared for playback: set when prepared, cleared when released (a host that
        suspends the plug-in releases it). */
    std::atomic<bool> running{false};
    /** The processing load in percent, kept between 0 and 100. */
    std::atomic<float> cpuLoad{0.0f};
    /** The engine's voices in use after the last block; the audio thread owns the voices. */
    std::atomic<int> activeVoices{0};
    /** The blocks processed so far. */
    std::atomic<std::int64_t> processedBlocks{0};
    /** The thread that processed the last block, so that its engine posts take the audio thread's path. */
    std::atomic<void*> audioThread{nullptr};
};
