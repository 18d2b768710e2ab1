/*
 * Builds high() on low(), one above it: 1 gives 2.
 */
#pragma once

#include "low/Low.h"

inline int high() { return low() + 1; }
