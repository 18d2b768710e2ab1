#include "widgets/controls/AbstractRange.h"

#include "foundation/text/NumericHelpers.h"
#include "widgets/controls/StyledTextEditor.h"

AbstractRange::AbstractRange(const LexicalConverter<double>* converterToUse) : converter(converterToUse)
{
    setWantsKeyboardFocus(true);
}

AbstractRange::~AbstractRange()
{
    deleteValueBox();
}

void AbstractRange::setValue(double newValue, int snapModeToUse, bool notify)
{
    const auto snapped = snapToInterval(newValue, minimum, maximum, snapModeToUse == 1 ? interval : 0.0);

    if (snapped == value)
        return;

    value = snapped;

    if (notify)
        listeners.call([this, snapped](Listener& l) { l.rangeValueChanged(this, snapped); });

    showValueText();
    repaint();
}

void AbstractRange::setMinimum(double newMinimum, bool notify)
{
    if (newMinimum == minimum)
        return;

    minimum = newMinimum;
    setValue(value, snapMode, notify);
    repaint();
}

void AbstractRange::setMaximum(double newMaximum, bool notify)
{
    if (newMaximum == maximum)
        return;

    maximum = newMaximum;
    setValue(value, snapMode, notify);
    repaint();
}

void AbstractRange::setInterval(double newInterval, bool notify)
{
    if (!(newInterval >= 0.0) || newInterval == interval)
        return;

    interval = newInterval;
    setValue(value, snapMode, notify);
    repaint();
}

void AbstractRange::setSnapMode(int newSnapMode, bool notify)
{
    if (newSnapMode == snapMode)
        return;

    snapMode = newSnapMode;
    setValue(value, snapMode, notify);
    repaint();
}

juce::String AbstractRange::getValueText() const
{
    return converter != nullptr ? converter->toText(value) : juce::String();
}

void AbstractRange::setOrientation(int newOrientation)
{
    if (newOrientation == orientation)
        return;

    orientation = newOrientation;
    repaint();
}

void AbstractRange::setKnobPainted(bool painted)
{
    if (painted == knobPainted)
        return;

    knobPainted = painted;
    repaint();
}

void AbstractRange::setBarBounds(juce::Rectangle<float> bounds)
{
    if (bounds == barBounds)
        return;

    barBounds = bounds;

    if (knobPainted)
        repaint();
}

void AbstractRange::setHitMargins(float horizontal, float vertical)
{
    horizontalHitMargin = horizontal;
    verticalHitMargin = vertical;
}

bool AbstractRange::hitTestKnob(juce::Point<float> point) const
{
    if (!knobPainted)
        return false;

    const auto mx = horizontalHitMargin;
    const auto my = verticalHitMargin;
    const auto left = barBounds.getX() - mx;
    const auto top = barBounds.getY() - my;
    return left <= point.x && point.x < left + std::max(barBounds.getWidth() + 2.0f * mx, 0.0f) &&
           top <= point.y && point.y < top + std::max(barBounds.getHeight() + 2.0f * my, 0.0f);
}

void AbstractRange::setValueBoxVisible(bool visible)
{
    if (visible == valueBoxVisible)
        return;

    valueBoxVisible = visible;
    updateValueBox();
}

void AbstractRange::setValueBoxBounds(juce::Rectangle<int> bounds)
{
    if (bounds == valueBoxBounds)
        return;

    valueBoxBounds = bounds;

    if (valueBoxVisible)
        updateValueBox();
}

void AbstractRange::updateValueBox()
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

void AbstractRange::setEditable(bool shouldBeEditable)
{
    editable = shouldBeEditable;

    if (valueBox != nullptr)
        valueBox->setReadOnly(!editable);
}

void AbstractRange::setValueBoxFlag(bool consumesKeys)
{
    if (consumesKeys == boxConsumesKeys)
        return;

    boxConsumesKeys = consumesKeys;

    if (valueBox != nullptr)
        valueBox->setEscapeAndReturnKeysConsumed(boxConsumesKeys);
}

void AbstractRange::commitValueBoxText()
{
    if (valueBox != nullptr && textEdited)
        setValueFromText(valueBox->getText());
}

