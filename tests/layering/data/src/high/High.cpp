/*
 * Doubles high(), which is 2 here, so twiceHigh() gives 4.
 */
#include "high/High.h"

int twiceHigh() { return 2 * high(); }
