#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <memory>

class Body;

/**
    What the tempo and time-signature dialogs share: the title "Bar <n>
    <change>", "OK" and "Cancel". "OK", or Return while the dialog holds the
    focus, records the dialog's value as one undo step; "Cancel", Escape and
    a click outside close it without one.

    It lives in the editor's hover box, which owns it. While it is shown it
    holds the body's busy count once, and gives it back exactly once however
    it closes. The body may go first: the dialog then only closes. Message
    thread.
*/
class MetreDialog : public juce::Component, private juce::Button::Listener
{
public:
    ~MetreDialog() override;

    int getBar() const noexcept { return bar; }
    juce::Label& getTitle() const noexcept { return *title; }
    juce::TextButton& getOkButton() const noexcept { return *ok; }
    juce::TextButton& getCancelButton() const noexcept { return *cancel; }

    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;

protected:
    /** Sized width by height, with the title at the top left and the buttons at the bottom right. */
    MetreDialog(Body& body, int bar, const juce::String& changeName, int width, int height);

    /** Adds and shows the title, then the fields, then the buttons, in that order of children. */
    void addAndMakeVisibleWithFields(std::initializer_list<juce::Component*> fields);

    /**
        Holds the body and shows the dialog in the editor's hover box with its top-left corner at the
        point (body coordinates), kept inside the editor's main component.
    */
    static void showForBody(Body& body, std::unique_ptr<MetreDialog> dialog, juce::Point<int> point);

private:
    /** Records what the fields say as one undo step. */
    virtual void record(Body& body) = 0;

    void buttonClicked(juce::Button*) override;
    void commit();
    void close();
    void releaseBody();

    juce::Component::SafePointer<Body> body;
    const int bar;
    bool released = false;
    std::unique_ptr<juce::Label> title;
    std::unique_ptr<juce::TextButton> ok, cancel;

    JUCE_DECLARE_NON_COPYABLE(MetreDialog)
};

/**
    Where a metre dialog of that size goes for a point in the body: the point
    in the editor's main component, moved inside it, the size limited to it.
*/
juce::Rectangle<int> metreDialogBounds(Body& body, juce::Point<int> point, int width, int height);
