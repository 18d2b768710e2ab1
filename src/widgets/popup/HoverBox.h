#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/noncopyable.hpp>

#include <memory>

/**
    The small modal pop-up the editor opens next to a control: a dark
    one-pixel frame with a drop shadow round a content component it owns. It
    closes on Escape and, when asked, on a click outside it; JUCE's modal
    manager then deletes it with its content. When it goes, the keyboard focus
    returns to the component that had it when the box was made, if that still
    exists. Holders keep only the weak reference show returns. Message thread.
*/
class HoverBox : public juce::Component, private boost::noncopyable
{
public:
    /** Makes a box owning the content, at the position of bounds in the parent (its size follows the
        content plus 2), shows it modally with the keyboard focus, to be deleted when dismissed. The
        parent must not be null. */
    static juce::Component::SafePointer<HoverBox> show(juce::Component* content, juce::Component* parent,
                                                       const juce::Rectangle<int>& bounds,
                                                       bool dismissOnOutsideClick);

    /** Where to put a box for content of width × height beside the target, in the parent's coordinates:
        centred above the target, or below it when there is no room above, kept inside the parent's sides.
        The parent must not be null. */
    static juce::Rectangle<int> placeNear(juce::Component* parent, const juce::Rectangle<int>& target,
                                          int width, int height);

    /** The rectangle grown by one pixel on every side. */
    static juce::Rectangle<int> targetBounds(const juce::Rectangle<int>& r);

    ~HoverBox() override;

    juce::Component* getContent() const noexcept { return content.get(); }

    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void childBoundsChanged(juce::Component*) override;
    void inputAttemptWhenModal() override;

private:
    HoverBox(juce::Component* content, juce::Component* parent, const juce::Rectangle<int>& bounds,
             bool dismissOnOutsideClick);

    void dismiss();

    std::unique_ptr<juce::Component> content;
    bool dismissOnOutsideClick;
    juce::DropShadower shadower;
    juce::Component::SafePointer<juce::Component> previousFocus;
};

/** Ends the component's modal state with result 0 and hides it: the common way pop-ups and dialogs close. */
void closeModalComponent(juce::Component* component);
