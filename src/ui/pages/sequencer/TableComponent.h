#pragma once

#include "foundation/notification/ListenerList.h"
#include "mappings/LocalMappings.h"
#include "mappings/Mapping.h"
#include "mappings/base/Tag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <optional>
#include <vector>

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
    shows new values only when it is told them.

    Each element is a controller-mapping target of its own ({"OwnerId",
    "Type": "rowStep", "Row": "element", "Step"}): any press on an element
    makes it the current target, a right press opens its mapping menu, the
    mapping keys act on it, and in mapping mode every element shows its
    overlay and a left press edits nothing. Message thread.
*/
class TableComponent : public juce::Component,
                       private controller::LocalMappings::Listener,
                       private controller::Mapping::EventHandler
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
    /** The mappings and the shortcuts are borrowed and must outlive the table. */
    TableComponent(bool boolean, controller::LocalMappings& mappings, const juce::String& ownerId,
                   keyboard::Shortcuts& shortcuts);
    ~TableComponent() override;

    /** The mapping target of one element of this table. */
    static controller::Tag elementTarget(const juce::String& ownerId, int element);

    void setMinimum(double minimum);
    void setMaximum(double maximum);
    void setInterval(double interval);
    void setValues(const std::vector<double>& values);
    void setAppearance(const Style& style);
    void setView(double scale, double position);
    /** The element the operator is at, highlighted; none: no highlight. */
    void setCurrentStep(std::optional<int> index);
    bool isCurrentStep(int index) const noexcept { return currentStep == index; }

    bool isBoolean() const noexcept { return boolean; }
    double getMinimum() const noexcept { return minimum; }
    double getMaximum() const noexcept { return maximum; }
    double getInterval() const noexcept { return interval; }
    const std::vector<double>& getValues() const noexcept { return values; }
    const Style& getStyle() const noexcept { return style; }
    double getScale() const noexcept { return scale; }
    double getPosition() const noexcept { return position; }
    std::optional<int> getCurrentStep() const noexcept { return currentStep; }
    const juce::String& getOwnerId() const noexcept { return ownerId; }

    /** The element the mappings' current target names; -1 when it names none of this table. */
    int getTargetElement() const noexcept { return targetElement; }
    /** The mappings whose sink is that element. */
    std::vector<controller::Mapping*> getMappingsOf(int element) const;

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
    bool keyPressed(const juce::KeyPress&) override;
    void focusGained(FocusChangeType) override;

    /** The mapping menu of an element: "Add Mapping...", "Edit Mapping(s)", "Delete Mapping(s)". */
    juce::PopupMenu makeElementMenu(int element) const;
    /** What choosing an item of that menu does (1, 2 or 3; anything else nothing). */
    void elementMenuChosen(int element, int item);

private:
    void edit(juce::Point<float> at, bool first);
    double proportionOf(double value) const;
    void repaintElement(int index);
    /** The element a tag names in this table, or -1. */
    int elementNamedBy(const controller::Tag& tag) const;
    void targetElementAt(int element);

    void mapperChanged() override;
    void mappingAdded(controller::Mapping*) override;
    void mappingRemoved(controller::Mapping*) override;
    void mappingChanged(controller::Mapping&) override;
    void enablementChanged(controller::Mapping&) override;

    const bool boolean;
    controller::LocalMappings& mappings;
    keyboard::Shortcuts& shortcuts;
    const juce::String ownerId;
    controller::Tag target;
    std::vector<std::pair<int, controller::Mapping*>> mapped;
    bool mappingMode = false;
    int targetElement = -1;
    bool dragging = false;
    double minimum = 0.0, maximum = 100.0, interval = 1.0;
    std::vector<double> values;
    Style style;
    double scale = 10.0, position = 0.0;
    std::optional<int> currentStep;
    double paintedState = 0.0;
    int lastEdited = -1;
    ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE(TableComponent)
};
