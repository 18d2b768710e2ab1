/*
 * Moves text between a controller and a text editor. Return in single-line mode and focus loss
 * lead to commitText(), which hands over a text that differs and then shows what the controller
 * made of it; a broadcast from the controller reloads the editor. The destructor makes a last
 * commit of its own unless the row is read-only or its input was dropped.
 */
#include "widgets/properties/TextProperty.h"

#include <exception>

// The editor must not be null: it is moved into the base class, and the reference is then taken
// from there.
TextProperty::TextProperty(const juce::String& name, int flags, std::unique_ptr<Controller> rowController,
                           std::unique_ptr<juce::TextEditor> editor, Access access, Mode rowMode)
    : PropertyEditor(name, flags, std::move(editor), 100, rowMode == Mode::multiLine ? 100 : 23),
      controller(std::move(rowController)), textEditor(static_cast<juce::TextEditor&>(*getEditorComponent())),
      readOnly(access == Access::readOnly), mode(rowMode)
{
    controller->addListener(this);

    if (mode == Mode::multiLine)
    {
        textEditor.setReturnKeyStartsNewLine(true);
        textEditor.setMultiLine(true, true);
        textEditor.setIndents(5, 3);
    }

    if (readOnly)
    {
        // Replaces the indents set for multi-line mode, so read-only text starts at 0 in both
        // modes instead of at 5.
        textEditor.setIndents(0, 3);
        textEditor.setReadOnly(true);
        textEditor.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        textEditor.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        textEditor.setMouseCursor(juce::MouseCursor::NormalCursor);
        textEditor.setWantsKeyboardFocus(false);
    }

    textEditor.setText(controller->getValue(), juce::dontSendNotification);
    textEditor.addListener(this);
}

TextProperty::~TextProperty()
{
    // Listening ends before the last commit, so a broadcast caused by setValue() cannot reach the
    // half-destroyed row.
    controller->removeListener(this);
    textEditor.removeListener(this);

    if (readOnly || dropped)
        return;

    // A destructor must not throw: when the model cannot be found any more, the typed text goes with it.
    try
    {
        if (textEditor.getText() != controller->getValue())
            controller->setValue(textEditor.getText());
    }
    catch (const std::exception&)
    {
    }
}

void TextProperty::commitText()
{
    if (readOnly || dropped)
        return;

    const auto text = textEditor.getText();

    if (text != controller->getValue())
    {
        controller->setValue(text);
        textEditor.setText(controller->getValue(), juce::dontSendNotification);
    }
}

void TextProperty::setText(const juce::String& text)
{
    if (text == controller->getValue())
        return;

    controller->setValue(text);
    textEditor.setText(controller->getValue(), juce::dontSendNotification);
}

void TextProperty::setTextToShowWhenEmpty(const juce::String& text)
{
    textEditor.setTextToShowWhenEmpty(text, textEditor.findColour(juce::TextEditor::textColourId));
}

void TextProperty::setReturnKeyStartsNewLine(bool startsNewLine)
{
    textEditor.setReturnKeyStartsNewLine(startsNewLine);
}

void TextProperty::resized()
{
    const auto area = getEditorBounds();
    // A 100 by 23 area gives a 96 by 22 editor; areas too small for the margins give 0 rather than
    // a negative size.
    textEditor.setBounds(area.getX(), area.getY(), juce::jmax(area.getWidth() - 4, 0),
                         juce::jmax(area.getHeight() - 1, 0));
}

void TextProperty::textEditorReturnKeyPressed(juce::TextEditor&)
{
    if (readOnly || mode == Mode::multiLine)
        return;

    // An empty range at the caret clears the selection without moving the caret.
    textEditor.setHighlightedRegion({textEditor.getCaretPosition(), textEditor.getCaretPosition()});
    commitText();
}

void TextProperty::textEditorFocusLost(juce::TextEditor&)
{
    if (readOnly)
        return;

    textEditor.setHighlightedRegion({textEditor.getCaretPosition(), textEditor.getCaretPosition()});
    commitText();
}

void TextProperty::broadcasterChanged(Broadcaster&)
{
    // This also replaces typed text that has not been committed yet.
    textEditor.setText(controller->getValue(), juce::dontSendNotification);
}
