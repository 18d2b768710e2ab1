/*
 * Each frame turns the transport's quarter notes into ticks and then into text, and repaints only
 * when the text differs. The standalone program formats with a bar timeline rebuilt whenever the
 * metre reports a change; in a host a single signature covers the whole song. Typed text goes the
 * other way, through the same timeline to the player.
 */
#include "editor/header/TickDisplay.h"

#include "core/WrapperType.h"
#include "timing/time/Metre.h"
#include "timing/time/MusicalTime.h"
#include "editor/header/DisplayLook.h"

TickDisplay::TickDisplay(Metre& metreToShow, transport::TransportInfoSource& transportSource,
                         metre::SignatureSource& signatureSource, PerFrame& frames, PlayerControl& playerControl)
    : perFrame(frames),
      metre(metreToShow),
      transport(transportSource),
      signatures(signatureSource),
      player(playerControl),
      font(displaylook::monospacedFont())
{
    setWantsKeyboardFocus(true);
    // Listening only brings later changes, so the first timeline is built by hand.
    timeline.rebuild(metre.getTimeSignatures());
    metre.addListener(this);
    perFrame.addListener(this);
}

TickDisplay::~TickDisplay()
{
    perFrame.removeListener(this);
    metre.removeListener(this);
}

bool TickDisplay::isEditable() const
{
    return isStandaloneWrapper();
}

void TickDisplay::onFrame()
{
    const auto ticks = metre::quartersToTicks(transport.getTransportInfo().position);
    juce::String newText;

    if (isStandaloneWrapper())
    {
        newText = timeline.formatPosition(ticks, true);
    }
    else
    {
        const auto signature = signatures.getSignature();
        metre::TimeSigSpan span;
        // Each half falls back separately: a reported 0/8 is shown as 4/8.
        span.numerator = signature.numerator != 0 ? signature.numerator : 4;
        span.denominator = signature.denominator != 0 ? signature.denominator : 4;
        newText = metre::formatPosition(ticks, span, true);
    }

    if (newText == text)
        return;

    text = newText;
    repaint();
}

void TickDisplay::broadcasterChanged(Broadcaster&)
{
    // The text is left alone here; the next frame formats it with the new timeline.
    timeline.rebuild(metre.getTimeSignatures());
    repaint();
}

void TickDisplay::mouseEnter(const juce::MouseEvent&)
{
    hover = isEditable();
    repaint();
}

void TickDisplay::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void TickDisplay::mouseUp(const juce::MouseEvent& e)
{
    // JUCE sends the release to the component that was pressed, so the hit test drops clicks let
    // go outside it.
    if (hitTest(e.x, e.y) && isEditable())
        showEditor();
}

bool TickDisplay::keyPressed(const juce::KeyPress& key)
{
    if (!isEditable() || key.getKeyCode() != juce::KeyPress::returnKey)
        return false;

    showEditor();
    return true;
}

void TickDisplay::showEditor()
{
    hover = false;
    InlineEditor::Options options;
    options.justification = juce::Justification(juce::Justification::right);
    inlineEditor.show(text, getLocalBounds(), false, *this, true, options);

    if (auto* editor = inlineEditor.getTextEditor())
    {
        // The first call restyles the text already in the box, the second sets the font for what
        // is typed next.
        editor->applyFontToAllText(font);
        editor->setFont(font);
    }
}

void TickDisplay::editingFinished(InlineEditor*, bool changed, const juce::String& typed)
{
    if (changed && isStandaloneWrapper())
        if (const auto ticks = metre::parsePosition(typed, timeline))
            player.setPosition(metre::ticksToQuarters(*ticks));

    grabKeyboardFocus();
    // Set after the grab, because focusGained() clears the flag for any cause but the Tab key. In
    // the other order the focus mark would be lost after typing.
    focusedByTab = true;
}

void TickDisplay::paint(juce::Graphics& g)
{
    displaylook::paint(g, *this, text, font, hover, hasKeyboardFocus(false) && focusedByTab, true);
}

void TickDisplay::focusGained(FocusChangeType cause)
{
    focusedByTab = cause == focusChangedByTabKey;
    repaint();
}

void TickDisplay::focusLost(FocusChangeType)
{
    repaint();
}

void TickDisplay::resized()
{
    font.setHeight(static_cast<float>(getHeight()));
}
