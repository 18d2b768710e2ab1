#include "widgets/controls/AbstractRotary.h"

#include "foundation/text/NumericHelpers.h"
#include "widgets/controls/StyledTextEditor.h"

AbstractRotary::AbstractRotary(const LexicalConverter<double>* converterToUse) : converter(converterToUse)
{
    setWantsKeyboardFocus(true);
}

AbstractRotary::~AbstractRotary()
{
    deleteValueBox();
}

void AbstractRotary::setValue(double newValue, int snapModeToUse, bool notify)
{
    const auto snapped = snapToInterval(newValue, minimum, maximum, snapModeToUse == 1 ? interval : 0.0);

    if (snapped == value)
        return;

    value = snapped;

    if (notify)
        listeners.call([this, snapped](Listener& l) { l.rotaryValueChanged(this, snapped); });

    showValueText();
    repaint();
}

void AbstractRotary::setMinimum(double newMinimum, bool notify)
{
    if (newMinimum == minimum)
        return;

    minimum = newMinimum;
    setValue(value, snapMode, notify);
    repaint();
}

void AbstractRotary::setMaximum(double newMaximum, bool notify)
{
    if (newMaximum == maximum)
        return;

    maximum = newMaximum;
    setValue(value, snapMode, notify);
    repaint();
}

void AbstractRotary::setInterval(double newInterval, bool notify)
{
    // Written so that a NaN fails the test as a negative interval does.
    if (!(newInterval >= 0.0) || newInterval == interval)
        return;

    interval = newInterval;
    setValue(value, snapMode, notify);
    repaint();
}

void AbstractRotary::setSnapMode(int newSnapMode, bool notify)
{
    if (newSnapMode == snapMode)
        return;

    snapMode = newSnapMode;
    setValue(value, snapMode, notify);
    repaint();
}

void AbstractRotary::setDefaultValue(double newDefault)
{
    if (newDefault == defaultValue)
        return;

    defaultValue = newDefault;
    repaint();
}

double AbstractRotary::getResetValue() const
{
    return snapToInterval(defaultValue, minimum, maximum, snapMode == 1 ? interval : 0.0);
}

juce::String AbstractRotary::getValueText() const
{
    return converter != nullptr ? converter->toText(value) : juce::String();
}

void AbstractRotary::setOrientation(int newOrientation)
{
    if (newOrientation == orientation)
        return;

    orientation = newOrientation;
    repaint();
}

void AbstractRotary::setHitMargin(int margin)
{
    if (margin == hitMargin)
        return;

    hitMargin = margin;
    repaint();
}

void AbstractRotary::setKnobPainted(bool painted)
{
    if (painted == knobPainted)
        return;

    knobPainted = painted;
    repaint();
}

void AbstractRotary::setKnobBounds(juce::Rectangle<int> bounds)
{
    if (bounds == knobBounds)
        return;

    knobBounds = bounds;

    if (knobPainted)
        repaint();
}

void AbstractRotary::setStyleFlags(int flags)
{
    styleFlags = flags;
    repaint();
}

bool AbstractRotary::shouldDrawFocus() const
{
    return focusFromKeyboard && isEnabled() && hasKeyboardFocus(false);
}

bool AbstractRotary::hitTestKnob(juce::Point<int> point) const
{
    if (!knobPainted)
        return false;

    const auto m = hitMargin;
    const auto left = knobBounds.getX() - m;
    const auto top = knobBounds.getY() - m;
    return left <= point.x && point.x < left + std::max(knobBounds.getWidth() + 2 * m, 0) && top <= point.y &&
           point.y < top + std::max(knobBounds.getHeight() + 2 * m, 0);
}

void AbstractRotary::setValueBoxVisible(bool visible)
{
    if (visible == valueBoxVisible)
        return;

    valueBoxVisible = visible;
    updateValueBox();
}

void AbstractRotary::setValueBoxBounds(juce::Rectangle<int> bounds)
{
    if (bounds == valueBoxBounds)
        return;

    valueBoxBounds = bounds;

    if (valueBoxVisible)
        updateValueBox();
}

void AbstractRotary::updateValueBox()
{
    if (!valueBoxVisible)
    {
        deleteValueBox();
        return;
    }

    if (valueBox == nullptr)
        createValueBox();

    if (valueBox != nullptr)
        valueBox->setBounds(valueBoxBounds);
}

void AbstractRotary::setEditable(bool shouldBeEditable)
{
    editable = shouldBeEditable;

    if (valueBox != nullptr)
        valueBox->setReadOnly(!editable);
}

void AbstractRotary::setValueBoxFlag(bool consumesKeys)
{
    if (consumesKeys == boxConsumesKeys)
        return;

    boxConsumesKeys = consumesKeys;

    if (valueBox != nullptr)
        valueBox->setEscapeAndReturnKeysConsumed(boxConsumesKeys);
}

void AbstractRotary::commitValueBoxText()
{
    if (valueBox != nullptr && textEdited)
        setValueFromText(valueBox->getText());
}

