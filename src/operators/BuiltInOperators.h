#pragma once

class OperatorFactoryImpl;

namespace operators
{

/**
    Installs the creators of the built-in operator kinds this library holds:
    "MIDI input" (6), "MIDI output" (7), "print" (10), "macro" (14), "error"
    (260), "debug print" (303) and the collection, builder, sequence and
    string operators (registerCollectionOperators), and the routing, state and
    memory operators (registerFlowOperators), the loops, casts, type checks
    and debug operators (registerCheckOperators), the mapping endpoints
    (registerMappingOperators), the note shaping operators
    (registerNoteOperators), the scale operators (registerScaleOperators,
    with the scale library), the delay, swing, wait, repeat and thinning
    operators (registerDelayOperators), the transport, clock, metre and
    automation operators (registerTransportOperators, with the signature
    source and the automation values), the random generators
    (registerRandomOperators, with the core's generator), the MIDI message
    and input/output operators (registerMidiOperators) and the panel
    operators (registerPanelOperators). A kind whose service the core has not given
    the factory (the MIDI registries) makes no operator, so the patch refuses
    it. Message thread, once per factory.
*/
void registerBuiltInOperators(OperatorFactoryImpl& factory);

} // namespace operators
