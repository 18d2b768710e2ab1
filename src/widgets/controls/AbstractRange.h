#pragma once

#include "foundation/notification/ListenerList.h"
#include "foundation/text/LexicalConverter.h"
#include "widgets/buttons/MouseSourceFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The value model and input handling under the panel's bar sliders: a
    value within a range shown on a bar that the subclass draws. A press or a
    plain drag sets the value from the mouse position on the bar; Shift makes
    a drag a fine relative one; the wheel, the arrow keys (one step each) and
    an optional value box change it too. The bar and its hit margins are
    fractional. Listeners hear each gesture as a start, value changes and an
    end. Message thread.
*/
class AbstractRange : public juce::Component,
                      public juce::TextEditor::Listener,
                      public juce::SettableTooltipClient
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void rangeDragStarted(AbstractRange*) {}
        virtual void rangeValueChanged(AbstractRange*, double newValue) { juce::ignoreUnused(newValue); }
        virtual void rangeDragEnded(AbstractRange*) {}
    };

    /** The converter is borrowed and may be null. */
    explicit AbstractRange(const LexicalConverter<double>* converter);
    ~AbstractRange() override;

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    double getValue() const noexcept { return value; }
    double getMinimum() const noexcept { return minimum; }
    double getMaximum() const noexcept { return maximum; }
    double getInterval() const noexcept { return interval; }
    double getDefaultValue() const noexcept { return defaultValue; }

    void setValue(double newValue, bool notify) { setValue(newValue, snapMode, notify); }
    void setValue(double newValue, int snapModeToUse, bool notify);
    void setMinimum(double newMinimum, bool notify);
    void setMaximum(double newMaximum, bool notify);
    /** Negative intervals and NaN are ignored. */
    void setInterval(double newInterval, bool notify);
    void setSnapMode(int newSnapMode, bool notify);
    /** Stored only: neither the value nor the picture changes. */
    void setDefaultValue(double newDefault) { defaultValue = newDefault; }
    juce::String getValueText() const;

    /** 1 horizontal, anything else vertical. */
    void setOrientation(int newOrientation);
    int getOrientation() const noexcept { return orientation; }
    void setDragPixels(double pixels) { dragPixels = pixels; }
    double getDragPixels() const noexcept { return dragPixels; }
    void setFineDragFactor(double factor) { fineDragFactor = factor; }
    double getFineDragFactor() const noexcept { return fineDragFactor; }
    void setKnobPainted(bool painted);
    bool isKnobPainted() const noexcept { return knobPainted; }
    void setBarBounds(juce::Rectangle<float> bounds);
    juce::Rectangle<float> getBarBounds() const noexcept { return barBounds; }
    void setHitMargins(float horizontal, float vertical);
    bool hitTestKnob(juce::Point<float> point) const;
    void setWheelEnabled(bool enabled) { wheelEnabled = enabled; }

    void setValueBoxVisible(bool visible);
    bool isValueBoxVisible() const noexcept { return valueBoxVisible; }
    void setValueBoxBounds(juce::Rectangle<int> bounds);
    juce::Rectangle<int> getValueBoxBounds() const noexcept { return valueBoxBounds; }
    void updateValueBox();
    juce::TextEditor* getValueBox() const noexcept { return valueBox.get(); }
    /** Only makes the box read-only: its text is still applied on Return and focus loss. */
    void setEditable(bool shouldBeEditable);
    bool isEditable() const noexcept { return editable; }
    void setValueBoxFlag(bool consumesKeys);
    void commitValueBoxText();
    void setValueFromText(const juce::String& text);

    void stepUp();
    void stepDown();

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
    virtual void paintBackground(juce::Graphics&) {}
    virtual void paintKnob(juce::Graphics&) {}
    virtual juce::TextEditor* createValueBoxEditor();

private:
    struct DragState
    {
        AbstractRange* range;
        double dragValue;
        int lastCoordinate;
    };

    void createValueBox();
    void deleteValueBox();
    void showValueText();
    double positionValue(juce::Point<int> at) const;
    void step(double direction);
    void sendDragStarted();
    void sendDragEnded();

    const LexicalConverter<double>* converter;
    std::unique_ptr<juce::TextEditor> valueBox;
    ListenerList<Listener> listeners;
    MouseSourceFilter pointerFilter;
    bool valueBoxVisible = true;
    juce::Rectangle<int> valueBoxBounds;
    bool knobPainted = true;
    juce::Rectangle<float> barBounds;
    double minimum = 0.0;
    double maximum = 1.0;
    double value = 0.0;
    double defaultValue = 0.0;
    double interval = 0.0;
    int orientation = 1;
    int snapMode = 1;
    double dragPixels = 150.0;
    double fineDragFactor = 50.0;
    std::unique_ptr<DragState> dragState;
    bool editable = true;
    bool wheelEnabled = true;
    bool boxConsumesKeys = true;
    bool textEdited = false;
    float horizontalHitMargin = 0.0f;
    float verticalHitMargin = 0.0f;

    JUCE_DECLARE_NON_COPYABLE(AbstractRange)
};
