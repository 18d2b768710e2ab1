#pragma once

#include <cstdint>

namespace dataflow
{

/**
    The record that travels with one patch tick through every send, receive
    and counted hook: the tick's time facts and the two limits that stop a
    runaway graph (nested receives and total calls).

    Built by the engine on the stack for each tick; audio thread only. Operators
    read playing, tick and sampleOffset to time what they do; Outlet::send
    counts calls and Operator::receive counts depth.
*/
class CallState
{
public:
    /** The engine's limits for one tick. */
    static constexpr std::int32_t defaultDepthLimit = 256;
    static constexpr std::int32_t defaultCallLimit = 2000000;

    CallState(std::int32_t depthLimitToUse, std::int32_t callLimitToUse, bool isPlaying,
              std::int64_t tickPosition, std::int32_t sampleOffsetInBlock) noexcept
        : depthLimit(depthLimitToUse), callLimit(callLimitToUse), playing(isPlaying), tick(tickPosition),
          sampleOffset(sampleOffsetInBlock)
    {
    }

    std::int32_t depthLimit;
    std::int32_t callLimit;
    bool playing;
    std::int64_t tick;
    std::int32_t sampleOffset;
    std::int32_t depth = 0;
    std::int32_t calls = 0;
    std::uint8_t flags[2] = {0, 0};
};

/**
    Puts the call state's depth back as it was when it was made, on every way out of the
    scope, exceptions included: the depth a receive counted up, and those of every receive a
    chain of last sends passed the value on to (Outlet::sendLast).
*/
class DepthKeeper
{
public:
    explicit DepthKeeper(CallState& stateToKeep) noexcept : state(stateToKeep), depth(stateToKeep.depth) {}
    ~DepthKeeper() { state.depth = depth; }

    DepthKeeper(const DepthKeeper&) = delete;
    DepthKeeper& operator=(const DepthKeeper&) = delete;

private:
    CallState& state;
    const std::int32_t depth;
};

} // namespace dataflow
