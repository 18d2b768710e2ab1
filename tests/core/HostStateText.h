#pragma once

#include "core/document/HostState.h"

#include <juce_core/juce_core.h>

/** The host state that a host would hand back for the document written as XML text. */
inline juce::MemoryBlock stateOf(const juce::String& xml)
{
    juce::MemoryBlock block;
    hoststate::encode(*juce::parseXML(xml), block);
    return block;
}
