#pragma once

class OperatorFactoryImpl;

namespace operators
{

/**
    Installs the creators of the MIDI message operators (the pack and unpack
    pairs and the conversions) and of the operators that drive the mixer, the
    plug-in graph and the MIDI pool: "CV to audio out", "mixer parameter",
    "write to MIDI pool" and "MIDI player". Message thread, once per factory.
*/
void registerMidiOperators(OperatorFactoryImpl& factory);

} // namespace operators
