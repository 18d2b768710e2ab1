#pragma once

#include "foundation/notification/ListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <optional>
#include <vector>

namespace controller
{
class LocalMappings;
}
namespace keyboard
{
class Shortcuts;
}

/**
    The table editor: a list of values drawn as one column per element,
    bars from the bottom for a numeric table or on/off cells for a boolean
    one, under a horizontal view of `scale` pixels per element scrolled by
    `position` pixels. A press or drag draws values (a boolean table paints
    the state the press gave its first element); the wheel scrolls and, with
    Ctrl, zooms. Edits and view changes go to the listeners; the component
    shows new values only when it is told them. Message thread.
*/
class TableComponent : public juce::Component
{
public:
    struct Style
    {
        bool showRuler = true;
        juce::Colour fillColour{0xff1976d2};
        juce::Colour rulerColour{0xff455a64};
        juce::Colour borderColour{0xff808080};
        juce::Colour edgeColour{0xff606060};
        juce::Colour oddColour{0xffd8d8d8};
        juce::Colour evenColour{0xffe8e8e8};
        int type = 0;
        juce::Colour triggerOffColour{0xffc0c0c0};
        juce::Colour highlightColour{0xffba68c8};
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void valuesEdited(TableComponent&, const std::map<int, double>& changes) = 0;
        virtual void viewChanged(TableComponent&, double scale, double position) = 0;
    };

    static constexpr double minimumScale = 2.0;
    static constexpr double maximumScale = 400.0;

    /** The mappings, the owner id and the shortcuts name the elements as mapping targets. */
    TableComponent(bool boolean, controller::LocalMappings& mappings, const juce::String& ownerId,
                   keyboard::Shortcuts& shortcuts);

    void setMinimum(double minimum);
    void setMaximum(double maximum);
    void setInterval(double interval);
    void setValues(const std::vector<double>& values);
    void setStyle(const Style& style);
    void setView(double scale, double position);
    void setPlayPosition(std::optional<int> index);

    bool isBoolean() const noexcept { return boolean; }
    double getMinimum() const noexcept { return minimum; }
    double getMaximum() const noexcept { return maximum; }
    double getInterval() const noexcept { return interval; }
    const std::vector<double>& getValues() const noexcept { return values; }
    const Style& getStyle() const noexcept { return style; }
    double getScale() const noexcept { return scale; }
    double getPosition() const noexcept { return position; }
    std::optional<int> getPlayPosition() const noexcept { return playPosition; }
    const juce::String& getOwnerId() const noexcept { return ownerId; }

    /** The element under a local x, which may lie outside the table. */
    int elementAt(float x) const;
    /** The value a local y stands for, snapped to the interval from the minimum. */
    double valueAt(float y) const;
    juce::Rectangle<float> getColumn(int index) const;

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    void edit(juce::Point<float> at, bool first);
    double proportionOf(double value) const;

    const bool boolean;
    const juce::String ownerId;
    double minimum = 0.0, maximum = 100.0, interval = 1.0;
    std::vector<double> values;
    Style style;
    double scale = 10.0, position = 0.0;
    std::optional<int> playPosition;
    double paintedState = 0.0;
    int lastEdited = -1;
    ListenerList<Listener> listeners;
};
