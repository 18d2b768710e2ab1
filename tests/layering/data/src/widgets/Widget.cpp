/*
 * Returns the constant 1 without calling into another folder.
 */
#include "widgets/Widget.h"

int widget() { return 1; }
