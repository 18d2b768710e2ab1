/*
 * Shows one half of the time signature, the numerator or the denominator as chosen at
 * construction, so a full display takes two of these. The number is polled from the signature
 * source on each frame, while edits go to the metre as an action. An edit never sets the shown
 * number itself: it appears once the source reports it.
 */
#include "editor/header/TimeSignatureComponent.h"

#include "core/transport/MetreEditability.h"
#include "foundation/undo/ActionHandler.h"
#include "patch/settings/TransportSettings.h"
#include "timing/time/Metre.h"
#include "timing/time/MetreActions.h"
#include "editor/header/DisplayLook.h"

TimeSignatureComponent::TimeSignatureComponent(bool showsDenominator, Metre& metreToEdit,
                                               metre::SignatureSource& signatureSource, PerFrame& frames,
                                               ActionHandler& handler, TransportSettings& settings)
    : perFrame(frames),
      denominator(showsDenominator),
      metre(metreToEdit),
      signatures(signatureSource),
      actionHandler(handler),
      font(displaylook::monospacedFont()),
      transportSettings(settings)
{
    setWantsKeyboardFocus(true);
    perFrame.addListener(this);
}

TimeSignatureComponent::~TimeSignatureComponent()
{
    perFrame.removeListener(this);
}

bool TimeSignatureComponent::isEditable() const
{
    // Asked afresh each time, since both the sync setting and the number of signatures can change
    // while the component exists.
    return isMetreEditableInApp(metre, transportSettings.isInternalSync());
}

void TimeSignatureComponent::onFrame()
{
    const auto signature = signatures.getSignature();
    auto number = denominator ? signature.denominator : signature.numerator;

    // Zero stands for no reported signature, and 4 is right for either half.
    if (number == 0)
        number = 4;

    if (number == shownNumber)
        return;

    shownNumber = number;
    repaint();
}

void TimeSignatureComponent::mouseEnter(const juce::MouseEvent&)
{
    hover = isEditable();
    repaint();
}

void TimeSignatureComponent::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void TimeSignatureComponent::mouseUp(const juce::MouseEvent& e)
{
    // In JUCE the release event still carries the button being released, so this test works in
    // mouseUp. A drag does not open the box.
    if (isEditable() && e.mods.isLeftButtonDown() && !e.mouseWasDraggedSinceMouseDown())
        showEditor();
}

bool TimeSignatureComponent::keyPressed(const juce::KeyPress& key)
{
    if (!isEditable() || key.getKeyCode() != juce::KeyPress::returnKey)
        return false;

    showEditor();
    return true;
}

void TimeSignatureComponent::showEditor()
{
    hover = false;
    InlineEditor::Options options;
    options.justification = juce::Justification(juce::Justification::right);
    inlineEditor.show(juce::String(shownNumber), getLocalBounds(), false, *this, true, options);

    if (auto* editor = inlineEditor.getTextEditor())
    {
        editor->applyFontToAllText(font);
        editor->setFont(font);
    }
}

void TimeSignatureComponent::editingFinished(InlineEditor*, bool changed, const juce::String& typed)
{
    // Editability is checked again because it may have changed while the box was open. The test
    // for an empty map guards the begin() below.
    if (changed && isEditable() && !metre.getTimeSignatures().empty())
    {
        // Text without a leading number gives 0, which the helpers below then bring to a usable
        // value.
        const auto n = typed.getIntValue();
        const auto current = metre.getTimeSignatures().begin()->second;
        // Starting from a copy keeps the half not shown here: typing 7 as the numerator of 3/4
        // asks for 7/4.
        auto wanted = current;

        if (denominator)
            wanted.denominator = metre::roundDenominator(n);
        else
            wanted.numerator = metre::clampNumerator(n);

        // Typing the value already in force performs no action, so the undo history gains no empty
        // step.
        if (wanted != current)
            actionHandler.performAction(metre::makeSetTimeSigAction(metre, 0, wanted), false);
    }

    grabKeyboardFocus();
    // Must follow the grab, whose focusGained() call would reset it; this way the focus mark shows
    // after typing.
    focusedByTab = true;
}

void TimeSignatureComponent::paint(juce::Graphics& g)
{
    displaylook::paint(g, *this, juce::String(shownNumber), font, hover, hasKeyboardFocus(false) && focusedByTab,
                       false);
}

void TimeSignatureComponent::focusGained(FocusChangeType cause)
{
    focusedByTab = cause == focusChangedByTabKey;
    repaint();
}

void TimeSignatureComponent::focusLost(FocusChangeType)
{
    repaint();
}

void TimeSignatureComponent::resized()
{
    // The digits fill the component's height, so the font is resized with it.
    font.setHeight(static_cast<float>(getHeight()));
}
