/*
 * Turns an error, given as an enum value or a plain number, into its fixed message.
 */
#include "patch/dataflow/DataflowErrors.h"

namespace dataflow
{

namespace
{
// Indexed by the value of Error, so the order must match the enum: divisionByZero is 4 and
// texts[4] is "division by zero". Too few entries would still compile and leave null pointers at
// the end.
const char* const texts[numErrors] = {"array is not homogeneous",
                                      "incompatible types",
                                      "missing argument",
                                      "source is not a collection",
                                      "division by zero",
                                      "value is not in the function's domain",
                                      "value has no exact integer representation",
                                      "call recursion depth exceeded",
                                      "call count exceeded",
                                      "invalid index",
                                      "index out of range",
                                      "cannot perform operation on an empty array",
                                      "cannot perform operation on collections of different sizes",
                                      "unexpected size specified",
                                      "unexpected token type"};
} // namespace

const char* errorText(int index) noexcept
{
    // Valid numbers run from 0 to 14; both -1 and 15 give the empty text.
    return index >= 0 && index < numErrors ? texts[index] : "";
}

const char* errorText(Error error) noexcept
{
    return errorText(static_cast<int>(error));
}

} // namespace dataflow
