/*
 * Joins a text editor and a button into one source of search events. The editor sees a key first:
 * up and down go straight to the listeners, and the rest goes to juce::TextEditor, whose callbacks
 * come back to this component and are passed on. Text set by the program takes the same way as
 * typed text, through replaceText and textEditorTextChanged. The component paints the pill itself,
 * behind an editor with transparent colours.
 */
#include "widgets/controls/SearchComponent.h"

#include "foundation/resources/FontHolder.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/gfx/Icons.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <algorithm>
#include <cmath>

SearchComponent::SpecialTextEditor::SpecialTextEditor(SearchComponent& ownerToUse)
    : juce::TextEditor({}, 0), owner(ownerToUse)
{
}

bool SearchComponent::SpecialTextEditor::keyPressed(const juce::KeyPress& key)
{
    // isKeyCode ignores modifiers, so Shift or Ctrl with the arrow counts too. Returning true
    // keeps the key from the caret and from the parents.
    if (key.isKeyCode(juce::KeyPress::upKey))
    {
        owner.listeners.call([this](SearchComponent::Listener& l) { l.searchUpKeyPressed(&owner); });
        return true;
    }

    if (key.isKeyCode(juce::KeyPress::downKey))
    {
        owner.listeners.call([this](SearchComponent::Listener& l) { l.searchDownKeyPressed(&owner); });
        return true;
    }

    return juce::TextEditor::keyPressed(key);
}

void SearchComponent::SpecialTextEditor::replaceText(const juce::String& text)
{
    if (text == getText())
        return;
    // Not setText(text, true): that also stores the text in the editor's Value, whose listener call
    // arrives later and puts this text back over whatever was typed in the meantime. A search that
    // opens on a typed letter gets the next letters before that call.
    setText(text, false);
    // setText with false announces nothing, so the change is announced here.
    textChanged();
}

SearchComponent::SearchComponent()
{
    editor = std::make_unique<SpecialTextEditor>(*this);
    editor->setColour(juce::TextEditor::backgroundColourId, juce::Colour());
    button = std::make_unique<mivo::SvgPushButton>();

    // No parent yet: these are the application's default look-and-feel's colours.
    fillColour = findColour(juce::TextEditor::backgroundColourId);
    // Both colours are read from this component, not from the editor, whose own are made
    // transparent so that paint alone draws the field.
    focusColour = findColour(juce::TextEditor::focusedOutlineColourId);

    // Without a FontHolder the editor keeps its default font.
    if (auto* fonts = FontHolder::getInstance())
        editor->setFont(fonts->getRegularFont());

    editor->addListener(this);
    editor->setIndents(5, 3);
    editor->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible(*editor);

    button->setImage(0, loadIcon("framework/search.svg", getStyleColour(9)));
    button->setImage(1, loadIcon("framework/search.svg", getStyleColour(10)));
    button->setImage(2, loadIcon("framework/search.svg", getStyleColour(10)));
    // A click on the button leaves the keyboard focus where it is, so typing can go on.
    button->setWantsKeyboardFocus(false);
    button->addListener(this);
    addAndMakeVisible(*button);
}

SearchComponent::~SearchComponent()
{
    button->removeListener(this);
    editor->removeListener(this);
    button.reset();
    // The editor refers to this object's listener list, which is declared after it and would
    // otherwise be destroyed before it; the reset makes the editor go first.
    editor.reset();
}

juce::String SearchComponent::getText() const
{
    return editor->getText();
}

void SearchComponent::setText(const juce::String& text)
{
    editor->replaceText(text);
    editor->grabKeyboardFocus();
}

void SearchComponent::setEscapeAndReturnKeysConsumed(bool consumed)
{
    editor->setEscapeAndReturnKeysConsumed(consumed);
}

void SearchComponent::textEditorTextChanged(juce::TextEditor&)
{
    // Read when the message arrives, so the listeners get the text as it is now, even if more was
    // typed since the change.
    const auto text = editor->getText();
    listeners.call([this, &text](Listener& l) { l.searchTextChanged(this, text); });
}

void SearchComponent::textEditorReturnKeyPressed(juce::TextEditor&)
{
    listeners.call([this](Listener& l) { l.searchReturnKeyPressed(this); });
}

void SearchComponent::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    listeners.call([this](Listener& l) { l.searchEscapeKeyPressed(this); });
}

void SearchComponent::pushButtonClicked(mivo::PushButton*)
{
    listeners.call([this](Listener& l) { l.searchButtonClicked(this); });
}

void SearchComponent::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto corner = bounds.getHeight() * 0.5f;

    // The focus shows as a one-pixel ring round the fill.
    if (hasKeyboardFocus(true))
    {
        g.setColour(focusColour);
        g.fillRoundedRectangle(bounds, corner);
    }

    g.setColour(fillColour);
    // Drawn over the focus fill and one pixel smaller on each side, which leaves the ring visible;
    // the limits keep the size from going negative.
    g.fillRoundedRectangle(bounds.getX() + 1.0f, bounds.getY() + 1.0f,
                           std::max(bounds.getWidth() - 2.0f, 0.0f),
                           std::max(bounds.getHeight() - 2.0f, 0.0f), corner);
}

void SearchComponent::resized()
{
    const int x = 0, y = 0, w = getWidth(), h = getHeight();
    const int r = h / 2;
    // The rounded ends, half the height each, stay free of children.
    const int inner = std::max(w - 2 * r, 0);
    const int d = h - 2;

    // At a height of 2 or less nothing is left between the top and bottom pixel: both children get
    // no height.
    if (d <= 0)
    {
        editor->setBounds(x + r, y + 1, inner, 0);
        button->setBounds(x + r + inner, y + 1, 0, 0);
        return;
    }

    // The button takes five eighths of the inner height, but no more than the room there is, so
    // the editor's width cannot go negative. At 200 by 26, r is 13, inner 174, d 24 and b 15: the
    // editor covers x 13 to 172 and the button 172 to 187.
    const int b = std::min((int)std::floor(5.0 * d / 8.0), inner);
    editor->setBounds(x + r, y + 1, inner - b, d);
    button->setBounds(x + r + inner - b, y + 1, b, d);
}
