/*
 * Builds the tempo and time-signature displays from the objects they work with, so that callers
 * need only the forward declarations in the header and not the component classes themselves.
 */
#include "ui/header/HeaderFactories.h"

#include "ui/header/TempoComponent.h"
#include "ui/header/TimeSignatureComponent.h"

namespace component
{

std::unique_ptr<TempoComponent> makeTempoComponent(Metre& metre, metre::SignatureSource& signatures,
                                                   PerFrame& perFrame, ActionHandler& actionHandler)
{
    return std::make_unique<TempoComponent>(metre, signatures, perFrame, actionHandler);
}

std::unique_ptr<TimeSignatureComponent> makeTimeSignatureComponent(bool numerator, Metre& metre,
                                                                   metre::SignatureSource& signatures,
                                                                   PerFrame& perFrame,
                                                                   ActionHandler& actionHandler,
                                                                   TransportSettings& transportSettings)
{
    // The flag is inverted on the way: a caller asking for the numerator passes true here, and the
    // constructor receives false. Keep the negation when changing either signature.
    return std::make_unique<TimeSignatureComponent>(!numerator, metre, signatures, perFrame, actionHandler,
                                                    transportSettings);
}

} // namespace component
