#pragma once

#include "timing/time/TimeSignature.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Body;
class StandardSpinner;

/**
    The small dialog that sets the time signature of one bar: a numerator
    spinner (1 to 127) and a denominator list ("1" to "32") with "OK" and
    "Cancel". "OK", or Return while the dialog holds the focus, records the
    signature as one undo step; "Cancel", Escape and a click outside close it
    without one.

    It lives in the editor's hover box, which owns it. While it is shown it
    holds the body's busy count once, and gives it back exactly once however
    it closes. The body may go first: the dialog then only closes. Message
    thread.
*/
class TimeSignatureDialog : public juce::Component, private juce::Button::Listener
{
public:
    static constexpr int width = 232;
    static constexpr int height = 140;
    /** Half the width: the rows open the dialog centred on the pointer. */
    static constexpr int centreOffset = width / 2;

    /** The signature stored at exactly that bar, or 4/4 when the bar has none. */
    static metre::TimeSignature initialSignature(Body& body, int bar);

    /**
        Shows the dialog for the bar with its top-left corner at the point
        (body coordinates), kept inside the editor's main component.
    */
    static void show(Body& body, int bar, juce::Point<int> point);

    TimeSignatureDialog(Body& body, int bar, metre::TimeSignature signature);
    ~TimeSignatureDialog() override;

    int getBar() const noexcept { return bar; }
    StandardSpinner& getNumerator() const noexcept { return *numerator; }
    juce::ComboBox& getDenominator() const noexcept { return *denominator; }
    juce::Label& getTitle() const noexcept { return *title; }
    juce::TextButton& getOkButton() const noexcept { return *ok; }
    juce::TextButton& getCancelButton() const noexcept { return *cancel; }

    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;

private:
    void buttonClicked(juce::Button*) override;
    void commit();
    void close();
    void releaseBody();

    juce::Component::SafePointer<Body> body;
    const int bar;
    bool released = false;
    std::unique_ptr<juce::Label> title, numeratorCaption, denominatorCaption;
    std::unique_ptr<StandardSpinner> numerator;
    std::unique_ptr<juce::ComboBox> denominator;
    std::unique_ptr<juce::TextButton> ok, cancel;

    JUCE_DECLARE_NON_COPYABLE(TimeSignatureDialog)
};
