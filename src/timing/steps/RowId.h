#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** The 32-bit key of a pattern row. */
using RowId = std::int32_t;

/**
    The id by which the sequencer editors name a row ("aux1Row",
    "velocity0Row", ...): the hash code of the row's name as JUCE computes it
    for a String. Independent of the patterns' persisted attribute names. Any
    thread.
*/
RowId rowIdOf(const juce::String& rowName) noexcept;
