/*
 * Passes on model(), whose declaration arrives by way of Sheet.h.
 */
#include "sheets/Sheet.h"

int sheet() { return model(); }
