#pragma once

class CompoundAction;
class ControllerMappings;
class Patch;
namespace mixer
{
class Mixer;
}

/**
    Appends to the compound the edits that clear every reference to a node
    before it is removed: track inputs and outputs routed from or to it go to
    none and channel 0, a MIDI input taken from it back to the patch, a MIDI
    output sent to it to none, sends to it lose their destination, "mixer
    parameter" operators naming it get "plugin" 0 and "parameter" -1, and the
    controller mappings onto its targets are removed. Message thread.
*/
void addPluginDetachActions(CompoundAction& compound, mixer::Mixer& mixer, Patch& patch, int nodeId,
                            ControllerMappings& mappings);
