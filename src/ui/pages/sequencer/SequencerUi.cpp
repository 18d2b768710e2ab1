/*
 * Draws a framed box with the operator's name for both editors through one shared helper. Each
 * editor keeps a reference to its operator and asks for the name at every paint, so the operator
 * must outlive the component.
 */
#include "ui/pages/sequencer/SequencerUi.h"

#include "patch/operators/Operator.h"

namespace
{
void paintNamedBox(juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& name)
{
    g.fillAll(juce::Colour(0xff2c2c34));
    g.setColour(juce::Colour(0xff808080));
    g.drawRect(bounds, 1);
    g.setColour(juce::Colour(0xffe0e0e0));
    g.drawText(name, bounds.reduced(6), juce::Justification::centred, true);
}
} // namespace

SequencerUi::SequencerUi(Operator& sequencer) : sequencer(sequencer) {}

void SequencerUi::paint(juce::Graphics& g)
{
    paintNamedBox(g, getLocalBounds(), sequencer.getName());
}

ArpeggiatorUi::ArpeggiatorUi(Operator& arpeggiator) : arpeggiator(arpeggiator) {}

void ArpeggiatorUi::paint(juce::Graphics& g)
{
    paintNamedBox(g, getLocalBounds(), arpeggiator.getName());
}
