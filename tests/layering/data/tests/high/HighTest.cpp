/*
 * Exits with 0 when high() is one above low(): 2 - 1 - 1.
 */
#include "Rig.h"

#include "low/Low.h"

int main() { return high() - low() - 1; }
