/*
 * Tries the sources in order and returns the first pattern found; a chosen index that the snapshot
 * lacks falls through to the position's pattern.
 */
#include "sequencers/PatternResolver.h"

#include "patterns/Patterns.h"
#include "sequencers/SeqPositionCalc.h"

Pattern* PatternResolver::resolve() const noexcept
{
    if (snapshot != nullptr && patternIndex >= 0)
        if (auto* chosen = snapshot->find(patternIndex))
            return chosen;

    if (auto* current = position.currentPattern())
        return current;

    if (auto* pending = position.getSetter().getPending())
        return pending;

    return snapshot != nullptr ? snapshot->getSelectedPattern() : nullptr;
}
