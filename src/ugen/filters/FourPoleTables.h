#pragma once

/**
    The coefficient tables of the four-pole filter: integrator gain and damping
    of its two sections over 11 resonances (rows, 0 to 1) by 11 normalised
    frequencies (columns, 0 to 1). Built once, on first use, from the rows that
    fix their shape; read-only afterwards and safe to read from any thread.
*/
struct FourPoleTables
{
    static constexpr int rows = 11;
    static constexpr int columns = 11;

    /** One table, with a zero column and a zero row beyond the edges for reads at weight 0. */
    using Table = float[rows + 1][columns + 1];

    Table g1, k1, g2, k2;

    /** The shared tables; the first call builds them (call it outside the audio thread). */
    static const FourPoleTables& get();
};
