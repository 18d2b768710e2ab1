#pragma once

#include "foundation/notification/ListenerList.h"
#include "widgets/buttons/PushButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace mivo
{
class SvgPushButton;
}

/**
    The program's search box: a pill-shaped field holding a one-line text
    editor and a magnifier button. It filters nothing itself: it forwards
    typing, Return, Escape, the up and down arrows and button clicks to its
    listeners, which search their own lists. Text changes, Return and Escape
    arrive through the editor's asynchronous command messages; the arrows and
    the button at once. Message thread.
*/
class SearchComponent : public juce::Component,
                        public juce::TextEditor::Listener,
                        public mivo::PushButton::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The whole text of the field after a change. */
        virtual void searchTextChanged(SearchComponent*, const juce::String& /*text*/) {}
        virtual void searchUpKeyPressed(SearchComponent*) {}
        virtual void searchDownKeyPressed(SearchComponent*) {}
        virtual void searchReturnKeyPressed(SearchComponent*) {}
        virtual void searchEscapeKeyPressed(SearchComponent*) {}
        /** The magnifier button was clicked. */
        virtual void searchButtonClicked(SearchComponent*) {}
    };

    /** The editor: the arrow keys go to the field's listeners instead of moving the caret. */
    class SpecialTextEditor : public juce::TextEditor
    {
    public:
        explicit SpecialTextEditor(SearchComponent& owner);
        bool keyPressed(const juce::KeyPress& key) override;
        /** Replaces the text and posts the editor's change message; nothing when the text is the same. */
        void replaceText(const juce::String& text);

    private:
        SearchComponent& owner;
    };

    SearchComponent();
    ~SearchComponent() override;

    /** Appends, duplicates allowed; safe during a notification. */
    void addListener(Listener* listener) { listeners.add(listener); }
    /** Removes every entry of the listener; safe during a notification. */
    void removeListener(Listener* listener) { listeners.remove(listener); }

    juce::String getText() const;
    /** Sets the text with a change message (listeners hear it when the editor delivers it) and focuses the
        editor. */
    void setText(const juce::String& text);

    /** True (the default): Escape and Return stop at the field after the listeners heard them; false: they
        also travel on to the parents' key handling. */
    void setEscapeAndReturnKeysConsumed(bool consumed);

    SpecialTextEditor& getEditor() noexcept { return *editor; }
    mivo::SvgPushButton& getButton() noexcept { return *button; }

    void textEditorTextChanged(juce::TextEditor&) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void pushButtonClicked(mivo::PushButton*) override;

    void paint(juce::Graphics&) override;
    void focusOfChildComponentChanged(FocusChangeType) override { repaint(); }
    void resized() override;

private:
    std::unique_ptr<SpecialTextEditor> editor;
    ListenerList<Listener> listeners;
    std::unique_ptr<mivo::SvgPushButton> button;
    juce::Colour fillColour;
    juce::Colour focusColour;

    JUCE_DECLARE_NON_COPYABLE(SearchComponent)
};
