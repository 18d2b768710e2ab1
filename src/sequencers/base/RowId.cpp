/*
 * Takes the row's id from its name's hash, so equal names share an id and different names can,
 * rarely, collide.
 */
#include "sequencers/base/RowId.h"

int rowIdOf(const juce::String& rowName) noexcept
{
    return rowName.hashCode();
}
