#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Operator;

/**
    The editor of a step sequencer (types 1 to 4) as the panel and the context
    tab show it. This is its least form: a framed box naming the sequencer,
    until the sequencer editors land here. Message thread.
*/
class SequencerUi : public juce::Component
{
public:
    explicit SequencerUi(Operator& sequencer);

    void paint(juce::Graphics&) override;

private:
    Operator& sequencer;
};

/** The arpeggiator's editor (type 5), in the same least form. */
class ArpeggiatorUi : public juce::Component
{
public:
    explicit ArpeggiatorUi(Operator& arpeggiator);

    void paint(juce::Graphics&) override;

private:
    Operator& arpeggiator;
};
