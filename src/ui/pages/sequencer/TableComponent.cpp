/*
 * Draws the values and turns mouse input into requests: a press, drag or wheel turn only calls the
 * listeners, and the stored values, scale and position change when setValues or setView is called.
 * Painting, hit testing and partial repaints share one geometry, in which getColumn maps an index
 * to pixels and elementAt maps pixels back. Alongside this, mapped, mappingMode and targetElement
 * are local copies of the mapping state, filled in the constructor and kept current by the mapping
 * callbacks, which repaint what changed.
 */
#include "ui/pages/sequencer/TableComponent.h"

#include "foundation/settings/Shortcuts.h"

#include <cmath>

namespace
{
enum MenuItem
{
    // Ids start at 1 because JUCE reports 0 when a popup menu is dismissed without a choice.
    addMapping = 1,
    editMappings,
    deleteMappings
};
} // namespace

// The targetElement initialiser calls elementNamedBy, which reads the ownerId member, so ownerId
// must stay declared before targetElement in the class.
TableComponent::TableComponent(bool boolean, controller::LocalMappings& mappings, const juce::String& ownerId,
                               keyboard::Shortcuts& shortcuts)
    : boolean(boolean), mappings(mappings), shortcuts(shortcuts), ownerId(ownerId),
      target(elementTarget(ownerId, 0)), mappingMode(mappings.isMappingMode()),
      targetElement(elementNamedBy(mappings.getTarget()))
{
    // Mappings that exist already are collected here; later ones arrive through mappingAdded. Only
    // those whose sink is an element of this table are kept and listened to.
    for (int i = 0; i < mappings.getNumMappings(); ++i)
    {
        auto* mapping = mappings.getMapping(i);
        const int element = elementNamedBy(mapping->getSinkTag());
        if (element >= 0)
        {
            mapped.emplace_back(element, mapping);
            mapping->addEventHandler(this);
        }
    }
    mappings.addListener(this);
    setWantsKeyboardFocus(true);
}

// Handlers sit on the individual mappings as well as on the collection, so both kinds must be
// taken off before this object goes away.
TableComponent::~TableComponent()
{
    for (auto& [element, mapping] : mapped)
        mapping->removeEventHandler(this);
    mappings.removeListener(this);
}

controller::Tag TableComponent::elementTarget(const juce::String& ownerId, int element)
{
    controller::Tag tag;
    tag.setString("OwnerId", ownerId);
    tag.setString("Type", "rowStep");
    tag.setString("Row", "element");
    tag.setInt("Step", element);
    return tag;
}

// The type, owner and row must all match, so a target in another table gives -1. A negative step
// is folded into the same -1, which leaves callers one "none" value to test.
int TableComponent::elementNamedBy(const controller::Tag& tag) const
{
    if (tag.getString("Type") != "rowStep" || tag.getString("OwnerId") != ownerId ||
        tag.getString("Row") != "element")
        return -1;
    const int element = tag.getInt("Step");
    return element < 0 ? -1 : element;
}

std::vector<controller::Mapping*> TableComponent::getMappingsOf(int element) const
{
    std::vector<controller::Mapping*> found;
    for (const auto& [e, mapping] : mapped)
        if (e == element)
            found.push_back(mapping);
    return found;
}

// Changes only the step of the reusable tag. targetElement is not touched here: mapperChanged
// updates it from the mappings' own target.
void TableComponent::targetElementAt(int element)
{
    target.setInt("Step", element);
    mappings.setTarget(target);
}

// Accepts -1 as "no element" so callers need not check. Rounding outwards to whole pixels covers
// columns whose edges are fractional, as happens at a scale such as 12.5.
void TableComponent::repaintElement(int index)
{
    if (index >= 0)
        repaint(getColumn(index).getSmallestIntegerContainer());
}

// Compares with the cached mode and target, so a notification that alters neither paints nothing.
// A mode change affects the overlay of every column, a target change only two columns.
void TableComponent::mapperChanged()
{
    const bool mode = mappings.isMappingMode();
    if (mode != mappingMode)
    {
        mappingMode = mode;
        repaint();
    }

    const int element = elementNamedBy(mappings.getTarget());
    if (element != targetElement)
    {
        // The old column is repainted as well as the new one, or its target overlay would remain
        // on screen.
        repaintElement(targetElement);
        targetElement = element;
        repaintElement(targetElement);
    }
}

