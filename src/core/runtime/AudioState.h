#pragma once

#include <atomic>

/**
    The processor core's record of audio state that the editor shows. The
    audio thread writes the load once per processed block; the editor reads it
    on its frame tick without a lock.
*/
struct AudioState
{
    /** The processing load in percent, kept between 0 and 100. */
    std::atomic<float> cpuLoad{0.0f};
};
