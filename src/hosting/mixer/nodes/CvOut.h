#pragma once

#include "foundation/queues/SnapshotQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

namespace mixer::nodes
{

/**
    The levels of the control-voltage outputs: 32 channels, each holding the
    level last written to it until the next write, at sample resolution within
    the engine's block.

    Per block: beginBlock, then setLevel calls from the patch in sample order,
    then fillTo the block's length completes every channel. A channel keeps its
    level into the next block until it is written again.

    prepare runs on the message thread, also while the audio thread is
    running: it builds a new level buffer and hands it over through a lock-free
    queue; the audio side takes it at its next beginBlock (or takePrepared),
    and the buffer it left is freed by a later prepare or the destructor, on
    the message thread. beginBlock, takePrepared, setLevel, fillTo and
    getLevels run on the audio thread: no allocation, no locks. addUser,
    removeUser and getUsedChannels are atomic and may be called from any
    thread. A channel index outside 0 to 31 is ignored.
*/
class CvOut
{
public:
    static constexpr int numChannels = 32;

    /** Sized for blocks of zero samples until prepare. */
    CvOut();

    /** Message thread: hands the audio side a clear level buffer for blocks of up to
        blockSize samples; when it takes it, every channel starts again from level 0.
        Throws std::bad_alloc, changing nothing, when the buffer cannot be made. */
    void prepare(int blockSize);

    /** Audio thread: takes the buffer prepare handed over last, if it is new, and
        then starts every channel from level 0. */
    void takePrepared() noexcept;

    /** Starts a block: takes a newly prepared buffer; nothing of the block is
        filled yet and the level buffer is clear. */
    void beginBlock() noexcept;

    /**
        Holds the channel's current level up to the sample position (at most the
        level buffer's length, at least 0), then takes the value, clamped to
        -1..1, as the level from there on. A position below one already filled
        only moves the start. A value that is not finite is ignored: the level
        held before goes on.
    */
    void setLevel(int channel, float value, int samplePosition) noexcept;

    /** Holds the channel's current level up to the sample position, keeping the level. */
    void fillTo(int channel, int samplePosition) noexcept;

    /** Forgets the channel's level and this block's samples: it starts again from level 0. */
    void resetChannel(int channel) noexcept;

    void addUser(int channel) noexcept;
    void removeUser(int channel) noexcept;

    int getUsers(int channel) const noexcept;

    /** The channels with at least one user, ascending. Allocates: not for the audio thread. */
    std::vector<int> getUsedChannels() const;

    float getLevel(int channel) const noexcept;
    int getFilled(int channel) const noexcept;

    /** This block's levels, one buffer channel per CV channel. */
    const juce::AudioBuffer<float>& getLevels() const noexcept { return *levels; }

private:
    struct Channel
    {
        int filled = 0;
        float level = 0.0f;
        std::atomic<int> users{0};
    };

    static bool isValid(int channel) noexcept { return channel >= 0 && channel < numChannels; }
    void hold(int channel, int samplePosition) noexcept;

    SnapshotQueue<juce::AudioBuffer<float>> prepared;
    juce::AudioBuffer<float>* levels = nullptr; // the audio side's, taken from prepared
    std::array<Channel, numChannels> channels;
};

} // namespace mixer::nodes