void TableComponent::mappingAdded(controller::Mapping* mapping)
{
    const int element = elementNamedBy(mapping->getSinkTag());
    if (element < 0)
        return;
    mapped.emplace_back(element, mapping);
    mapping->addEventHandler(this);
    repaintElement(element);
}

// The search goes by pointer in mapped, not by the sink tag, so it finds the element under which
// the mapping was recorded.
void TableComponent::mappingRemoved(controller::Mapping* mapping)
{
    for (auto it = mapped.begin(); it != mapped.end(); ++it)
        if (it->second == mapping)
        {
            mapping->removeEventHandler(this);
            // The element is copied out first because erase invalidates the iterator; for the same
            // reason the loop is left straight afterwards.
            const int element = it->first;
            mapped.erase(it);
            repaintElement(element);
            return;
        }
}

void TableComponent::mappingChanged(controller::Mapping& mapping)
{
    for (const auto& [element, m] : mapped)
        if (m == &mapping)
            repaintElement(element);
}

void TableComponent::enablementChanged(controller::Mapping& mapping)
{
    mappingChanged(mapping);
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

void TableComponent::setAppearance(const Style& newStyle)
{
    style = newStyle;
    repaint();
}

// A non-finite scale falls back to 10 and a non-finite position to 0, since limiting alone would
// not remove a NaN. Listeners are not called, so an owner can answer viewChanged with setView
// without causing a loop.
void TableComponent::setView(double newScale, double newPosition)
{
    scale = juce::jlimit(minimumScale, maximumScale, std::isfinite(newScale) ? newScale : 10.0);
    position = std::max(0.0, std::isfinite(newPosition) ? newPosition : 0.0);
    repaint();
}

void TableComponent::setCurrentStep(std::optional<int> index)
{
    if (index == currentStep)
        return;
    repaintElement(currentStep.value_or(-1));
    currentStep = index;
    repaintElement(currentStep.value_or(-1));
}

// Floor, not a plain cast, keeps points left of the first element out of it: at scale 10 and
// position 0, x = -3 gives -0.3 and so -1, where truncation would give 0.
int TableComponent::elementAt(float x) const
{
    return (int)std::floor((x + position) / scale);
}

// The top edge stands for the maximum and the bottom for the minimum; a height of at least 1
// avoids dividing by zero.
double TableComponent::valueAt(float y) const
{
    const auto h = std::max(1, getHeight());
    auto v = minimum + (1.0 - juce::jlimit(0.0, 1.0, (double)y / h)) * (maximum - minimum);
    // Steps count from the minimum, and an interval of 0 or less means no snapping. With a range
    // of 0 to 10 and interval 4, the top edge gives 10, rounds to 3 steps or 12, and is limited to
    // 10 again below.
    if (interval > 0.0)
        v = minimum + std::round((v - minimum) / interval) * interval;
    // Ordering the two bounds keeps the limits valid when the minimum lies above the maximum.
    return juce::jlimit(std::min(minimum, maximum), std::max(minimum, maximum), v);
}

// An empty range gives 0 instead of a division by zero. A reversed range works too: from 10 to 0,
// the value 2.5 gives -7.5 / -10 = 0.75.
double TableComponent::proportionOf(double value) const
{
    const auto span = maximum - minimum;
    return span == 0.0 ? 0.0 : juce::jlimit(0.0, 1.0, (value - minimum) / span);
}

// The inverse of elementAt: at scale 10 and position 25, index 3 starts at x = 5, and elementAt(5)
// is 30 / 10 = 3.
juce::Rectangle<float> TableComponent::getColumn(int index) const
{
    return {(float)(index * scale - position), 0.0f, (float)scale, (float)getHeight()};
}

void TableComponent::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // Only columns in sight are drawn. With no values last is -1, so the loops below do not run
    // and values is not indexed.
    const int first = std::max(0, elementAt(0.0f));
    const int last = std::min((int)values.size() - 1, elementAt(bounds.getRight()));

    for (int i = first; i <= last; ++i)
    {
        const auto column = getColumn(i);
        g.setColour(i % 2 == 0 ? style.evenColour : style.oddColour);
        g.fillRect(column);

        const bool highlighted = isCurrentStep(i);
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
            // The bar is what remains after trimming from the top: a proportion of 0.25 in a
            // height of 200 trims 150 and leaves 50 at the bottom.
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

    // Overlays get a pass of their own after all columns, because their rounded rectangles can
    // reach into a neighbour whose background would otherwise cover them.
    if (mappingMode)
        for (int i = first; i <= last; ++i)
            mappings.paintOverlay(g, getColumn(i).getSmallestIntegerContainer(), i == targetElement,
                                  getMappingsOf(i));

    g.setColour(style.borderColour);
    g.drawRect(bounds, 1.0f);
}

// Sends one element's new value to the listeners and leaves values alone. The first flag marks the
// press that begins a stroke; drags outside the existing elements are ignored.
void TableComponent::edit(juce::Point<float> at, bool first)
{
    const int index = elementAt(at.x);
    if (index < 0 || index >= (int)values.size())
        return;

    double value;
    if (boolean)
    {
        // The press fixes the state for the whole stroke: pressing a cell that is on stores 0, and
        // dragging then clears each cell it reports instead of toggling it.
        if (first)
            paintedState = values[(size_t)index] > 0.0 ? 0.0 : 1.0;
        value = paintedState;
    }
    else
        value = valueAt(at.y);

    // Drops drag events that stay on the same element with the value it already shows. A press is
    // always reported.
    if (!first && index == lastEdited && value == values[(size_t)index])
        return;
    lastEdited = index;

    const std::map<int, double> changes{{index, value}};
    listeners.call([this, &changes](Listener& l) { l.valuesEdited(*this, changes); });
}

void TableComponent::mouseDown(const juce::MouseEvent& e)
{
    // Cleared before any early return, so a press that starts no stroke cannot let a following
    // drag continue the previous one.
    dragging = false;
    const int element = elementAt(e.position.x);
    if (element < 0 || element >= (int)values.size())
        return;

    // Any button picks the element as the mapping target, so that the mapping keys reach it.
    targetElementAt(element);

    if (e.mods.isPopupMenu())
    {
        // The menu answers later, when the table may have been deleted; the safe pointer is null
        // by then.
        juce::Component::SafePointer<TableComponent> self(this);
        makeElementMenu(element).showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                                               [self, element](int item)
                                               {
                                                   if (self != nullptr)
                                                       self->elementMenuChosen(element, item);
                                               });
        return;
    }

    if (e.mods.isLeftButtonDown() && !mappingMode)
    {
        dragging = true;
        edit(e.position, true);
    }
}

void TableComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (dragging)
        edit(e.position, false);
}

juce::PopupMenu TableComponent::makeElementMenu(int element) const
{
    const bool hasMappings = !getMappingsOf(element).empty();
    juce::PopupMenu menu;
    keyboard::addMenuItem(menu, addMapping, "Add Mapping...",
                          shortcuts.getKeyDescription("mapping--new-mapping"), true, false);
    keyboard::addMenuItem(menu, editMappings, "Edit Mapping(s)",
                          shortcuts.getKeyDescription("edit--activate"), hasMappings, false);
    keyboard::addMenuItem(menu, deleteMappings, "Delete Mapping(s)",
                          shortcuts.getKeyDescription("edit--delete"), hasMappings, false);
    return menu;
}

// A dismissed menu sends 0 and ends in the default case.
void TableComponent::elementMenuChosen(int element, int item)
{
    switch (item)
    {
    case addMapping:
        targetElementAt(element);
        mappings.showNewMappingDialog(target);
        break;
    case editMappings:
        target.setInt("Step", element);
        mappings.showMappingsFor(target);
        break;
    case deleteMappings:
        // getMappingsOf returns a separate vector, so mappingRemoved can erase from mapped without
        // disturbing the list being removed.
        mappings.removeMappings(getMappingsOf(element));
        break;
    default:
        break;
    }
}

// The result is passed on because JUCE offers a key that was not used to the parent component.
bool TableComponent::keyPressed(const juce::KeyPress& key)
{
    return mappings.keyPressed(key);
}

// Gives the mapping keys an element to act on, but keeps a target that is already in this table.
void TableComponent::focusGained(FocusChangeType)
{
    if (elementNamedBy(mappings.getTarget()) < 0)
        targetElementAt(0);
}

// Computes a proposed view and reports it without applying it. The zoom factors are reciprocal, so
// one step up and one down return from 10 through 12.5 to 10.
void TableComponent::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    double newScale = scale, newPosition = position;
    if (e.mods.isCtrlDown())
        newScale = juce::jlimit(minimumScale, maximumScale, scale * (wheel.deltaY > 0 ? 1.25 : 0.8));
    else
        newPosition = std::max(0.0, position - (wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX) * 100.0);

    // At a limit nothing changes, and the listeners are not called.
    if (newScale == scale && newPosition == position)
        return;
    listeners.call([this, newScale, newPosition](Listener& l)
                   { l.viewChanged(*this, newScale, newPosition); });
}
