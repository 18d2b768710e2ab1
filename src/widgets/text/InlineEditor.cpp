/*
 * Opens a modal popup with a text editor over part of a parent component and reports the result to
 * a listener. show() sets up the new popup before it discards one that is still open. The popup's
 * callbacks for Return, Escape, focus loss and outside clicks end in close(), which reports first
 * and destroys the popup afterwards.
 */
#include "widgets/text/InlineEditor.h"

#include "widgets/lookandfeel/RYNLookAndFeel.h"

/** The popup: it keeps its text editor at its own size and ends the edit on its notifications. */
class InlineEditor::Contents : public juce::Component, public juce::TextEditor::Listener
{
public:
    explicit Contents(InlineEditor& ownerToUse) : owner(ownerToUse) {}

    ~Contents() override { editor.removeListener(this); }

    void resized() override { editor.setBounds(getLocalBounds()); }

    void inputAttemptWhenModal() override { owner.close(true); }

    // close() can destroy this popup, so these callbacks must not touch a member after it returns.
    void textEditorReturnKeyPressed(juce::TextEditor&) override { owner.close(true); }
    void textEditorEscapeKeyPressed(juce::TextEditor&) override { owner.close(false); }
    void textEditorFocusLost(juce::TextEditor&) override { owner.close(true); }

    juce::TextEditor editor{juce::String()};

private:
    InlineEditor& owner;
};

InlineEditor::InlineEditor(Listener& listenerToUse) : listener(listenerToUse) {}

InlineEditor::~InlineEditor()
{
    if (popup != nullptr)
        popup->exitModalState(0);
}

void InlineEditor::show(const juce::String& text, juce::Rectangle<int> area, bool multiLine,
                        juce::Component& parent, bool selectAll, const Options& options)
{
    // close() compares the confirmed text with this copy to tell whether it changed.
    initialText = text;

    auto previous = std::move(popup);
    popup = std::make_unique<Contents>(*this);
    popup->setAlwaysOnTop(true);

    auto& editor = popup->editor;
    editor.getProperties().set(RYNLookAndFeel::noHighlightProperty, true);

    parent.addAndMakeVisible(*popup);
    popup->setBounds(area);
    popup->addAndMakeVisible(editor);

    if (options.textColour)
        editor.setColour(juce::TextEditor::textColourId, *options.textColour);

    if (options.backgroundColour)
        editor.setColour(juce::TextEditor::backgroundColourId, *options.backgroundColour);

    if (options.justification)
        editor.setJustification(*options.justification);

    // Font and text colour apply to text added later, so both have to be set before setText().
    editor.setFont(options.font ? *options.font : regularFont());

    // A length of 0 means no limit, for when just the characters are restricted.
    if (options.allowedCharacters)
        editor.setInputRestrictions(options.maxLength.value_or(0), *options.allowedCharacters);
    else if (options.maxLength)
        editor.setInputRestrictions(*options.maxLength);

    editor.setMultiLine(multiLine, true);
    editor.setText(text, false);
    editor.addListener(popup.get());
    editor.setWantsKeyboardFocus(true);
    editor.setPopupMenuEnabled(false);
    editor.setBorder({});

    if (selectAll)
        editor.setHighlightedRegion({0, text.length()});

    editor.setBounds(popup->getLocalBounds());
    popup->repaint();
    // The last argument keeps the modal manager from deleting the popup, which the unique_ptr
    // owns.
    popup->enterModalState(false, nullptr, false);
    editor.grabKeyboardFocus();

    if (previous != nullptr)
    {
        // Without this, a late focus loss of the old editor would call close() and confirm the new
        // popup.
        previous->editor.removeListener(previous.get());
        previous->exitModalState(0);
    }
}

juce::TextEditor* InlineEditor::getTextEditor() const noexcept
{
    return popup != nullptr ? &popup->editor : nullptr;
}

bool InlineEditor::isEditing() const
{
    return popup != nullptr && popup->isCurrentlyModal();
}

void InlineEditor::close(bool confirm)
{
    if (popup == nullptr)
        return;

    // Copied first, because the listener may replace or destroy the popup during the report.
    const auto text = popup->editor.getText();
    listener.editingFinished(this, confirm && text != initialText, text);

    // The listener may have closed or reopened the editor meanwhile.
    if (popup == nullptr)
        return;

    popup->exitModalState(0);
    // popup becomes null before the contents are destroyed, so a further close() does nothing.
    auto closing = std::move(popup);
    closing->editor.removeListener(closing.get());
}
