/*
 * Returns the constant 2, which sheet() passes on unchanged.
 */
#include "model/Model.h"

int model() { return 2; }
