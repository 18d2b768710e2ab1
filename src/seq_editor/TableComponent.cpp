/*
 * Draws the table and turns mouse input into proposed changes. Pointer positions pass through
 * elementAt and valueAt to become an element and a value, which edit sends to the listeners; the
 * wheel likewise proposes a new scale and position. Neither path writes the component's own values
 * or view, so the owner has to answer with setValues or setView before anything looks different.
 * Painting uses the inverse conversions, getColumn and proportionOf, so the two directions must
 * stay in step.
 */
#include "seq_editor/TableComponent.h"

#include <cmath>

TableComponent::TableComponent(bool boolean, controller::LocalMappings&, const juce::String& ownerId,
                               keyboard::Shortcuts&)
    : boolean(boolean), ownerId(ownerId)
{
}

void TableComponent::setMinimum(double newMinimum)
{
    if (newMinimum != minimum)
    {
        minimum = newMinimum;
        repaint();
    }
}

void TableComponent::setMaximum(double newMaximum)
{
    if (newMaximum != maximum)
    {
        maximum = newMaximum;
        repaint();
    }
}

void TableComponent::setInterval(double newInterval)
{
    if (newInterval != interval)
    {
        interval = newInterval;
        repaint();
    }
}

void TableComponent::setValues(const std::vector<double>& newValues)
{
    values = newValues;
    repaint();
}

void TableComponent::setStyle(const Style& newStyle)
{
    style = newStyle;
    repaint();
}

void TableComponent::setView(double newScale, double newPosition)
{
    // A scale that is not finite becomes 10 and such a position 0, since neither could be divided
    // by or scrolled to; finite ones are limited, so the scale is at least 2 and elementAt never
    // divides by zero.
    scale = juce::jlimit(minimumScale, maximumScale, std::isfinite(newScale) ? newScale : 10.0);
    position = std::max(0.0, std::isfinite(newPosition) ? newPosition : 0.0);
    repaint();
}

void TableComponent::setPlayPosition(std::optional<int> index)
{
    if (index != playPosition)
    {
        playPosition = index;
        repaint();
    }
}

int TableComponent::elementAt(float x) const
{
    // With position 25 and scale 10, x 0 gives element 2. Rounding down rather than towards zero
    // makes an x left of the first column negative instead of element 0.
    return (int)std::floor((x + position) / scale);
}

double TableComponent::valueAt(float y) const
{
    const auto h = std::max(1, getHeight());
    // The top edge is the maximum: at height 200 over 0 to 100, y 50 gives 75.
    auto v = minimum + (1.0 - juce::jlimit(0.0, 1.0, (double)y / h)) * (maximum - minimum);
    if (interval > 0.0)
        v = minimum + std::round((v - minimum) / interval) * interval;
    // Snapping can overshoot: over 0 to 10 with interval 4, the top rounds to 12 and is brought
    // back to 10. The ordered limits also allow a minimum above the maximum.
    return juce::jlimit(std::min(minimum, maximum), std::max(minimum, maximum), v);
}

double TableComponent::proportionOf(double value) const
{
    const auto span = maximum - minimum;
    // An empty range has no proportions, so it draws as 0 rather than dividing by zero.
    return span == 0.0 ? 0.0 : juce::jlimit(0.0, 1.0, (value - minimum) / span);
}

juce::Rectangle<float> TableComponent::getColumn(int index) const
{
    return {(float)(index * scale - position), 0.0f, (float)scale, (float)getHeight()};
}

void TableComponent::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const int first = std::max(0, elementAt(0.0f));
    // Only columns in view are drawn; an empty table gives last -1 and skips the loop.
    const int last = std::min((int)values.size() - 1, elementAt(bounds.getRight()));

    for (int i = first; i <= last; ++i)
    {
        const auto column = getColumn(i);
        g.setColour(i % 2 == 0 ? style.evenColour : style.oddColour);
        g.fillRect(column);

        const bool highlighted = playPosition.has_value() && *playPosition == i;
        const auto fill = highlighted ? style.highlightColour : style.fillColour;

        if (boolean)
        {
            g.setColour(values[(size_t)i] > 0.0 ? fill : style.triggerOffColour);
            g.fillRect(column.reduced(2.0f));
        }
        else
        {
            const auto p = (float)proportionOf(values[(size_t)i]);
            g.setColour(fill);
            g.fillRect(column.withTrimmedTop(column.getHeight() * (1.0f - p)).reduced(1.0f, 0.0f));
        }

        g.setColour(style.edgeColour);
        g.drawVerticalLine((int)column.getRight(), 0.0f, bounds.getBottom());
    }

    if (style.showRuler && !boolean)
    {
        g.setColour(style.rulerColour);
        g.drawHorizontalLine(getHeight() / 2, 0.0f, bounds.getRight());
    }

    g.setColour(style.borderColour);
    g.drawRect(bounds, 1.0f);
}

void TableComponent::edit(juce::Point<float> at, bool first)
{
    const int index = elementAt(at.x);
    if (index < 0 || index >= (int)values.size())
        return;

    double value;
    if (boolean)
    {
        // The press fixes the opposite of its element's state, and the drag then paints that one
        // state instead of toggling each cell it crosses.
        if (first)
            paintedState = values[(size_t)index] > 0.0 ? 0.0 : 1.0;
        value = paintedState;
    }
    else
        value = valueAt(at.y);

    // A drag within one cell reports nothing while the value is already shown; a press is reported
    // regardless.
    if (!first && index == lastEdited && value == values[(size_t)index])
        return;
    lastEdited = index;

    const std::map<int, double> changes{{index, value}};
    listeners.call([this, &changes](Listener& l) { l.valuesEdited(*this, changes); });
}

void TableComponent::mouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        edit(e.position, true);
}

void TableComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        edit(e.position, false);
}

void TableComponent::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    double newScale = scale, newPosition = position;
    // The factors 1.25 and 0.8 undo each other: scale 10 goes to 12.5 and back to 10, unless a
    // limit cuts in.
    if (e.mods.isCtrlDown())
        newScale = juce::jlimit(minimumScale, maximumScale, scale * (wheel.deltaY > 0 ? 1.25 : 0.8));
    else
        newPosition = std::max(0.0, position - (wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX) * 100.0);

    if (newScale == scale && newPosition == position)
        return;
    listeners.call([this, newScale, newPosition](Listener& l)
                   { l.viewChanged(*this, newScale, newPosition); });
}
