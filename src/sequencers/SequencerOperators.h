#pragma once

class OperatorFactoryImpl;

namespace sequencers
{

/** Installs the creators of the mono (1), aux (2), poly (3) and grid (4) step sequencers and the arpeggiator
 * (5). Message thread. */
void registerSequencerOperators(OperatorFactoryImpl& factory);

} // namespace sequencers
