#pragma once

#include <cstdint>

namespace metre
{

/**
    Musical time at one play position: the tempo, the bar that holds it and the
    time-signature span in force. A plain value, copied whole; the default is
    the first bar of a 4/4 song at 120 BPM.
*/
struct Signature
{
    double bpm = 120.0;
    double barStart = 0.0;  // quarter notes from the song start
    double barLength = 4.0; // quarter notes
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
    std::int64_t sigStartTick = 0; // grid and sync tests count from here
};

/**
    Where operators get the musical time of the play position. The processor
    core implements it: the audio thread sets the record at every slice and
    patch tick, any thread may read a copy. Implementations hand the whole
    record out and in consistently.
*/
class SignatureSource
{
public:
    virtual ~SignatureSource() = default;
    virtual Signature getSignature() const = 0;
    virtual void setSignature(const Signature& signature) = 0;
};

/** One time-signature span of the bar timeline. A plain value. */
struct TimeSigSpan
{
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
    std::int32_t startBar = 0; // 0-based
    std::int64_t startTick = 0;
};

} // namespace metre
