#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/ListenerList.h"
#include "widgets/buttons/MouseSourceFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

/**
    The colour editor a swatch opens in a pop-up: a saturation–brightness
    field, a vertical hue strip, an optional opacity strip and an optional
    grid of fixed swatch colours (14 to a row). It edits a hue, saturation,
    brightness and alpha model and tells its listener of every change, of a
    final choice (a double-click or Return) and of its own destruction.

    The saturation–brightness plane is drawn at half resolution into a cached
    image, rebuilt only when the hue or the size changes; saturation and
    brightness changes only move the marker. Message thread.
*/
class ColourPicker : public juce::Component, public Broadcaster::Listener
{
public:
    /** Hue, saturation, brightness and alpha, each kept within 0..1; broadcasts each change. */
    class Model : public Broadcaster
    {
    public:
        void setHue(float hue);
        void setAlpha(float alpha);
        /** Stores both and broadcasts once when either differs. */
        void setSaturationAndBrightness(float saturation, float brightness);
        /** Broadcasts for each of the hue, the saturation and brightness, and the alpha that changed, then
            once more; nothing when the colour is the model's already. */
        void setColour(juce::Colour colour);
        juce::Colour getColour() const;

        float getHue() const noexcept { return hue; }
        float getSaturation() const noexcept { return saturation; }
        float getBrightness() const noexcept { return brightness; }
        float getAlpha() const noexcept { return alpha; }

    private:
        float hue = 0.0f;
        float saturation = 0.0f;
        float brightness = 0.0f;
        float alpha = 1.0f;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Every change of the model, with its colour (alpha kept even on a picker without alpha). */
        virtual void pickerColourChanged(ColourPicker&, juce::Colour) = 0;
        /** A double-click or Return chose the colour. */
        virtual void pickerColourChosen(ColourPicker&, juce::Colour) = 0;
        /** From the destructor; must not throw. */
        virtual void pickerClosing(ColourPicker&) = 0;
    };

    class Child;
    class DraggedChild;
    class ColourSpaceComp;
    class HueComp;
    class OpacityComp;
    class SwatchComp;

    static constexpr int swatchColumns = 14;
    static constexpr int swatchCell = 16;

    ColourPicker(bool hasAlpha, bool showSwatches, const std::vector<juce::Colour>& swatchColours);
    ~ColourPicker() override;

    /** Made opaque first on a picker without alpha. */
    void setColour(juce::Colour colour);
    /** The model's colour, opaque on a picker without alpha. */
    juce::Colour getColour() const;

    Model& getModel() noexcept { return model; }
    ColourSpaceComp& getColourSpace() const noexcept { return *colourSpace; }
    HueComp& getHueStrip() const noexcept { return *hueStrip; }
    /** Null without alpha. */
    OpacityComp* getOpacityStrip() const noexcept { return opacityStrip.get(); }
    /** Null without swatches. */
    SwatchComp* getSwatchGrid() const noexcept { return swatchGrid.get(); }

    /** Appends, duplicates allowed; safe during a notification. */
    void addListener(Listener* listener) { listeners.add(listener); }
    /** Removes every entry of the listener; safe during a notification. */
    void removeListener(Listener* listener) { listeners.remove(listener); }

    void paint(juce::Graphics&) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress&) override;
    void broadcasterChanged(Broadcaster&) override;

private:
    void colourChosen();

    const bool hasAlpha;
    const bool showSwatches;
    const int swatchRows;
    Model model;
    std::unique_ptr<ColourSpaceComp> colourSpace;
    std::unique_ptr<HueComp> hueStrip;
    std::unique_ptr<OpacityComp> opacityStrip;
    std::unique_ptr<SwatchComp> swatchGrid;
    ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE(ColourPicker)
};

/** What the picker's four children share: the model, the picker, and the double-click that chooses. */
class ColourPicker::Child : public juce::Component, public Broadcaster::Listener
{
public:
    Child(Model& model, ColourPicker& picker);
    ~Child() override;

    void mouseDoubleClick(const juce::MouseEvent&) override;

protected:
    Model& model;
    ColourPicker& picker;
};

/** A strip or field that a press and drag of one pointer sets a value from. */
class ColourPicker::DraggedChild : public Child
{
public:
    using Child::Child;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

    /** The handlers in terms of the event's source index, position and left button. */
    void pointerDown(int sourceIndex, juce::Point<int> position, bool leftButton);
    void pointerDrag(int sourceIndex, juce::Point<int> position, bool leftButton);
    void pointerUp(int sourceIndex);

protected:
    /** x and y as proportions of the width and height, unclamped. */
    virtual void dragTo(float x, float y) = 0;

private:
    MouseSourceFilter pointer;
};

/** The saturation (right) and brightness (up) field, with its cached half-resolution plane. */
class ColourPicker::ColourSpaceComp : public DraggedChild
{
public:
    ColourSpaceComp(Model& model, ColourPicker& picker);

    /** The cached plane; null until painted and after a hue or size change. */
    const juce::Image& getCachedImage() const noexcept { return image; }
    /** How many times the plane was built. */
    int getImageBuilds() const noexcept { return imageBuilds; }

    void paint(juce::Graphics&) override;
    void resized() override;
    void broadcasterChanged(Broadcaster&) override;

protected:
    void dragTo(float x, float y) override;

private:
    float hue, saturation, brightness;
    juce::Image image;
    int imageBuilds = 0;
};

/** The hue strip: hue grows downwards. */
class ColourPicker::HueComp : public DraggedChild
{
public:
    HueComp(Model& model, ColourPicker& picker);

    void paint(juce::Graphics&) override;
    void broadcasterChanged(Broadcaster&) override;

protected:
    void dragTo(float x, float y) override;

private:
    float hue;
};

/** The opacity strip: opaque at the top. */
class ColourPicker::OpacityComp : public DraggedChild
{
public:
    using DraggedChild::DraggedChild;

    void paint(juce::Graphics&) override;
    void broadcasterChanged(Broadcaster&) override { repaint(); }

protected:
    void dragTo(float x, float y) override;
};

/** The grid of fixed colours; a dot marks the first one equal to the model's colour. */
class ColourPicker::SwatchComp : public Child
{
public:
    SwatchComp(Model& model, ColourPicker& picker, const std::vector<juce::Colour>& colours);

    std::optional<int> getSelectedIndex() const noexcept { return selected; }
    std::optional<int> getHoveredIndex() const noexcept { return hovered; }
    /** The index under a local point, which may be outside the colours. */
    static int indexAt(juce::Point<int> position);
    static juce::Rectangle<int> cellArea(int index);

    void paint(juce::Graphics&) override;
    void broadcasterChanged(Broadcaster&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;

private:
    static juce::Rectangle<int> hoverArea(int index);
    std::optional<int> findModelColour() const;

    std::vector<juce::Colour> colours;
    std::optional<int> hovered;
    std::optional<int> selected;
};
