/*
 * Runs the life of an editable readout: it listens to the frame tick from construction to
 * destruction, opens an inline editor over itself, and passes the finished text to the subclass.
 * The subclass supplies the text and decides whether editing is allowed, which is asked again at
 * each step and not remembered.
 */
#include "ui/header/HeaderReadout.h"

#include "ui/header/DisplayLook.h"

HeaderReadout::HeaderReadout(PerFrame& frames, Overflow textOverflow)
    : perFrame(frames), overflow(textOverflow), font(displaylook::monospacedFont())
{
    setWantsKeyboardFocus(true);
    perFrame.addListener(this);
}

HeaderReadout::~HeaderReadout()
{
    perFrame.removeListener(this);
}

void HeaderReadout::mouseEnter(const juce::MouseEvent&)
{
    hover = isEditable();
    repaint();
}

void HeaderReadout::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

bool HeaderReadout::keyPressed(const juce::KeyPress& key)
{
    if (!isEditable() || key.getKeyCode() != juce::KeyPress::returnKey)
        return false;

    showEditor();
    return true;
}

void HeaderReadout::showEditor()
{
    if (!isEditable())
        return;

    hover = false;
    InlineEditor::Options options;
    options.justification = juce::Justification(juce::Justification::right);
    inlineEditor.show(getShownText(), getLocalBounds(), false, *this, true, options);

    if (auto* editor = inlineEditor.getTextEditor())
    {
        // This restyles the text already in the box, while setFont() covers what is typed next.
        editor->applyFontToAllText(font);
        editor->setFont(font);
    }
}

void HeaderReadout::editingFinished(InlineEditor*, bool changed, const juce::String& typed)
{
    // Editability is checked again because it may have ended while the box was open.
    if (changed && isEditable())
        applyTypedText(typed);

    grabKeyboardFocus();
    // This must follow grabKeyboardFocus(), whose focusGained() call reports a cause other than
    // Tab and would clear the flag.
    focusedByTab = true;
}

void HeaderReadout::paint(juce::Graphics& g)
{
    displaylook::paint(g, *this, getShownText(), font, hover, hasKeyboardFocus(false) && focusedByTab,
                       overflow == Overflow::ellipsis);
}

void HeaderReadout::focusGained(FocusChangeType cause)
{
    focusedByTab = cause == focusChangedByTabKey;
    repaint();
}

void HeaderReadout::focusLost(FocusChangeType)
{
    repaint();
}

void HeaderReadout::resized()
{
    font.setHeight(static_cast<float>(getHeight()));
}
