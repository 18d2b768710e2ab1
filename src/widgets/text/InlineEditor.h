#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

/**
    Lets the user type a new value in place: a borderless text editor popped
    up modally over an area of a parent component. Return, loss of focus and a
    click elsewhere confirm; Escape cancels. Each opening reports to the
    listener exactly once, before the popup goes; the owner decides what to do
    with the text.

    Displays keep one as a member and open it as often as needed; opening it
    again while open discards the first popup silently, and destroying it
    closes an open popup without a report. Message thread.
*/
class InlineEditor : public juce::TextEditor::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** changed: confirmed with a text that differs (exactly) from the one it opened with. */
        virtual void editingFinished(InlineEditor*, bool changed, const juce::String& text) = 0;
    };

    /** Optional settings of one opening; unset ones keep the defaults. */
    struct Options
    {
        std::optional<juce::Font> font;
        std::optional<juce::Colour> textColour;
        std::optional<juce::Colour> backgroundColour;
        std::optional<int> maxLength;
        std::optional<juce::String> allowedCharacters;
        std::optional<juce::Justification> justification;
    };

    /** The listener is borrowed and must outlive the editor. */
    explicit InlineEditor(Listener& listener);
    ~InlineEditor() override;

    /** Opens the popup over area (in parent's coordinates) with the text, taking the focus. */
    void show(const juce::String& text, juce::Rectangle<int> area, bool multiLine, juce::Component& parent,
              bool selectAll, const Options& options = {});

    /** The open popup's text editor, null while closed. */
    juce::TextEditor* getTextEditor() const noexcept;

    /** Ends an open popup as confirming (true) or cancelling does; nothing while closed. */
    void close(bool confirm);
    void commit() { close(true); }
    void cancel() { close(false); }

    /** A popup is open and is the current modal component. */
    bool isEditing() const;

private:
    class Contents;

    Listener& listener;
    juce::String initialText;
    std::unique_ptr<Contents> popup;

    JUCE_DECLARE_NON_COPYABLE(InlineEditor)
};
