/*
 * Holds one number between a minimum and a maximum and lets the user change it by mouse, wheel,
 * arrow keys or a text box. These ways all end in setValue, which snaps the number, tells the
 * listeners, refreshes the box and repaints. A change of limits, interval or snap mode sends the
 * current value through it again. The text box exists only while it is visible; updateValueBox
 * creates, places or deletes it, and showValueText puts the value back into it.
 */
#include "widgets/controls/SingleValueControl.h"

#include "foundation/text/NumericHelpers.h"
#include "widgets/controls/StyledTextEditor.h"

#include <algorithm>

SingleValueControl::SingleValueControl(const LexicalConverter<double>* converterToUse, int initialOrientation)
    : converter(converterToUse), orientation(initialOrientation)
{
    setWantsKeyboardFocus(true);
}

SingleValueControl::~SingleValueControl()
{
    deleteValueBox();
}

void SingleValueControl::setValue(double newValue, int snapModeToUse, bool notify)
{
    // The mode is this call's argument, not the stored snapMode, so that drags and steps can ask
    // for mode 1. Other modes pass an interval of 0.
    const auto snapped = snapToInterval(newValue, minimum, maximum, snapModeToUse == 1 ? interval : 0.0);

    if (snapped == value)
        return;

    // Stored before the listeners hear of it. The box text is refreshed after them and read from
    // the member, so it is right even if a listener sets the value again.
    value = snapped;

    if (notify)
        sendValueChanged(snapped);

    showValueText();
    repaint();
}

void SingleValueControl::setMinimum(double newMinimum, bool notify)
{
    if (newMinimum == minimum)
        return;

    minimum = newMinimum;
    // Fits the current value to the new limit; listeners are told only if that moves it.
    setValue(value, snapMode, notify);
    repaint();
}

void SingleValueControl::setMaximum(double newMaximum, bool notify)
{
    if (newMaximum == maximum)
        return;

    maximum = newMaximum;
    setValue(value, snapMode, notify);
    repaint();
}

void SingleValueControl::setInterval(double newInterval, bool notify)
{
    // Written so that a NaN fails the test as a negative interval does.
    if (!(newInterval >= 0.0) || newInterval == interval)
        return;

    interval = newInterval;
    setValue(value, snapMode, notify);
    repaint();
}

void SingleValueControl::setSnapMode(int newSnapMode, bool notify)
{
    if (newSnapMode == snapMode)
        return;

    snapMode = newSnapMode;
    setValue(value, snapMode, notify);
    repaint();
}

double SingleValueControl::getResetValue() const
{
    // Snapped as setValue would do it, so that the result is a value the control can really take.
    return snapToInterval(defaultValue, minimum, maximum, snapMode == 1 ? interval : 0.0);
}

juce::String SingleValueControl::getValueText() const
{
    return converter != nullptr ? converter->toText(value) : juce::String();
}

void SingleValueControl::setOrientation(int newOrientation)
{
    if (newOrientation == orientation)
        return;

    orientation = newOrientation;
    repaint();
}

void SingleValueControl::setKnobPainted(bool painted)
{
    if (painted == knobPainted)
        return;

    knobPainted = painted;
    repaint();
}

void SingleValueControl::setValueBoxVisible(bool visible)
{
    if (visible == valueBoxVisible)
        return;

    valueBoxVisible = visible;
    updateValueBox();
}

void SingleValueControl::setValueBoxBounds(juce::Rectangle<int> bounds)
{
    if (bounds == valueBoxBounds)
        return;

    // Kept even while the box is hidden; the box takes these bounds when it next appears.
    valueBoxBounds = bounds;

    if (valueBoxVisible)
        updateValueBox();
}

void SingleValueControl::updateValueBox()
{
    if (!valueBoxVisible)
    {
        deleteValueBox();
        return;
    }

    if (valueBox == nullptr)
        createValueBox();

    // Tested again because createValueBoxEditor may return null, which leaves the control without
    // a box.
    if (valueBox != nullptr)
    {
        valueBox->setBounds(valueBoxBounds);
        // Must follow setBounds: the scale depends on the box's width.
        fitValueText();
        showTextStart();
    }
}

void SingleValueControl::setEditable(bool shouldBeEditable)
{
    editable = shouldBeEditable;

    if (valueBox != nullptr)
        valueBox->setReadOnly(!editable);
}

void SingleValueControl::setValueBoxFlag(bool consumesKeys)
{
    if (consumesKeys == boxConsumesKeys)
        return;

    boxConsumesKeys = consumesKeys;

    if (valueBox != nullptr)
        valueBox->setEscapeAndReturnKeysConsumed(boxConsumesKeys);
}

