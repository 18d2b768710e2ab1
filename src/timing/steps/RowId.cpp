/*
 * Hashes a row name into its key; different names can share one.
 */
#include "timing/steps/RowId.h"

RowId rowIdOf(const juce::String& rowName) noexcept
{
    return rowName.hashCode();
}
