#pragma once

#include "widgets/controls/AbstractRotary.h"

/**
    The mixer's value controls, over the toolkit's rotary model: they only
    paint and lay out, following the value the base holds; the users wrap the
    knobs and the fader in MappableComponent to make them mapping targets.
    The knobs read their value as lying between 0 and 1 whatever the range.
    Message thread.
*/

/** A channel strip's pan knob: its sweep grows from the top centre (0.5) towards either end. */
class PanSlider : public AbstractRotary
{
public:
    using AbstractRotary::AbstractRotary;

    void resized() override;

protected:
    void paintKnob(juce::Graphics& g) override;
};

/** A send's amount knob: its sweep grows from the left end of the track. */
class SendAmountRotary : public AbstractRotary
{
public:
    using AbstractRotary::AbstractRotary;

    void resized() override;

protected:
    void paintKnob(juce::Graphics& g) override;
};

/** The vertical volume fader of a channel strip and of the master: a track and a pointer at the value. */
class VuSlider : public AbstractRotary
{
public:
    using AbstractRotary::AbstractRotary;

    void resized() override;

protected:
    void paintKnob(juce::Graphics& g) override;
};

/** A value shown only as its editable text, centred over the whole control. */
class TextSlider : public AbstractRotary
{
public:
    explicit TextSlider(const LexicalConverter<double>* converter);

    void resized() override;

protected:
    juce::TextEditor* createValueBoxEditor() override;
};

/** The sends' text variant: smaller and left-aligned. */
class SendTextSlider : public TextSlider
{
public:
    using TextSlider::TextSlider;

protected:
    juce::TextEditor* createValueBoxEditor() override;
};

/**
    One vertical level bar over the component's whole size, for linear gains:
    green, turning yellow above -12 dB and red above 0 dB (plain grey when
    dim), and a one-pixel line at the peak when it lies above the level.
*/
void paintLevelBar(const juce::Component& meter, juce::Graphics& g, float level, float peak, bool dim);
