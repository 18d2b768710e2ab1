/*
 * Presents several child rows as one: components are numbered across the children in the order
 * they were added, and layout and dropped input are passed on to them.
 */
#include "widgets/properties/CompositeProperty.h"

#include <stdexcept>

CompositeProperty::CompositeProperty(const juce::String& name, int flags, int preferredWidth,
                                     int preferredHeight)
    : PropertyEditor(name, flags, nullptr, preferredWidth, preferredHeight)
{
}

CompositeProperty::~CompositeProperty() = default;

void CompositeProperty::addProperty(std::unique_ptr<PropertyEditor> child, const RowLayout::ItemSpec& spec)
{
    if (child == nullptr)
        throw std::invalid_argument("Null pointer in 'push_back()'");

    // The layout is given the component while child still points to the row; after the move below,
    // child is null.
    layout.add(child->getComponent(0), spec);
    children.push_back(std::move(child));
}

int CompositeProperty::getNumComponents()
{
    int total = 0;

    for (auto& child : children)
        total += child->getNumComponents();

    return total;
}

juce::Component* CompositeProperty::getComponent(int index)
{
    if (index < 0)
        return nullptr;

    for (auto& child : children)
    {
        const auto count = child->getNumComponents();

        // With children of 1, 3 and 2 components, index 4 becomes 3, then 0, and so selects the
        // first component of the third child.
        if (index < count)
            return child->getComponent(index);

        index -= count;
    }

    return nullptr;
}

void CompositeProperty::resized()
{
    layout.layOut(getEditorBounds());
}

void CompositeProperty::dropPendingInput()
{
    for (auto& child : children)
        child->dropPendingInput();
}
