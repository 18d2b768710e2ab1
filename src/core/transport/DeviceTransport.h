#pragma once

/**
    The transport that an audio device may offer (a JACK server's, for one).
    Every query answers "none" unless a device layer overrides it. Called on
    the audio thread at the start of each device block, so implementations must
    not block.
*/
class DeviceTransport
{
public:
    virtual ~DeviceTransport() = default;

    virtual bool isTransportAvailable() const { return false; }
    virtual double getTempo() const { return 0.0; }
    /** In quarter notes. */
    virtual double getPosition() const { return 0.0; }
    virtual bool isPlaying() const { return false; }
};
