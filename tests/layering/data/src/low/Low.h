/*
 * Declares low(), which High.h needs for its inline function.
 */
#pragma once

int low();
