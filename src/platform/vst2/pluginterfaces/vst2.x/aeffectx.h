// The extended declarations live in the same header as the basic ones.
#pragma once
#include "aeffect.h"