void SingleValueControl::commitValueBoxText()
{
    // Only text the user changed is read back. If the converter rounds, 0.3333 may show as 0.33,
    // and committing untouched text would alter the value.
    if (valueBox != nullptr && textEdited)
        setValueFromText(valueBox->getText());
}

void SingleValueControl::setValueFromText(const juce::String& text)
{
    if ((editable || appliesTextWhenReadOnly()) && converter != nullptr)
    {
        // Text the converter cannot read leaves the value alone and starts no drag.
        if (const auto parsed = converter->fromText(text))
        {
            sendDragStarted();
            setValue(*parsed, snapMode, true);
            sendDragEnded();
        }
    }

    // Whatever happened, the box shows the value again: refused text must not linger.
    showValueText();
}

void SingleValueControl::step(double steps)
{
    sendDragStarted();
    // Without an interval a step is 4% of the range: 2 on a range of 0 to 50.
    const auto size = interval > 0.0 ? interval : 0.04 * (maximum - minimum);
    setValue(value + size * steps, 1, true);
    sendDragEnded();
}

void SingleValueControl::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    setValueFromText(editor.getText());
    // Selected again, so that the next typing replaces the text.
    editor.selectAll();
}

void SingleValueControl::textEditorFocusLost(juce::TextEditor& editor)
{
    setValueFromText(editor.getText());
    editor.setHighlightedRegion(juce::Range<int>::emptyRange(editor.getCaretPosition()));
}

void SingleValueControl::textEditorTextChanged(juce::TextEditor&)
{
    // Marks typing only: the control's own setText calls send no notification, and showValueText
    // clears the flag.
    textEdited = true;
}

void SingleValueControl::mouseDown(const juce::MouseEvent& e)
{
    // Tracked from here to the release even when the press is then ignored,
    // so that no other pointer can take over meanwhile.
    if (!pointerFilter.beginPress(e))
        return;

    if (!e.mods.isLeftButtonDown())
        return;

    // No drag state is made for this press, so mouseDrag and mouseUp ignore the rest of it.
    if (e.mods.isCtrlDown())
    {
        setValue(getResetValue(), snapMode, true);
        sendDragEnded();
        return;
    }

    if (!pressHitsKnob(e))
        return;

    sendDragStarted();

    const auto at = e.getPosition();

    // An absolute drag jumps to the pressed spot at once; with Shift the stored snap mode applies
    // instead of mode 1.
    if (isAbsoluteDrag())
        setValue(lerp(proportionAt(at), minimum, maximum), e.mods.isShiftDown() ? snapMode : 1, true);

    // Taken after the jump, so that a relative drag starts from the value now shown.
    dragState = std::make_unique<DragState>(DragState{value, orientation != 0 ? at.x : at.y});
}

void SingleValueControl::mouseDrag(const juce::MouseEvent& e)
{
    // Skips other pointers and presses that started no drag.
    if (!pointerFilter.isTracked(e) || dragState == nullptr)
        return;

    const auto at = e.getPosition();
    const bool shift = e.mods.isShiftDown();

    if (isAbsoluteDrag() && !shift)
    {
        // Kept current here too, so that pressing Shift in mid-drag goes on from this value.
        dragState->dragValue = lerp(proportionAt(at), minimum, maximum);
        dragState->lastCoordinate = orientation == 1 ? at.x : at.y;
        setValue(dragState->dragValue, 1, true);
        return;
    }

    // The delta is subtracted below, so a positive one lowers the value: moving down for
    // orientation 0, left for 1, right for the others.
    int delta;
    if (orientation == 0)
        delta = at.y - dragState->lastCoordinate;
    else if (orientation == 1)
        delta = dragState->lastCoordinate - at.x;
    else
        delta = at.x - dragState->lastCoordinate;

    dragState->lastCoordinate = orientation == 0 ? at.y : at.x;

    // Not clamped: after overshooting an end the mouse has to come back over
    // the overshoot before the value moves again.
    const auto factor = shift ? fineDragFactor : 1.0;
    // A move of dragPixels covers the whole range, and with Shift it takes fineDragFactor times as
    // many. On a range of 100, a quarter of dragPixels changes the value by 25.
    dragState->dragValue -= (maximum - minimum) * delta / (factor * dragPixels);
    // dragValue itself stays unsnapped, so small moves add up until they reach the next interval.
    setValue(dragState->dragValue, shift ? snapMode : 1, true);
}

