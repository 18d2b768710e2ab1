/*
 * Keeps mappings in groups by sink provider, both levels sorted by text, and translates between
 * list rows and entries. Collection and mapping events insert, erase or refresh entries, sort
 * where the order may have changed, and notify last, so listeners see finished groups. Row numbers
 * are not stored but counted from the expanded flags on each query, so folding a group needs no
 * other update here.
 */
#include "ui/mappings/GroupedContents.h"

#include "mappings/base/SinkProvider.h"

#include <algorithm>

namespace
{

// Natural order compares digit runs as numbers, so "Osc 2" comes before "Osc 10"; false ignores
// case.
bool naturallyBefore(const juce::String& a, const juce::String& b)
{
    return a.compareNatural(b, false) < 0;
}

} // namespace

GroupedContents::GroupedContents(ControllerMappings& m) : mappings(m)
{
    for (int i = 0; i < mappings.getNumMappings(); ++i)
        if (auto* mapping = mappings.getMapping(i))
            insert(*mapping);

    sort();
    mappings.addCollectionListener(this);
}

GroupedContents::~GroupedContents()
{
    mappings.removeCollectionListener(this);

    for (auto& group : groups)
        for (auto& entry : group->entries)
            entry.mapping->removeEventHandler(this);
}

juce::String GroupedContents::rowText(const controller::Mapping& mapping)
{
    return mapping.getSource().getDescription(true) + juce::String(juce::CharPointer_UTF8(" \xc2\xbb ")) +
           mapping.getSink().getName();
}

int GroupedContents::getNumRows() const noexcept
{
    int rows = 0;
    for (auto& group : groups)
        rows += 1 + (group->expanded ? static_cast<int>(group->entries.size()) : 0);
    return rows;
}

std::optional<GroupedContents::Row> GroupedContents::getRow(int row) const
{
    if (row < 0)
        return std::nullopt;

    // Each pass makes row relative to the current group. With two expanded groups of 3 and 2
    // entries, row 5 becomes 4 past the first header, 1 past its entries, then 0 past the second
    // header: that group's first entry.
    for (auto& group : groups)
    {
        if (row == 0)
            return Row{group.get(), nullptr, nullptr};

        --row;
        const auto shown = group->expanded ? static_cast<int>(group->entries.size()) : 0;

        if (row < shown)
        {
            // The returned entry points into the group's vector, so it is good only until the next
            // insert, erase or sort.
            const auto& entry = group->entries[static_cast<size_t>(row)];
            return Row{group.get(), entry.mapping, &entry};
        }

        row -= shown;
    }

    return std::nullopt;
}

int GroupedContents::findRow(const controller::Mapping* mapping) const
{
    // Counts as getRow() does: a collapsed group still takes its header row, and the first group's
    // first entry is row 1.
    int row = 0;
    for (auto& group : groups)
    {
        ++row;
        if (!group->expanded)
            continue;

        for (auto& entry : group->entries)
        {
            if (entry.mapping == mapping)
                return row;
            ++row;
        }
    }

    return -1;
}

void GroupedContents::insert(controller::Mapping& mapping)
{
    // Groups are matched by the provider's address, so two providers of the same name get separate
    // groups.
    auto* provider = &mapping.getSinkProvider();
    auto found =
        std::find_if(groups.begin(), groups.end(), [provider](auto& g) { return g->provider == provider; });

    if (found == groups.end())
    {
        groups.push_back(std::make_unique<Group>(Group{provider, provider->getName(), {}, true}));
        found = std::prev(groups.end());
    }

    (*found)->entries.push_back({&mapping, rowText(mapping)});
    mapping.addEventHandler(this);
}

void GroupedContents::sort()
{
    std::stable_sort(groups.begin(), groups.end(),
                     [](auto& a, auto& b) { return naturallyBefore(a->name, b->name); });

    for (auto& group : groups)
        std::stable_sort(group->entries.begin(), group->entries.end(),
                         [](auto& a, auto& b) { return naturallyBefore(a.text, b.text); });
}

void GroupedContents::notifyChanged()
{
    listeners.call([](Listener& l) { l.contentsChanged(); });
}

void GroupedContents::mappingAdded(controller::Mapping* mapping)
{
    if (mapping == nullptr)
        return;

    insert(*mapping);
    sort();
    notifyChanged();
}

void GroupedContents::mappingRemoved(controller::Mapping* mapping)
{
    for (auto g = groups.begin(); g != groups.end(); ++g)
    {
        auto& entries = (*g)->entries;
        auto found =
            std::find_if(entries.begin(), entries.end(), [mapping](auto& e) { return e.mapping == mapping; });

        if (found == entries.end())
            continue;

        mapping->removeEventHandler(this);
        entries.erase(found);

        // Erasing makes g invalid, so the function must return before the loop advances it.
        if (entries.empty())
            groups.erase(g);

        notifyChanged();
        return;
    }
}

void GroupedContents::mappingChanged(controller::Mapping& mapping)
{
    // The provider's name may have changed as well as the mapping's own texts. Only this
    // mapping's provider is asked: another group's may have left with its operator.
    for (auto& group : groups)
        for (auto& entry : group->entries)
            if (entry.mapping == &mapping)
            {
                group->name = mapping.getSinkProvider().getName();
                entry.text = rowText(mapping);
            }

    sort();
    notifyChanged();
}

void GroupedContents::enablementChanged(controller::Mapping& mapping)
{
    // rowText() does not read the enabled state, so neither texts nor order are refreshed.
    listeners.call([&mapping](Listener& l) { l.mappingEnablementChanged(&mapping); });
}
