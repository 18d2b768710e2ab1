#pragma once

#include "timing/time/Signature.h"
#include "widgets/perframe/PerFrame.h"

#include <memory>

class ActionHandler;
class Metre;
class TempoComponent;
class TimeSignatureComponent;
class TransportSettings;

/** The factories of the header's metre displays; each returns a display the caller owns. */
namespace component
{

std::unique_ptr<TempoComponent> makeTempoComponent(Metre& metre, metre::SignatureSource& signatures,
                                                   PerFrame& perFrame, ActionHandler& actionHandler);

/** The numerator's display when numerator is true, else the denominator's. */
std::unique_ptr<TimeSignatureComponent> makeTimeSignatureComponent(bool numerator, Metre& metre,
                                                                   metre::SignatureSource& signatures,
                                                                   PerFrame& perFrame,
                                                                   ActionHandler& actionHandler,
                                                                   TransportSettings& transportSettings);

} // namespace component
