#pragma once

#include "timing/time/BarTimeline.h"

#include <cstdint>
#include <map>

namespace metre
{

/**
    The metre as the audio thread reads it: the bar timeline with the time
    signatures and tempos keyed by their start ticks. Built whole on the
    message thread after the Metre broadcasts (fromMetre) and read-only once
    published.
*/
struct MetreSnapshot
{
    BarTimeline bars;
    std::map<std::int64_t, TimeSignature> signaturesByTick;
    std::map<std::int64_t, double> temposByTick;
};

/** Each (bar, value) becomes (the bar's tick, value); a tick already present keeps its first value. */
std::map<std::int64_t, TimeSignature> timeSignaturesByTick(const std::map<int, TimeSignature>& signatures,
                                                           const BarTimeline& bars);
std::map<std::int64_t, double> temposByTick(const std::map<int, double>& tempos, const BarTimeline& bars);

/** A complete snapshot of the two maps of a Metre. Message thread. */
MetreSnapshot makeMetreSnapshot(const std::map<int, TimeSignature>& signatures,
                                const std::map<int, double>& tempos);

/**
    Fills the musical time at a play position in quarter notes. The maps must
    not be empty. Audio thread; allocates nothing.
*/
void signatureAt(double quarters, const BarTimeline& bars,
                 const std::map<std::int64_t, TimeSignature>& signatures,
                 const std::map<std::int64_t, double>& tempos, Signature& out) noexcept;

} // namespace metre
