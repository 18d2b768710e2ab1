/*
 * Passes on the proxy's position, replacing only the time signature, and only inside a plug-in
 * host with useHostSignature at 0.
 */
#include "root/TavGraphPlayHead.h"

#include "core/WrapperType.h"

juce::Optional<juce::AudioPlayHead::PositionInfo> TavGraphPlayHead::getPosition() const
{
    auto position = proxy.getPosition();
    if (!position.hasValue() || isStandaloneWrapper())
        return position;

    if (useHostSignature.load() == 0)
        position->setTimeSignature(TimeSignature{signature.numerator, signature.denominator});
    return position;
}
