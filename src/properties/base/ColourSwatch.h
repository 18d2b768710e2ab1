#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <vector>

/**
    The colour field of a colour row: a box showing the colour and a text field
    holding it in hexadecimal (six digits, eight with alpha). Clicking the box
    opens a colour picker, offering the default palette, in a pop-up inside the
    given parent.

    One use of the picker is one edit: listeners hear colourChangeStarted when
    it opens, colourChanged for every live value, and colourChangeEnded exactly
    once when it closes (by Escape, a click outside, another pop-up, or the
    swatch going away). Committing a typed colour is also one short edit. A
    typed text without the full count of digits is refused and the field shows
    the colour again. Message thread.
*/
class ColourSwatch : public juce::Component, private juce::TextEditor::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void colourChangeStarted(ColourSwatch&) {}
        virtual void colourChanged(ColourSwatch&, juce::Colour) {}
        virtual void colourChangeEnded(ColourSwatch&) {}
    };

    /** The picker opens inside popupParent, which must outlive the swatch's pop-ups. */
    ColourSwatch(bool hasAlpha, juce::Component& popupParent);
    ~ColourSwatch() override;

    /** Shows the colour and tells colourChanged when it differs; starts or ends no edit. */
    void setColour(juce::Colour colour);
    /** Shows the colour without telling anyone. */
    void showColour(juce::Colour colour);
    juce::Colour getColour() const noexcept { return colour; }

    void addListener(Listener* listener) { listeners.push_back(listener); }
    void removeListener(Listener* listener);

    /** Ends an edit still open, closing its pop-up. */
    void closePicker();
    void openPicker();
    bool isPickerOpen() const noexcept { return editOpen; }
    /** The open picker, or null. */
    juce::ColourSelector* getPicker() const;

    juce::TextEditor& getTextField() noexcept { return textField; }

    void resized() override;

private:
    class Box;
    class Picker;

    template <typename Call>
    void callListeners(Call&& call);
    void applyColour(juce::Colour c);
    void notifyChangeEnded();
    void commitTypedText();
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;

    const bool hasAlpha;
    juce::Component& popupParent;
    juce::Colour colour;
    std::unique_ptr<Box> box;
    juce::TextEditor textField;
    juce::Component::SafePointer<juce::CallOutBox> popup;
    juce::Component::SafePointer<Picker> picker;
    bool editOpen = false;
    std::vector<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE(ColourSwatch)
};
