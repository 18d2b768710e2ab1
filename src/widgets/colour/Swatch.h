#pragma once

#include "foundation/notification/ListenerList.h"
#include "widgets/colour/ColourPicker.h"
#include "widgets/popup/HoverBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The colour field of the editors: a small box showing a colour (translucent
    ones over a checkerboard) and an optional text field holding it in
    hexadecimal (AARRGGBB with alpha, RRGGBB without). Clicking the box opens
    a ColourPicker with the default palette's 42 colours in a hover box beside
    the swatch.

    One use of the picker is one edit: listeners hear colourChangeStarted when
    it opens, colourChanged for every live colour, and colourChangeEnded
    exactly once when it closes (a double-click or Return in the picker,
    Escape, a click outside, another picker opening, or the swatch going
    away). A typed colour that differs is a short edit of its own. The owner
    stores the colour. Message thread.
*/
class Swatch : public juce::Component, public juce::TextEditor::Listener, public ColourPicker::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void colourChangeStarted(Swatch&) {}
        virtual void colourChanged(Swatch&, juce::Colour) {}
        virtual void colourChangeEnded(Swatch&) {}
    };

    /** The colour box: tells its listeners of a left-button release on it. Opaque. */
    class Palette : public juce::Component
    {
    public:
        class Listener
        {
        public:
            virtual ~Listener() = default;
            virtual void paletteClicked(Palette&) = 0;
        };

        void setColour(juce::Colour colour);
        juce::Colour getColour() const noexcept { return colour; }

        /** Appends, duplicates allowed; safe during a notification. */
        void addListener(Listener* listener) { listeners.add(listener); }
        /** Removes every entry of the listener; safe during a notification. */
        void removeListener(Listener* listener) { listeners.remove(listener); }

        void paint(juce::Graphics&) override;
        void mouseUp(const juce::MouseEvent&) override;

    private:
        juce::Colour colour;
        ListenerList<Listener> listeners;
    };

    /** Opens the swatch's picker when its box is clicked; registered with the box for the box's life. */
    class PaletteListener : public Palette::Listener
    {
    public:
        PaletteListener(Swatch& swatch, Palette& box);
        ~PaletteListener() override;
        void paletteClicked(Palette&) override;

    private:
        Swatch& swatch;
        Palette& box;
    };

    /** The command message that closes the pop-up once the picker's own handler has returned. */
    static constexpr int closePopupCommand = 256;

    /** The pop-up opens inside popupParent, which must not be null and must outlive the swatch's pop-ups. */
    Swatch(bool hasAlpha, juce::Component* popupParent);
    ~Swatch() override;

    /** When the colour differs, shows it and tells colourChanged; starts or ends no edit. */
    void setColour(juce::Colour colour);
    juce::Colour getColour() const noexcept { return colour; }

    void setSwatchVisible(bool visible);
    bool isSwatchVisible() const noexcept { return swatchVisible; }
    void setTextVisible(bool visible);
    bool isTextVisible() const noexcept { return textVisible; }

    /** Appends, duplicates allowed; safe during a notification. */
    void addListener(Listener* listener) { listeners.add(listener); }
    /** Removes every entry of the listener; safe during a notification. */
    void removeListener(Listener* listener) { listeners.remove(listener); }

    /** Tells colourChangeEnded while a pop-up exists; owners call it before they go, to end an open edit. */
    void notifyChangeEnded();

    /** Opens the picker as a click on the box does. */
    void openPicker();

    /** The colour a typed text stands for: the hexadecimal digits read left to right, the last eight
        counting, behind "FF" and made opaque without alpha. Never fails. */
    static juce::Colour parseColourText(const juce::String& text, bool hasAlpha);

    /** Null while hidden. */
    Palette* getPalette() const noexcept { return box.get(); }
    juce::TextEditor* getTextField() const noexcept { return textField.get(); }
    /** The open pop-up, or null. */
    HoverBox* getPopup() const noexcept { return popup.getComponent(); }
    /** The open picker, or null. */
    ColourPicker* getPicker() const;

    void resized() override;
    void handleCommandMessage(int commandId) override;

    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;

    void pickerColourChanged(ColourPicker&, juce::Colour) override;
    void pickerColourChosen(ColourPicker&, juce::Colour) override;
    void pickerClosing(ColourPicker&) override;

private:
    void rebuildChildren();
    void applyColour(juce::Colour c);
    void commitTypedText();
    void deletePopup();

    const bool hasAlpha;
    juce::Component* popupParent;
    juce::Colour colour;
    bool swatchVisible = true;
    bool textVisible = false;
    std::unique_ptr<Palette> box;
    std::unique_ptr<PaletteListener> boxListener;
    std::unique_ptr<juce::TextEditor> textField;
    juce::Component::SafePointer<HoverBox> popup;
    ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE(Swatch)
};
