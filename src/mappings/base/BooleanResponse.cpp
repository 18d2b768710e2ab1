/*
 * Supplies the default state, off, for sinks that override nothing.
 */
#include "mappings/base/BooleanResponse.h"

namespace controller
{

bool BooleanResponse::getState() const
{
    return false;
}

} // namespace controller
