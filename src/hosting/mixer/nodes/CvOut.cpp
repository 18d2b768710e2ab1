/*
 * Turns sparse level writes into one value per sample. Each channel records how far its row of the
 * buffer is filled and which level goes on from there, so a write first completes the stretch
 * before it and then replaces the level. A new buffer travels from prepare to takePrepared through
 * the queue, and after construction the levels pointer changes only there. The user counts are
 * independent of the levels and do not stop writes to a channel.
 */
#include "hosting/mixer/nodes/CvOut.h"

#include <cmath>

namespace mixer::nodes
{

CvOut::CvOut()
{
    // Posting and taking an empty buffer at once keeps the levels pointer valid before the first
    // prepare.
    prepared.post(std::make_unique<juce::AudioBuffer<float>>(numChannels, 0));
    levels = prepared.takeNewest();
}

void CvOut::prepare(int blockSize)
{
    auto buffer = std::make_unique<juce::AudioBuffer<float>>(numChannels, juce::jmax(0, blockSize));
    // A new AudioBuffer has undefined samples; clearing also sets the flag that beginBlock tests.
    buffer->clear();
    prepared.post(std::move(buffer));
}

void CvOut::takePrepared() noexcept
{
    // The entry in use is never freed by the queue, so a new one never comes at the same address.
    auto* newest = prepared.takeNewest();
    // The same pointer means nothing new was posted, so the held levels must survive.
    if (newest == levels)
        return;

    levels = newest;
    for (auto& channel : channels)
    {
        channel.filled = 0;
        channel.level = 0.0f;
    }
}

void CvOut::beginBlock() noexcept
{
    takePrepared();
    for (auto& channel : channels)
        channel.filled = 0;
    // Fetching a write pointer in hold drops the cleared flag, so a block after one without fills
    // skips this work.
    if (!levels->hasBeenCleared())
        levels->clear();
}

void CvOut::setLevel(int channel, float value, int samplePosition) noexcept
{
    // A NaN or infinity would stick in the smoothing filter's state for good, and a level far
    // outside the control range is never what a patch means: the output only ever sees -1..1.
    if (!isValid(channel) || !std::isfinite(value))
        return;

    // The old level must be written out before it is replaced. With level 0.2 filled to 0, a write
    // of 0.8 at 64 puts 0.2 in samples 0 to 63, and a later fillTo 256 puts 0.8 in 64 to 255.
    hold(channel, samplePosition);
    channels[static_cast<size_t>(channel)].level = juce::jlimit(-1.0f, 1.0f, value);
}

void CvOut::fillTo(int channel, int samplePosition) noexcept
{
    if (isValid(channel))
        hold(channel, samplePosition);
}

void CvOut::hold(int channel, int samplePosition) noexcept
{
    auto& record = channels[static_cast<size_t>(channel)];
    const int end = juce::jlimit(0, levels->getNumSamples(), samplePosition);
    if (record.filled < end)
        juce::FloatVectorOperations::fill(levels->getWritePointer(channel, record.filled), record.level,
                                          end - record.filled);
    // Set even when the position lies further back: after a fill to 64, a write at 32 makes the
    // next fill overwrite from 32.
    record.filled = end;
}

void CvOut::resetChannel(int channel) noexcept
{
    if (!isValid(channel))
        return;

    auto& record = channels[static_cast<size_t>(channel)];
    record.filled = 0;
    record.level = 0.0f;
}

int CvOut::getUsers(int channel) const noexcept
{
    return isValid(channel) ? channels[static_cast<size_t>(channel)].users.load() : 0;
}

void CvOut::addUser(int channel) noexcept
{
    if (isValid(channel))
        channels[static_cast<size_t>(channel)].users.fetch_add(1);
}

void CvOut::removeUser(int channel) noexcept
{
    if (isValid(channel))
        channels[static_cast<size_t>(channel)].users.fetch_sub(1);
}

std::vector<int> CvOut::getUsedChannels() const
{
    std::vector<int> used;
    for (int c = 0; c < numChannels; ++c)
        if (channels[static_cast<size_t>(c)].users.load() > 0)
            used.push_back(c);
    return used;
}

float CvOut::getLevel(int channel) const noexcept
{
    return isValid(channel) ? channels[static_cast<size_t>(channel)].level : 0.0f;
}

int CvOut::getFilled(int channel) const noexcept
{
    return isValid(channel) ? channels[static_cast<size_t>(channel)].filled : 0;
}

} // namespace mixer::nodes