void AbstractRange::setValueFromText(const juce::String& text)
{
    // Applied even when not editable: the read-only box only keeps the user from typing.
    if (converter != nullptr)
    {
        if (const auto parsed = converter->fromText(text))
        {
            sendDragStarted();
            setValue(*parsed, snapMode, true);
            sendDragEnded();
        }
    }

    showValueText();
}

void AbstractRange::stepUp()
{
    step(1.0);
}

void AbstractRange::stepDown()
{
    step(-1.0);
}

void AbstractRange::step(double direction)
{
    sendDragStarted();
    const auto size = interval > 0.0 ? interval : 0.04 * (maximum - minimum);
    setValue(value + direction * size, 1, true);
    sendDragEnded();
}

void AbstractRange::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    setValueFromText(editor.getText());
    editor.selectAll();
}

void AbstractRange::textEditorFocusLost(juce::TextEditor& editor)
{
    setValueFromText(editor.getText());
    editor.setHighlightedRegion(juce::Range<int>::emptyRange(editor.getCaretPosition()));
}

void AbstractRange::textEditorTextChanged(juce::TextEditor&)
{
    textEdited = true;
}

void AbstractRange::mouseDown(const juce::MouseEvent& e)
{
    if (!pointerFilter.beginPress(e))
        return;

    if (!e.mods.isLeftButtonDown())
        return;

    if (e.mods.isCtrlDown())
    {
        setValue(defaultValue, snapMode, true);
        sendDragEnded();
        return;
    }

    if (!hitTestKnob(e.position))
        return;

    sendDragStarted();

    const auto at = e.getPosition();
    setValue(positionValue(at), e.mods.isShiftDown() ? snapMode : 1, true);
    dragState = std::make_unique<DragState>(DragState{this, value, orientation != 0 ? at.x : at.y});
}

void AbstractRange::mouseDrag(const juce::MouseEvent& e)
{
    if (!pointerFilter.isTracked(e) || dragState == nullptr)
        return;

    const auto at = e.getPosition();

    if (!e.mods.isShiftDown())
    {
        dragState->dragValue = positionValue(at);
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
    dragState->dragValue -= (maximum - minimum) * delta / (fineDragFactor * dragPixels);
    setValue(dragState->dragValue, snapMode, true);
}

void AbstractRange::mouseUp(const juce::MouseEvent& e)
{
    if (!pointerFilter.endPress(e) || dragState == nullptr)
        return;

    dragState.reset();
    sendDragEnded();
}

void AbstractRange::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;

    setValue(defaultValue, snapMode, true);
    sendDragEnded();
}

void AbstractRange::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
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

void AbstractRange::paint(juce::Graphics& g)
{
    paintBackground(g);

    if (knobPainted)
        paintKnob(g);
}

bool AbstractRange::keyPressed(const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
    {
        stepDown();
        return true;
    }

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
    {
        stepUp();
        return true;
    }

    return false;
}

void AbstractRange::resized()
{
    updateValueBox();
}

juce::TextEditor* AbstractRange::createValueBoxEditor()
{
    return makeStyledTextEditor();
}

void AbstractRange::createValueBox()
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

void AbstractRange::deleteValueBox()
{
    if (valueBox == nullptr)
        return;

    valueBox->removeListener(this);
    valueBox.reset();
}

void AbstractRange::showValueText()
{
    if (valueBox != nullptr)
        valueBox->setText(getValueText(), juce::dontSendNotification);

    textEdited = false;
}

double AbstractRange::positionValue(juce::Point<int> at) const
{
    // A bar of no extent would divide by zero and store a NaN: it maps every point to its start.
    double p = 0.0;

    if (orientation == 1)
    {
        if (barBounds.getWidth() > 0.0f)
            p = (at.x - barBounds.getX()) / barBounds.getWidth();
    }
    else if (barBounds.getHeight() > 0.0f)
    {
        p = 1.0 - (at.y - barBounds.getY()) / barBounds.getHeight();
    }

    return lerp(p, minimum, maximum);
}

void AbstractRange::sendDragStarted()
{
    listeners.call([this](Listener& l) { l.rangeDragStarted(this); });
}

void AbstractRange::sendDragEnded()
{
    listeners.call([this](Listener& l) { l.rangeDragEnded(this); });
}
