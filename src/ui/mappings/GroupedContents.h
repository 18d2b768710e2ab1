#pragma once

#include "foundation/notification/ListenerList.h"
#include "mappings/ControllerMappings.h"

#include <memory>
#include <optional>
#include <vector>

namespace controller
{
class SinkProvider;
}

/**
    The mappings panel's model: every mapping of the collection in the group of
    its sink provider, groups in natural, case-blind order of the provider's
    name and, inside each, mappings in the same order of their row text
    (source's long description, " » ", sink's name). A group appears with its
    first mapping, expanded, and goes with its last. The texts are kept with
    the entries, so sorting and painting ask no source or sink. Listeners hear
    when the groups or their order change and when a mapping is enabled or
    disabled. Message thread.
*/
class GroupedContents : private ControllerMappings::CollectionListener,
                        private controller::Mapping::EventHandler
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void contentsChanged() = 0;
        virtual void mappingEnablementChanged(controller::Mapping* mapping) = 0;
    };

    struct Entry
    {
        controller::Mapping* mapping;
        juce::String text;
    };

    struct Group
    {
        controller::SinkProvider* provider;
        juce::String name;
        std::vector<Entry> entries;
        bool expanded = true;
    };

    /** A list row: a group's header, or one of its mappings. */
    struct Row
    {
        Group* group;
        controller::Mapping* mapping; ///< null for a header
        const Entry* entry;           ///< null for a header
        bool isHeader() const noexcept { return mapping == nullptr; }
    };

    /** The collection must outlive the model. */
    explicit GroupedContents(ControllerMappings& mappings);
    ~GroupedContents() override;

    static juce::String rowText(const controller::Mapping& mapping);

    const std::vector<std::unique_ptr<Group>>& getGroups() const noexcept { return groups; }

    /** One row per header, plus one per mapping of each expanded group. */
    int getNumRows() const noexcept;
    /** Nothing outside the rows. */
    std::optional<Row> getRow(int row) const;
    /** The row showing the mapping; -1 when it is hidden or unknown. */
    int findRow(const controller::Mapping* mapping) const;

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

private:
    void mappingAdded(controller::Mapping* mapping) override;
    void mappingRemoved(controller::Mapping* mapping) override;
    void mappingChanged(controller::Mapping& mapping) override;
    void enablementChanged(controller::Mapping& mapping) override;

    void insert(controller::Mapping& mapping);
    void sort();
    void notifyChanged();

    ControllerMappings& mappings;
    std::vector<std::unique_ptr<Group>> groups;
    ListenerList<Listener> listeners;
};
