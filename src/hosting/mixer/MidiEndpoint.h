#pragma once

#include <juce_core/juce_core.h>

namespace mixer
{

/**
    Where a track's MIDI comes from or goes to: nothing, a node of the plug-in
    graph, the graph's MIDI output, a MIDI device by name, or the patch. Only
    the field that the kind uses takes part in comparisons.
*/
struct MidiEndpoint
{
    enum Kind
    {
        None = 0,
        GraphNode = 1,
        GraphMidiOutput = 2,
        Device = 3,
        Patch = 4
    };

    static constexpr int lastKind = Patch;

    int kind = None;
    int nodeId = 0;
    juce::String deviceName;

    bool operator==(const MidiEndpoint& other) const
    {
        if (kind != other.kind)
            return false;
        if (kind == GraphNode)
            return nodeId == other.nodeId;
        if (kind == Device)
            return deviceName == other.deviceName;
        return true;
    }

    bool operator!=(const MidiEndpoint& other) const { return !operator==(other); }
};

} // namespace mixer
