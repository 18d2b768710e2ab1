#pragma once

#include <atomic>

namespace module
{

/**
    Shared by an operator's sink provider and every sink made for it. Sinks live
    inside mappings and may outlive the operator; the provider cuts the link when
    the operator leaves the patch (and again when it is destroyed), and from then
    on a sink touches nothing of the operator: setters do nothing and getters
    answer what the sink kept. Cut on the message thread before the operator's
    last runtime snapshot is gone, so a sink call in flight on the audio thread
    still finds the operator alive.
*/
class SinkLink
{
public:
    /** Any thread. */
    bool isLive() const noexcept { return live.load(std::memory_order_seq_cst); }

    /** Message thread. */
    void cut() noexcept { live.store(false, std::memory_order_seq_cst); }

private:
    std::atomic<bool> live{true};
};

} // namespace module
