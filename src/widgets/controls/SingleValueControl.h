#pragma once

#include "foundation/text/LexicalConverter.h"
#include "widgets/buttons/MouseSourceFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    What knobs and bar sliders share: a value within a range, snapped to an
    interval from the minimum; the drags (absolute on the knob area, or
    relative, Shift for a fine relative drag), the wheel, the arrow keys,
    Ctrl-click or double-click back to the default, and an optional value box
    that shows and reads the value through a converter.

    A gesture is reported as a start, any number of value changes and an end,
    so that listeners can record one undoable edit per gesture; the subclass
    forwards these to its own listener type. Nothing is painted here:
    subclasses fill the two paint hooks and place the value box from their
    resized. Message thread.
*/
class SingleValueControl : public juce::Component,
                           public juce::TextEditor::Listener,
                           public juce::SettableTooltipClient
{
public:
    ~SingleValueControl() override;

    double getValue() const noexcept { return value; }
    double getMinimum() const noexcept { return minimum; }
    double getMaximum() const noexcept { return maximum; }
    double getInterval() const noexcept { return interval; }
    double getDefaultValue() const noexcept { return defaultValue; }
    int getSnapMode() const noexcept { return snapMode; }

    /** The value clamped into the range and snapped (snap mode 1) to the grid from the minimum. */
    void setValue(double newValue, bool notify) { setValue(newValue, snapMode, notify); }
    void setValue(double newValue, int snapModeToUse, bool notify);

    void setMinimum(double newMinimum, bool notify);
    void setMaximum(double newMaximum, bool notify);
    /** Negative intervals and NaN are ignored; 0 is continuous. */
    void setInterval(double newInterval, bool notify);
    void setSnapMode(int newSnapMode, bool notify);
    /** Neither the value nor the picture changes: it is what a reset goes back to. */
    void setDefaultValue(double newDefault) { defaultValue = newDefault; }

    /** The default value clamped and snapped as setValue would. */
    double getResetValue() const;
    juce::String getValueText() const;

    void setOrientation(int newOrientation);
    int getOrientation() const noexcept { return orientation; }
    void setDragPixels(double pixels) { dragPixels = pixels; }
    double getDragPixels() const noexcept { return dragPixels; }
    void setFineDragFactor(double factor) { fineDragFactor = factor; }
    double getFineDragFactor() const noexcept { return fineDragFactor; }
    void setKnobPainted(bool painted);
    bool isKnobPainted() const noexcept { return knobPainted; }
    void setWheelEnabled(bool enabled) { wheelEnabled = enabled; }

    void setValueBoxVisible(bool visible);
    bool isValueBoxVisible() const noexcept { return valueBoxVisible; }
    void setValueBoxBounds(juce::Rectangle<int> bounds);
    juce::Rectangle<int> getValueBoxBounds() const noexcept { return valueBoxBounds; }
    void updateValueBox();
    juce::TextEditor* getValueBox() const noexcept { return valueBox.get(); }
    void setEditable(bool shouldBeEditable);
    bool isEditable() const noexcept { return editable; }
    /** Whether the value box consumes Return and Escape. */
    void setValueBoxFlag(bool consumesKeys);
    void commitValueBoxText();
    /** Parses through the converter and sets what it reads as one gesture. */
    void setValueFromText(const juce::String& text);

    // juce::TextEditor::Listener
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;
    void textEditorTextChanged(juce::TextEditor&) override;

    // juce::Component
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;

protected:
    /** The converter is borrowed and may be null (then the box shows nothing and reads nothing). */
    SingleValueControl(const LexicalConverter<double>* converter, int initialOrientation);

    virtual void paintBackground(juce::Graphics&) {}
    virtual void paintKnob(juce::Graphics&) {}
    /** A new, unconfigured text editor for the value box, owned by the caller; null for none. */
    virtual juce::TextEditor* createValueBoxEditor();

    virtual void sendDragStarted() = 0;
    virtual void sendValueChanged(double newValue) = 0;
    virtual void sendDragEnded() = 0;

    /** Whether a press lands on the knob area (false while the knob is not painted). */
    virtual bool pressHitsKnob(const juce::MouseEvent&) const = 0;
    /** Whether the value follows the mouse on the knob area rather than moving by relative drags. */
    virtual bool isAbsoluteDrag() const = 0;
    /** Where a point lies along the knob area, 0 at its start and 1 at its end. */
    virtual double proportionAt(juce::Point<int> at) const = 0;
    /** Whether typed text is applied when the box is read-only. */
    virtual bool appliesTextWhenReadOnly() const { return false; }

    /** One arrow-key step (the interval, else 4 % of the range) up or down, as one gesture. */
    void step(double steps);

private:
    struct DragState
    {
        double dragValue;
        int lastCoordinate;
    };

    void createValueBox();
    void deleteValueBox();
    void showValueText();
    void showTextStart();
    void fitValueText();

    const LexicalConverter<double>* converter;
    std::unique_ptr<juce::TextEditor> valueBox;
    juce::Font valueBoxFont; // the box's own font, before any narrowing to fit
    MouseSourceFilter pointerFilter;
    bool valueBoxVisible = true;
    juce::Rectangle<int> valueBoxBounds;
    bool knobPainted = true;
    double minimum = 0.0;
    double maximum = 1.0;
    double value = 0.0;
    double interval = 0.0;
    int orientation;
    int snapMode = 1;
    double dragPixels = 150.0;
    double fineDragFactor = 50.0;
    std::unique_ptr<DragState> dragState;
    bool editable = true;
    bool wheelEnabled = true;
    bool boxConsumesKeys = true;
    bool textEdited = false;
    double defaultValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE(SingleValueControl)
};
