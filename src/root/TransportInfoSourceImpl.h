#pragma once

#include "core/transport/TransportInfoSource.h"
#include "foundation/queues/SpinFlag.h"

/** The transport summary the audio thread stores at every slice; readers on
    any thread copy both values under the same spin flag.
*/
class TransportInfoSourceImpl : public transport::TransportInfoSource
{
public:
    Info getTransportInfo() const override
    {
        const SpinFlag::Holder holder(spin);
        return info;
    }

    /** Audio thread. */
    void set(bool playing, double position) noexcept
    {
        const SpinFlag::Holder holder(spin);
        info.playing = playing;
        info.position = position;
    }

private:
    mutable SpinFlag spin;
    Info info;
};
