/*
 * Keeps a row's additional components together with their placement functions and hands them out
 * by index or places them in turn; a component whose function is empty is passed over by place()
 * and keeps its bounds.
 */
#include "widgets/properties/ExtraComponents.h"

#include <stdexcept>

void ExtraComponents::add(std::unique_ptr<juce::Component> component, Placement placement)
{
    if (component == nullptr)
        throw std::invalid_argument("Null pointer in 'push_back()'");

    extras.emplace_back(std::move(component), std::move(placement));
}

juce::Component* ExtraComponents::get(int index) const noexcept
{
    if (index < 0 || index >= size())
        return nullptr;

    return extras[static_cast<size_t>(index)].first.get();
}

void ExtraComponents::place(PropertyEditor& row)
{
    for (auto& [component, placement] : extras)
        if (placement)
            placement(row, *component);
}