void SingleValueControl::mouseUp(const juce::MouseEvent& e)
{
    if (!pointerFilter.endPress(e) || dragState == nullptr)
        return;

    dragState.reset();
    sendDragEnded();
}

void SingleValueControl::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;

    setValue(getResetValue(), snapMode, true);
    sendDragEnded();
}

void SingleValueControl::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!wheelEnabled)
    {
        // Handed to the default handling, which passes the wheel on to the parent, so that a
        // surrounding view can scroll.
        juce::Component::mouseWheelMove(e, wheel);
        return;
    }

    sendDragStarted();

    const auto d = wheel.deltaY / (e.mods.isShiftDown() ? dragPixels * fineDragFactor : dragPixels);
    double newValue;

    // With an interval only the direction counts: one interval for each wheel event, however large
    // the movement and with or without Shift.
    if (interval > 0.0)
        newValue = d > 0.0 ? value + interval : (d < 0.0 ? value - interval : value);
    else
        newValue = value + (maximum - minimum) * 40.0 * d;

    setValue(newValue, 1, true);
    sendDragEnded();
}

void SingleValueControl::paint(juce::Graphics& g)
{
    paintBackground(g);

    if (knobPainted)
        paintKnob(g);
}

bool SingleValueControl::keyPressed(const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
    {
        step(-1.0);
        return true;
    }

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
    {
        step(1.0);
        return true;
    }

    // Unused keys travel on to the parents.
    return false;
}

void SingleValueControl::resized()
{
    updateValueBox();
}

juce::TextEditor* SingleValueControl::createValueBoxEditor()
{
    return makeStyledTextEditor();
}

void SingleValueControl::createValueBox()
{
    // The box takes ownership of the pointer, so an override of createValueBoxEditor must return a
    // new editor or null.
    valueBox.reset(createValueBoxEditor());

    if (valueBox == nullptr)
        return;

    valueBox->setPopupMenuEnabled(false);
    valueBox->setEscapeAndReturnKeysConsumed(boxConsumesKeys);
    valueBox->setSelectAllWhenFocused(true);
    valueBox->setReadOnly(!editable);
    // The unscaled font is remembered; fitValueText starts from it each time, so repeated
    // narrowing does not add up.
    valueBoxFont = valueBox->getFont();
    valueBox->setText(getValueText(), juce::dontSendNotification);
    fitValueText();
    showTextStart();
    // Hooked up after the text is in place.
    valueBox->addListener(this);
    textEdited = false;
    addAndMakeVisible(*valueBox);
}

void SingleValueControl::deleteValueBox()
{
    if (valueBox == nullptr)
        return;

    // Unhooked first: deleting a focused box reports a focus loss.
    valueBox->removeListener(this);
    valueBox.reset();
}

void SingleValueControl::showValueText()
{
    if (valueBox != nullptr)
    {
        valueBox->setText(getValueText(), juce::dontSendNotification);
        fitValueText();
        showTextStart();
    }

    textEdited = false;
}

void SingleValueControl::showTextStart()
{
    // The editor scrolls to the caret, which setting a text puts at its end: in a
    // box narrower than its text that hides the sign and the leading digits.
    if (valueBox != nullptr && !valueBox->hasKeyboardFocus(true))
        valueBox->setCaretPosition(0);
}

void SingleValueControl::fitValueText()
{
    // A value text a little wider than its box (the toolbars' 40-pixel zoom box
    // shows "100%") is narrowed until it fits instead of being cut; a box far
    // too small for its text still scrolls, since glyphs squeezed further stop
    // being legible.
    constexpr float narrowestScale = 0.6f;
    constexpr int caretRoom = 2; // what the editor keeps free after the last glyph

    if (valueBox == nullptr)
        return;

    const auto room = static_cast<float>(valueBox->getWidth() - valueBox->getBorder().getLeftAndRight() -
                                         valueBox->getLeftIndent() - caretRoom);
    // Measured in the unscaled font, whatever scale the box shows now.
    const auto natural = valueBoxFont.getStringWidthFloat(valueBox->getText());
    auto scale = 1.0f;
    // With room for 30 px, a 40 px text is scaled to 0.75; a 100 px one would need 0.3 and stops
    // at 0.6.
    if (natural > room && natural > 0.0f)
        scale = std::max(narrowestScale, room / natural);

    const auto font = valueBoxFont.withHorizontalScale(valueBoxFont.getHorizontalScale() * scale);
    // Applied only when it differs, which spares the editor a new layout.
    if (font != valueBox->getFont())
        valueBox->applyFontToAllText(font, true);
}
