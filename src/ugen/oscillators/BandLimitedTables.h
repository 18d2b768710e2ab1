#pragma once

/**
    The corrections that band-limit the oscillator's discontinuities: a
    band-limited unit step and its integral, the band-limited unit ramp, each
    minus its ideal form, 72 samples long at 64 sub-sample phases (entry index
    64 x tap + phase). The ideal edge lies between entries 255 and 256.

    The step starts as a minimum-phase band-limited step: a windowed sinc of 36
    zero crossings, cut off at 0.95 of the Nyquist frequency, Blackman-Harris
    window, made minimum-phase through its real cepstrum (taken on a transform
    long enough that the cepstrum does not wrap, so the step settles cleanly),
    integrated, with the ideal edge at its centroid. That step is then pinned
    to its reference values (the step at phase 0 of taps 1 .. 9, at entries
    255 and 256 and the edge slope; the ramp at phase 0 of taps 1 .. 9) by
    adding the smoothest correction, in the sense of the least energy above
    the Nyquist frequency, that meets them exactly and brings the ramp back
    to 0 where the step ends.

    The ramp at entry k is the step summed over entries 0 .. k (in samples,
    1/64 per entry) minus the ideal ramp, whose corner is at entry 256. Both
    tables are exactly 0 before entry 44; the step's correction ends at entry
    4576, and the ramp's is 0 from there on.

    Built once on first use; read-only afterwards, safe on any thread.
*/
struct BandLimitedTables
{
    static constexpr int taps = 72;
    static constexpr int phases = 64;
    static constexpr int size = taps * phases;
    static constexpr int edge = 256;

    struct StepEntry
    {
        float value;
        /** value[index + 1] - value[index]; at the edge, the slope of the smooth part. */
        float slope;
    };

    StepEntry step[size];
    /** One more entry than the step, 0, read only by the interpolation at the end. */
    float ramp[size + 1];

    /** The shared tables; the first call builds them (call it outside the audio thread). */
    static const BandLimitedTables& get();
};
