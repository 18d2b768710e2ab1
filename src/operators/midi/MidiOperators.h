#pragma once

class OperatorFactoryImpl;

namespace operators
{

/**
    Installs the creators of the MIDI message operators: the pack and unpack
    pairs and the conversions. Message thread, once per factory.
*/
void registerMidiOperators(OperatorFactoryImpl& factory);

} // namespace operators
