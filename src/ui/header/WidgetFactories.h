#pragma once

#include <functional>
#include <map>
#include <memory>

class Widget;

/**
    The table from which header widgets are made by type id: plain factories,
    and bound ones that carry references to the services they need. The first
    registration of a type id stays. Message thread.
*/
class WidgetFactories
{
public:
    using Plain = std::unique_ptr<Widget> (*)();
    using Bound = std::function<std::unique_ptr<Widget>()>;

    void add(int typeId, Plain factory);
    void addBound(int typeId, Bound factory);

    /** A new widget from the plain table, else the bound one; null for an unknown id. */
    std::unique_ptr<Widget> create(int typeId) const;

    bool contains(int typeId) const;

private:
    std::map<int, Plain> plain;
    std::map<int, Bound> bound;
};
