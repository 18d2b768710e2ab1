#pragma once

/**
    The control-voltage outputs as the patch writes them: 32 channels, each
    holding the level last written until the next write, at sample resolution
    within the engine's block. The mixer's CV output node implements it.

    setLevel runs on the audio thread (no allocation, no lock) and passes
    every level through the output's own limits: a level reaches the output
    only clamped to -1..1, and a value that is not finite is ignored. The use
    counts are atomic and may change on any thread. A channel index outside 0
    to 31 is ignored.
*/
class CvOutput
{
public:
    static constexpr int numChannels = 32;

    virtual ~CvOutput() = default;

    /** The channel holds its level up to the sample position, then takes the value from there on. */
    virtual void setLevel(int channel, float value, int samplePosition) noexcept = 0;

    virtual void addUser(int channel) noexcept = 0;
    virtual void removeUser(int channel) noexcept = 0;
};

/**
    Where the CV output operators find the outputs: the mixer, which owns the
    output node and routes the channels in use. Message thread, except
    getCvOutput, which any thread may call.
*/
class CvOutputSource
{
public:
    virtual ~CvOutputSource() = default;

    /** Null while there is no output node. */
    virtual CvOutput* getCvOutput() const noexcept = 0;

    /** The channels in use changed: the source routes them anew, soon and once however often it is told. */
    virtual void cvChannelsChanged() = 0;
};
