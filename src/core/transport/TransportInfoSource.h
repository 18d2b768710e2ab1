#pragma once

namespace transport
{
/** Whether the transport plays and where, as the editor shows it. Any thread. */
class TransportInfoSource
{
public:
    struct Info
    {
        bool playing = false;
        double position = 0.0; // quarter notes
    };

    virtual ~TransportInfoSource() = default;

    /** Both values of one slice, never one of each of two. */
    virtual Info getTransportInfo() const = 0;
};
} // namespace transport
