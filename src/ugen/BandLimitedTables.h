#pragma once

/**
    The corrections that band-limit the oscillator's discontinuities: a
    band-limited unit step and its integral, the band-limited unit ramp, each
    minus its ideal form, 72 samples long at 64 sub-sample phases (entry index
    64 x tap + phase). The ideal edge lies between entries 255 and 256.

    The step is a minimum-phase band-limited step (a windowed sinc of 36 zero
    crossings, cut off at 0.95 of the Nyquist frequency, Blackman-Harris window,
    made minimum-phase through its real cepstrum, integrated) whose ideal edge
    is placed at its centroid, so that the ramp's correction dies out as well.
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
