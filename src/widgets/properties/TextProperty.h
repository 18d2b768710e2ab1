#pragma once

#include "widgets/properties/PropertyEditor.h"

/**
    A text row: shows its controller's value in a text editor, reloads it when
    the controller broadcasts, and hands a changed text to the controller when
    the user commits it (Return, or focus loss; in multi-line mode only focus
    loss). The editor then shows the controller's value again, so a controller
    may normalise or refuse the text. A read-only row never commits.

    Destroying the row commits text still pending, so rebuilding a sheet while
    the user types keeps what was typed; a row whose model is gone
    (dropPendingInput(), or a lookup that fails) drops it instead. Message
    thread.
*/
class TextProperty : public PropertyEditor, private juce::TextEditor::Listener, private Broadcaster::Listener
{
public:
    /** The model behind a text row; broadcasts when its value changes from outside the row. */
    class Controller : public Broadcaster
    {
    public:
        /** The user committed a changed text; read-only models keep the default, which ignores it. */
        virtual void setValue(const juce::String&) {}
        virtual juce::String getValue() const = 0;
    };

    /** A controller that always gives the same text: for read-only rows. */
    class FixedStringController : public Controller
    {
    public:
        explicit FixedStringController(const juce::String& text) : text(text) {}
        juce::String getValue() const override { return text; }

    private:
        const juce::String text;
    };

    enum class Mode
    {
        singleLine = 0,
        multiLine = 1
    };

    enum class Access
    {
        editable,
        readOnly
    };

    /** Takes ownership of the controller and the editor. */
    TextProperty(const juce::String& name, int flags, std::unique_ptr<Controller> controller,
                 std::unique_ptr<juce::TextEditor> editor, Access access, Mode mode = Mode::singleLine);
    ~TextProperty() override;

    juce::TextEditor& getTextEditor() const noexcept { return textEditor; }
    Controller& getController() const noexcept { return *controller; }

    /** Commits the editor's text when it differs from the controller's value. */
    void commitText();
    /** Sets the controller's value to the text when it differs, then shows the controller's value. */
    void setText(const juce::String& text);
    void setTextToShowWhenEmpty(const juce::String& text);
    void setReturnKeyStartsNewLine(bool startsNewLine);

    void resized() override;
    void dropPendingInput() override { dropped = true; }

private:
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;
    void broadcasterChanged(Broadcaster&) override;

    std::unique_ptr<Controller> controller;
    juce::TextEditor& textEditor;
    const bool readOnly;
    const Mode mode;
    bool dropped = false;
};
