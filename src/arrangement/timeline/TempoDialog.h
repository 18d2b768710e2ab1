#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Body;
class StandardSpinner;

/**
    The small dialog that sets the tempo of one bar: a spinner of beats per
    minute (1 to 999 in steps of 0.01) with "OK" and "Cancel". "OK", or
    Return while the dialog holds the focus, records the tempo as one undo
    step; "Cancel", Escape and a click outside close it without one.

    It lives in the editor's hover box, which owns it. While it is shown it
    holds the body's busy count once, and gives it back exactly once however
    it closes. The body may go first: the dialog then only closes. Message
    thread.
*/
class TempoDialog : public juce::Component, private juce::Button::Listener
{
public:
    static constexpr int width = 262;
    static constexpr int height = 110;
    /** Half the width: the rows open the dialog centred on the pointer. */
    static constexpr int centreOffset = width / 2;

    /** The tempo stored at exactly that bar, or 120 when the bar has none. */
    static double initialTempo(Body& body, int bar);

    /**
        Shows the dialog for the bar with its top-left corner at the point
        (body coordinates), kept inside the editor's main component.
    */
    static void show(Body& body, int bar, juce::Point<int> point);

    TempoDialog(Body& body, int bar, double tempo);
    ~TempoDialog() override;

    int getBar() const noexcept { return bar; }
    StandardSpinner& getSpinner() const noexcept { return *spinner; }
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
    std::unique_ptr<juce::Label> title, caption;
    std::unique_ptr<StandardSpinner> spinner;
    std::unique_ptr<juce::TextButton> ok, cancel;

    JUCE_DECLARE_NON_COPYABLE(TempoDialog)
};

/**
    Where a metre dialog of that size goes for a point in the body: the point
    in the editor's main component, moved inside it, the size limited to it.
*/
juce::Rectangle<int> metreDialogBounds(Body& body, juce::Point<int> point, int width, int height);
