#pragma once

#include "timing/pools/AudioFile.h"

#include <juce_core/juce_core.h>

namespace audio
{
/** Source samples per thumbnail point of every waveform the audio pool view keeps. */
constexpr int samplesPerThumbnailSample = 512;

/**
    Whether a ".thumb" file is a complete waveform of audio with that format
    in JUCE's thumbnail layout: 512 samples a point, the audio's channels and
    length, read to its last point (as JUCE counts it complete), and exactly as many bytes as those points
   take. A file announcing more (or anything else) is not loaded, so nothing it claims decides what is
   allocated. Any thread.
*/
bool thumbnailFileFits(const juce::File& thumbnail, const AudioFile::Info& info);
} // namespace audio
