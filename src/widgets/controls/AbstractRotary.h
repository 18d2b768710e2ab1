#pragma once

#include "foundation/notification/ListenerList.h"
#include "foundation/text/LexicalConverter.h"
#include "widgets/buttons/MouseSourceFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The value model and input handling under every single-value knob and
    slider: a value within a range, snapped to an interval, changed by
    relative or absolute drags (Shift for a fine drag), the wheel, the arrow
    keys, Ctrl-click or double-click (back to the default) and an optional
    value box that shows and reads the value through a converter.

    Listeners hear a gesture as a start, any number of value changes and an
    end, so that they can record one undoable edit per gesture. The class
    paints nothing itself: subclasses fill the two paint hooks and place the
    knob area and the value box from their resized. Message thread.
*/
class AbstractRotary : public juce::Component,
                       public juce::TextEditor::Listener,
                       public juce::SettableTooltipClient
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void rotaryDragStarted(AbstractRotary*) {}
        virtual void rotaryValueChanged(AbstractRotary*, double newValue) { juce::ignoreUnused(newValue); }
        virtual void rotaryDragEnded(AbstractRotary*) {}
    };

    /** The converter is borrowed and may be null (then the box shows nothing and reads nothing). */
    explicit AbstractRotary(const LexicalConverter<double>* converter);
    ~AbstractRotary() override;

    /** Duplicates are kept; a listener added during a notification is first called by the next one. */
    void addListener(Listener* listener) { listeners.add(listener); }
    /** Every registration of the listener; safe from inside a notification. */
    void removeListener(Listener* listener) { listeners.remove(listener); }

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
    void setDefaultValue(double newDefault);

    /** The default value clamped and snapped as setValue would. */
    double getResetValue() const;
    juce::String getValueText() const;

    /** 0 vertical, 1 horizontal. */
    void setOrientation(int newOrientation);
    int getOrientation() const noexcept { return orientation; }
    /** 1 absolute (the value follows the mouse within the knob), anything else relative. */
    void setDragMode(int newDragMode) { dragMode = newDragMode; }
    int getDragMode() const noexcept { return dragMode; }
    void setHitMargin(int margin);
    int getHitMargin() const noexcept { return hitMargin; }
    void setDragPixels(double pixels) { dragPixels = pixels; }
    double getDragPixels() const noexcept { return dragPixels; }
    void setFineDragFactor(double factor) { fineDragFactor = factor; }
    double getFineDragFactor() const noexcept { return fineDragFactor; }
    void setKnobPainted(bool painted);
    bool isKnobPainted() const noexcept { return knobPainted; }
    void setKnobBounds(juce::Rectangle<int> bounds);
    juce::Rectangle<int> getKnobBounds() const noexcept { return knobBounds; }
    void setWheelEnabled(bool enabled) { wheelEnabled = enabled; }
    /** A style value that subclasses read when they paint. */
    void setStyleFlags(int flags);
    int getStyleFlags() const noexcept { return styleFlags; }

    /** Focus came by Tab, the rotary is enabled and has the focus itself. */
    bool shouldDrawFocus() const;
    /** Whether the point lies on the knob grown by the hit margin (false while the knob is not painted). */
    bool hitTestKnob(juce::Point<int> point) const;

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
    /** Parses through the converter (when editable) and sets what it reads as one gesture. */
    void setValueFromText(const juce::String& text);

    void stepUp(int steps);
    void stepDown(int steps);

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
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;

protected:
    virtual void paintBackground(juce::Graphics&) {}
    virtual void paintKnob(juce::Graphics&) {}
    /** A new, unconfigured text editor for the value box, owned by the caller; null for none. */
    virtual juce::TextEditor* createValueBoxEditor();

private:
    struct DragState
    {
        AbstractRotary* rotary;
        double dragValue;
        int lastCoordinate;
    };

    void createValueBox();
    void deleteValueBox();
    void showValueText();
    double positionProportion(juce::Point<int> at) const;
    void sendDragStarted();
    void sendDragEnded();

    const LexicalConverter<double>* converter;
    std::unique_ptr<juce::TextEditor> valueBox;
    ListenerList<Listener> listeners;
    MouseSourceFilter pointerFilter;
    bool valueBoxVisible = true;
    juce::Rectangle<int> valueBoxBounds;
    bool knobPainted = true;
    juce::Rectangle<int> knobBounds;
    double minimum = 0.0;
    double maximum = 1.0;
    double value = 0.0;
    double defaultValue = 0.0;
    double interval = 0.0;
    int orientation = 0;
    int dragMode = 0;
    int snapMode = 1;
    double dragPixels = 150.0;
    double fineDragFactor = 50.0;
    std::unique_ptr<DragState> dragState;
    int hitMargin = 0;
    bool editable = true;
    bool wheelEnabled = true;
    bool boxConsumesKeys = true;
    bool textEdited = false;
    bool focusFromKeyboard = false;
    int styleFlags = 0;

    JUCE_DECLARE_NON_COPYABLE(AbstractRotary)
};
