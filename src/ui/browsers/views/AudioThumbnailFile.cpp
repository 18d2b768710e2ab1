/*
 * Judges a stored waveform by its header and byte count alone, decoding none of its points. The
 * audio's format and the file's size are tested first, so the file is opened only if its size is
 * possible; the header fields are then read in stored order and compared with the audio and with
 * that size.
 */
#include "ui/browsers/views/AudioThumbnailFile.h"

namespace audio
{
namespace
{
// "jatm", points per sample, total and finished samples, points, channels, rate, 16 reserved bytes.
constexpr juce::int64 headerBytes = 4 + 4 + 8 + 8 + 4 + 4 + 4 + 16;
// Each point holds a minimum and a maximum byte per channel.
constexpr juce::int64 bytesPerPointAndChannel = 2;
constexpr int maxChannels = 64;
} // namespace

bool thumbnailFileFits(const juce::File& thumbnail, const AudioFile::Info& info)
{
    if (info.numChannels < 1 || info.numChannels > maxChannels || info.lengthInSamples <= 0)
        return false;

    const auto size = thumbnail.getSize();
    // Division drops a partial point and the 2 leaves room for it: 1000 samples allow 1000 / 512 +
    // 2 = 3 points.
    const auto mostPoints = info.lengthInSamples / samplesPerThumbnailSample + 2;

    if (size < headerBytes || size > headerBytes + mostPoints * info.numChannels * bytesPerPointAndChannel)
        return false;

    juce::FileInputStream in(thumbnail);

    if (!in.openedOk())
        return false;

    char magic[4] = {};

    if (in.read(magic, 4) != 4 || juce::String(magic, 4) != "jatm")
        return false;

    const auto perPoint = in.readInt();
    const auto total = in.readInt64();
    const auto finished = in.readInt64();
    const auto points = in.readInt();
    const auto channels = in.readInt();

    // For 100000 samples, finished may lie between 99488 and 100000.
    return perPoint == samplesPerThumbnailSample && total == info.lengthInSamples &&
           finished >= total - samplesPerThumbnailSample && finished <= total &&
           channels == info.numChannels && points >= 0 && points <= mostPoints &&
           size == headerBytes + static_cast<juce::int64>(points) * channels * bytesPerPointAndChannel;
}
} // namespace audio
