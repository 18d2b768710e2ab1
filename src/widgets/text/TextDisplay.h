#pragma once

#include "foundation/notification/ListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    Shows a text in one line (vertically centred, cut with an ellipsis) or
    wrapped over several lines with a vertical scroll bar that appears only
    while the text does not fit. The owner may open an in-place editor over
    it: Return or a click outside accepts, Escape cancels; an accepted text
    that differs is stored and told to the listeners. Message thread.
*/
class TextDisplay : public juce::Component,
                    public juce::ScrollBar::Listener,
                    public juce::TextEditor::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void textDisplayChanged(TextDisplay&, const juce::String& newText) = 0;
    };

    /** The command that selects the editor's text once it is shown. */
    static constexpr int selectAllCommand = 4096;
    /** Pixels per scroll-bar step. */
    static constexpr double scrollStep = 16.0;

    TextDisplay();
    ~TextDisplay() override;

    /** Stores (even when equal), lays out and repaints; nobody is told. */
    void setText(const juce::String& text);
    /** Shown while the text is empty. */
    void setEmptyText(const juce::String& text);
    void setFont(juce::Font font);
    /** JUCE justification flags, single-line mode only. */
    void setJustification(int flags);
    void setBorder(int horizontal, int vertical);
    /** Takes effect at the next layout. */
    void setMultiLine(bool multiLine) noexcept { this->multiLine = multiLine; }
    void setTextColour(juce::Colour colour);
    void setBackgroundColour(juce::Colour colour);
    void setScrollBarEnabled(bool enabled);

    void showEditor();
    void hideEditor(bool commit);

    const juce::String& getText() const noexcept { return text; }
    const juce::String& getDisplayedText() const noexcept;
    bool isMultiLine() const noexcept { return multiLine; }

    /** The scroll bar while the multi-line text does not fit, else null. */
    juce::ScrollBar* getScrollBar() const noexcept { return scrollBar.get(); }
    /** The open editor, else null. */
    juce::TextEditor* getEditor() const noexcept { return editor.get(); }

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;
    void resized() override;
    void handleCommandMessage(int commandId) override;
    void inputAttemptWhenModal() override;
    void scrollBarMoved(juce::ScrollBar*, double) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;

private:
    juce::Rectangle<int> getTextArea() const;
    void relayout();
    void layoutGlyphs(float lineWidth);
    std::unique_ptr<juce::TextEditor> makeEditor() const;
    void closeEditor(bool commit);
    void commitText(const juce::String& newText);

    ListenerList<Listener> listeners;
    juce::Font font;
    int justification = juce::Justification::centredLeft;
    juce::Colour textColour{0xff323232};
    juce::Colour backgroundColour;
    int horizontalBorder = 4;
    int verticalBorder = 3;
    juce::String text;
    juce::String emptyText;
    bool multiLine = false;
    std::unique_ptr<juce::ScrollBar> scrollBar;
    juce::GlyphArrangement glyphs;
    bool scrollBarEnabled = true;
    std::unique_ptr<juce::TextEditor> editor;

    JUCE_DECLARE_NON_COPYABLE(TextDisplay)
};
