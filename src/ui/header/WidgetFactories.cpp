/*
 * Looks a type id up in two maps, plain before bound, so an id present in both is made by its
 * plain factory, whichever was added first; emplace leaves an existing entry untouched.
 */
#include "ui/header/WidgetFactories.h"

#include "ui/header/Widget.h"

void WidgetFactories::add(int typeId, Plain factory)
{
    plain.emplace(typeId, factory);
}

void WidgetFactories::addBound(int typeId, Bound factory)
{
    bound.emplace(typeId, std::move(factory));
}

std::unique_ptr<Widget> WidgetFactories::create(int typeId) const
{
    if (const auto found = plain.find(typeId); found != plain.end())
        return found->second();

    if (const auto found = bound.find(typeId); found != bound.end())
        return found->second();

    return nullptr;
}

bool WidgetFactories::contains(int typeId) const
{
    return plain.count(typeId) != 0 || bound.count(typeId) != 0;
}
