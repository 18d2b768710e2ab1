#pragma once

/**
    Sample buffers for audio blocks: 16-byte aligned float memory from the
    general heap, and copy and fill in unrolled blocks. Stateless; call from any
    thread (allocation only where the general heap is allowed).
*/
namespace audio
{

/** `bytes` bytes aligned to 16 bytes, or null when they cannot be had (or bytes is negative). */
float* allocateAligned(int bytes);

/** Frees memory from allocateAligned; null is ignored. */
void freeAligned(void* pointer);

/** Copies `bytes` bytes (samples × 4) forward between distinct buffers; nothing for 0 or less. */
void copyBlock(float* destination, const float* source, int bytes);

/** Sets `count` samples to `value`; nothing for 0 or less. */
void fillBlock(float* destination, float value, int count);

} // namespace audio
