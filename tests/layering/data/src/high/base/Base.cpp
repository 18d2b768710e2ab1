/*
 * Passes on the value of low() unchanged, here 1.
 */
#include "high/base/Base.h"

#include "low/Low.h"

int base() { return low(); }
