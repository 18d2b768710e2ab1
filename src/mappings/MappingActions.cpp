#include "mappings/MappingActions.h"

#include "foundation/undo/CompoundAction.h"
#include "mappings/ControllerMappings.h"
#include "mappings/Filter.h"
#include "mappings/sinks/PlaySinkProvider.h"

namespace controller
{
namespace
{

class RemoveMappingAction : public AbstractAction
{
public:
    RemoveMappingAction(ControllerMappings& m, const Mapping& mapping)
        : mappings(m), source(mapping.getSourceTag()), sink(mapping.getSinkTag()),
          enabled(mapping.isEnabled()), filter("Filter")
    {
        mapping.getFilter().saveState(filter);
    }

    bool perform() override
    {
        const int index = mappings.indexOf(source, sink);
        if (index < 0)
            return false;

        mappings.removeMapping(index);
        return true;
    }

    bool undo() override
    {
        if (mappings.indexOf(source, sink) >= 0 || !mappings.addMapping(source, sink, enabled, &filter))
            return false;

        mappings.broadcast();
        return true;
    }

private:
    ControllerMappings& mappings;
    const Tag source;
    const Tag sink;
    const bool enabled;
    juce::XmlElement filter;
};

} // namespace

std::shared_ptr<AbstractAction> makeRemoveMappingAction(ControllerMappings& mappings, int index)
{
    auto* mapping = mappings.getMapping(index);
    jassert(mapping != nullptr);
    return std::make_shared<RemoveMappingAction>(mappings, *mapping);
}

std::shared_ptr<CompoundAction> makeRemoveCellMappingsAction(ControllerMappings& mappings,
                                                             pattern::Playlist& playlist, int column)
{
    juce::ignoreUnused(playlist);
    auto removals = std::make_shared<CompoundAction>();

    for (int i = 0; i < mappings.getNumMappings(); ++i)
        if (auto cell = parseCellTag(mappings.getMapping(i)->getSinkTag());
            cell.has_value() && cell->column == column)
            removals->add(makeRemoveMappingAction(mappings, i));

    return removals;
}

} // namespace controller
