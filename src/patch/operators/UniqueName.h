#pragma once

#include <juce_core/juce_core.h>

class Patch;

namespace operators
{
/** A name for a new module of the type that no operator of the patch, at any macro level, has yet. */
juce::String makeUniqueName(int type, const Patch& patch);
} // namespace operators
