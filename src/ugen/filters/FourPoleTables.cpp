/*
 * Builds the gain and damping tables of the four-pole filter from a few fixed rows. get() runs
 * build() on its first call, which fills the rows between the fixed ones, and later calls return
 * the same tables.
 */
#include "ugen/filters/FourPoleTables.h"

#include <cmath>

namespace
{
using Row = float[FourPoleTables::columns];

// The rows that fix the tables' shape; the rows between them follow by interpolation
// over resonance: linear for the gains, geometric for the dampings, which fall steeply.
constexpr Row g1Row0 = {0.0f,    0.6240f, 1.0648f, 1.4947f, 1.4947f, 1.4947f,
                        1.4947f, 1.4947f, 1.4947f, 1.4947f, 1.4947f};
constexpr Row g1Row10 = {0.0f,    0.7446f, 1.2921f, 1.5153f, 1.5153f, 1.5153f,
                         1.5153f, 1.5153f, 1.5153f, 1.5153f, 1.5153f};
constexpr Row k1Row0 = {2.1072f, 1.4260f, 0.9579f, 0.5118f, 0.5118f, 0.5118f,
                        0.5118f, 0.5118f, 0.5118f, 0.5118f, 0.5118f};
constexpr Row k1Row10 = {1.9591f, 1.2391f, 0.7027f, 0.4822f, 0.4822f, 0.4822f,
                         0.4822f, 0.4822f, 0.4822f, 0.4822f, 0.4822f};
constexpr Row g2Row0 = {0.0f,    0.0663f, 0.1254f, 0.1790f, 0.2281f, 0.2735f,
                        0.3160f, 0.3559f, 0.3938f, 0.4299f, 0.4646f};
constexpr Row g2Row10 = {0.0f,    0.3124f, 0.6171f, 0.9066f, 1.1738f, 1.4122f,
                         1.6159f, 1.7801f, 1.9006f, 1.9016f, 1.9016f};
constexpr Row k2Row0 = {3.7269f, 3.5091f, 3.3160f, 3.1480f, 2.9997f, 2.8671f,
                        2.7474f, 2.6381f, 2.5376f, 2.4445f, 2.3576f};
// A fixed middle row splits this table into two curves, one on each side of row 5.
constexpr Row k2Row5 = {0.3772f, 0.3661f, 0.3511f, 0.3325f, 0.3109f, 0.2865f,
                        0.2596f, 0.2302f, 0.1983f, 0.1641f, 0.1273f};
constexpr Row k2Row10 = {0.2017f, 0.0017f, 0.0016f, 0.0015f, 0.0014f, 0.0012f,
                         0.0010f, 0.0008f, 0.0005f, 0.0005f, 0.0005f};

// Suits the gains, whose first column is 0 and could not be a divisor. In g1, column 1 of row 5 is
// halfway between 0.6240 and 0.7446, which is 0.6843.
void fillLinear(FourPoleTables::Table& t, const Row& first, const Row& last)
{
    for (int i = 0; i < FourPoleTables::rows; ++i)
    {
        const float w = static_cast<float>(i) / 10.0f;

        for (int j = 0; j < FourPoleTables::columns; ++j)
            t[i][j] = i == 10 ? last[j] : first[j] + (last[j] - first[j]) * w;
    }
}

// Multiplies by an equal ratio from row to row, so the entries of the first row must not be 0 and
// toRow must lie above fromRow. In k1, column 0 of row 5 is the geometric mean of 2.1072 and
// 1.9591, about 2.0318.
void fillGeometric(FourPoleTables::Table& t, int fromRow, const Row& from, int toRow, const Row& to)
{
    for (int i = fromRow; i <= toRow; ++i)
    {
        const double w = static_cast<double>(i - fromRow) / static_cast<double>(toRow - fromRow);

        for (int j = 0; j < FourPoleTables::columns; ++j)
            t[i][j] = i == toRow     ? to[j]
                      : i == fromRow ? from[j]
                                     : static_cast<float>(from[j] * std::pow(to[j] / from[j], w));
    }
}

FourPoleTables build()
{
    // The braces zero the tables, including the extra row and column that the fills leave
    // untouched.
    FourPoleTables tables{};
    fillLinear(tables.g1, g1Row0, g1Row10);
    fillGeometric(tables.k1, 0, k1Row0, 10, k1Row10);
    fillLinear(tables.g2, g2Row0, g2Row10);
    fillGeometric(tables.k2, 0, k2Row0, 5, k2Row5);
    // Row 5 is written by both calls with the same values, so the two curves join there.
    fillGeometric(tables.k2, 5, k2Row5, 10, k2Row10);
    return tables;
}
} // namespace

const FourPoleTables& FourPoleTables::get()
{
    // The language runs this initialisation once, even if several threads arrive together.
    static const FourPoleTables tables = build();
    return tables;
}
