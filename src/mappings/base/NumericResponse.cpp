/*
 * Supplies the defaults: a value of 0, and proportions passed through as plain values.
 */
#include "mappings/base/NumericResponse.h"

namespace controller
{

double NumericResponse::getValue() const
{
    return 0.0;
}

double NumericResponse::fromNormalised(double proportion) const
{
    return proportion;
}

} // namespace controller
