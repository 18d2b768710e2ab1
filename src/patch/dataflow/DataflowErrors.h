#pragma once

namespace dataflow
{

/** The run-time errors every operator shares, numbered as the console table. */
enum class Error
{
    arrayNotHomogeneous = 0,
    incompatibleTypes,
    missingArgument,
    sourceNotCollection,
    divisionByZero,
    outsideDomain,
    noExactInteger,
    recursionDepthExceeded,
    callCountExceeded,
    invalidIndex,
    indexOutOfRange,
    emptyArray,
    differentSizes,
    unexpectedSize,
    unexpectedToken
};

constexpr int numErrors = 15;

/** The fixed message of an error ("missing argument", "call count exceeded", ...);
    the empty text for a number outside the table. Any thread; static storage. */
const char* errorText(Error error) noexcept;
const char* errorText(int index) noexcept;

} // namespace dataflow
