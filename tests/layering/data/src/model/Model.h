/*
 * Declares model(), also visible to whoever includes Sheet.h.
 */
#pragma once

int model();