void AbstractRotary::setValueFromText(const juce::String& text)
{
    if (editable && converter != nullptr)
    {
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

void AbstractRotary::stepUp(int steps)
{
    sendDragStarted();
    const auto step = interval > 0.0 ? interval : 0.04 * (maximum - minimum);
    setValue(value + step * steps, 1, true);
    sendDragEnded();
}

void AbstractRotary::stepDown(int steps)
{
    sendDragStarted();
    const auto step = interval > 0.0 ? interval : 0.04 * (maximum - minimum);
    setValue(value - step * steps, 1, true);
    sendDragEnded();
}

void AbstractRotary::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    setValueFromText(editor.getText());
    editor.selectAll();
}

void AbstractRotary::textEditorFocusLost(juce::TextEditor& editor)
{
    setValueFromText(editor.getText());
    editor.setHighlightedRegion(juce::Range<int>::emptyRange(editor.getCaretPosition()));
}

void AbstractRotary::textEditorTextChanged(juce::TextEditor&)
{
    textEdited = true;
}

void AbstractRotary::mouseDown(const juce::MouseEvent& e)
{
    // Tracked from here to the release even when the press is then ignored,
    // so that no other pointer can take over meanwhile.
    if (!pointerFilter.beginPress(e))
        return;

    if (!e.mods.isLeftButtonDown())
        return;

    if (e.mods.isCtrlDown())
    {
        setValue(getResetValue(), snapMode, true);
        sendDragEnded();
        return;
    }

    const auto at = e.getPosition();

    if (!hitTestKnob(at))
        return;

    sendDragStarted();

    if (dragMode == 1)
        setValue(lerp(positionProportion(at), minimum, maximum), e.mods.isShiftDown() ? snapMode : 1, true);

    dragState = std::make_unique<DragState>(DragState{this, value, orientation != 0 ? at.x : at.y});
}

void AbstractRotary::mouseDrag(const juce::MouseEvent& e)
{
    if (!pointerFilter.isTracked(e) || dragState == nullptr)
        return;

    const auto at = e.getPosition();
    const bool shift = e.mods.isShiftDown();

    if (dragMode == 1 && !shift)
    {
        dragState->dragValue = lerp(positionProportion(at), minimum, maximum);
        dragState->lastCoordinate = orientation == 1 ? at.x : at.y;
        setValue(dragState->dragValue, 1, true);
        return;
    }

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
    dragState->dragValue -= (maximum - minimum) * delta / (factor * dragPixels);
    setValue(dragState->dragValue, shift ? snapMode : 1, true);
}

void AbstractRotary::mouseUp(const juce::MouseEvent& e)
{
    if (!pointerFilter.endPress(e) || dragState == nullptr)
        return;

    dragState.reset();
    sendDragEnded();
}

void AbstractRotary::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;

    setValue(getResetValue(), snapMode, true);
    sendDragEnded();
}

void AbstractRotary::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!wheelEnabled)
    {
        juce::Component::mouseWheelMove(e, wheel);
        return;
    }

    sendDragStarted();

    const auto d = wheel.deltaY / (e.mods.isShiftDown() ? dragPixels * fineDragFactor : dragPixels);
    double newValue;

    if (interval > 0.0)
        newValue = d > 0.0 ? value + interval : (d < 0.0 ? value - interval : value);
    else
        newValue = value + (maximum - minimum) * 40.0 * d;

    setValue(newValue, 1, true);
    sendDragEnded();
}

void AbstractRotary::paint(juce::Graphics& g)
{
    paintBackground(g);

    if (knobPainted)
        paintKnob(g);
}

bool AbstractRotary::keyPressed(const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
    {
        stepDown(1);
        return true;
    }

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
    {
        stepUp(1);
        return true;
    }

    return false;
}

void AbstractRotary::focusGained(FocusChangeType cause)
{
    focusFromKeyboard = cause == focusChangedByTabKey;
    repaint();
}

void AbstractRotary::focusLost(FocusChangeType)
{
    repaint();
}

void AbstractRotary::resized()
{
    updateValueBox();
}

juce::TextEditor* AbstractRotary::createValueBoxEditor()
{
    return makeStyledTextEditor();
}

void AbstractRotary::createValueBox()
{
    valueBox.reset(createValueBoxEditor());

    if (valueBox == nullptr)
        return;

    valueBox->setPopupMenuEnabled(false);
    valueBox->setEscapeAndReturnKeysConsumed(boxConsumesKeys);
    valueBox->setSelectAllWhenFocused(true);
    valueBox->setReadOnly(!editable);
    valueBox->setText(getValueText(), juce::dontSendNotification);
    valueBox->addListener(this);
    textEdited = false;
    addAndMakeVisible(*valueBox);
}

void AbstractRotary::deleteValueBox()
{
    if (valueBox == nullptr)
        return;

    // Unhooked first: deleting a focused box reports a focus loss.
    valueBox->removeListener(this);
    valueBox.reset();
}

void AbstractRotary::showValueText()
{
    if (valueBox != nullptr)
        valueBox->setText(getValueText(), juce::dontSendNotification);

    textEdited = false;
}

double AbstractRotary::positionProportion(juce::Point<int> at) const
{
    // A knob of no extent (a squeezed slider pressed within its hit margin)
    // would divide by zero and set a NaN value: it maps every point to its start.
    if (orientation == 1)
        return knobBounds.getWidth() > 0
                   ? (at.x - knobBounds.getX()) / static_cast<double>(knobBounds.getWidth())
                   : 0.0;

    return knobBounds.getHeight() > 0
               ? 1.0 - (at.y - knobBounds.getY()) / static_cast<double>(knobBounds.getHeight())
               : 0.0;
}

void AbstractRotary::sendDragStarted()
{
    listeners.call([this](Listener& l) { l.rotaryDragStarted(this); });
}

void AbstractRotary::sendDragEnded()
{
    listeners.call([this](Listener& l) { l.rotaryDragEnded(this); });
}
