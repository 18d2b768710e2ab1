/*
 * Turns the transport position into text on each frame, and typed text back into a player
 * position. The standalone program uses the bar timeline for both, which is rebuilt from the
 * metre's time signatures at construction and on each change broadcast. In a host, the one
 * signature reported at that moment is used for the whole position.
 */
#include "ui/header/TickDisplay.h"

#include "core/WrapperType.h"
#include "timing/time/Metre.h"
#include "timing/time/MusicalTime.h"

TickDisplay::TickDisplay(Metre& metreToShow, transport::TransportInfoSource& transportSource,
                         metre::SignatureSource& signatureSource, PerFrame& frames,
                         PlayerControl& playerControl)
    : HeaderReadout(frames, Overflow::ellipsis), metre(metreToShow), transport(transportSource),
      signatures(signatureSource), player(playerControl)
{
    // The timeline must be filled here, since the listener hears only of later changes.
    timeline.rebuild(metre.getTimeSignatures());
    metre.addListener(this);
}

TickDisplay::~TickDisplay()
{
    metre.removeListener(this);
}

bool TickDisplay::isEditable() const
{
    return isStandaloneWrapper();
}

void TickDisplay::onFrame()
{
    const auto ticks = metre::quartersToTicks(transport.getTransportInfo().position);
    juce::String newText;

    if (isStandaloneWrapper())
    {
        newText = timeline.formatPosition(ticks, true);
    }
    else
    {
        const auto signature = signatures.getSignature();
        metre::TimeSigSpan span;
        // Each part falls back to 4 on its own, so a reported 3/0 is shown as 3/4.
        span.numerator = signature.numerator != 0 ? signature.numerator : 4;
        span.denominator = signature.denominator != 0 ? signature.denominator : 4;
        newText = metre::formatPosition(ticks, span, true);
    }

    if (newText == text)
        return;

    text = newText;
    repaint();
}

void TickDisplay::broadcasterChanged(Broadcaster&)
{
    timeline.rebuild(metre.getTimeSignatures());
    repaint();
}

void TickDisplay::mouseUp(const juce::MouseEvent& e)
{
    if (hitTest(e.x, e.y) && isEditable())
        showEditor();
}

void TickDisplay::applyTypedText(const juce::String& typed)
{
    // Text that cannot be parsed leaves the player where it is.
    if (const auto ticks = metre::parsePosition(typed, timeline))
        player.setPosition(metre::ticksToQuarters(*ticks));
}
