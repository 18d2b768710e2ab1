/*
 * Declares sheet() and brings in model() for its includers.
 */
#pragma once

#include "model/Model.h"

int sheet();
