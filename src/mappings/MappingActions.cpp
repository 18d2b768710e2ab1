/*
 * Builds the undoable steps that add, remove, enable and disable mappings, singly or grouped into
 * one compound. Each action stores copies of the source and sink tags and looks the mapping up
 * again whenever it runs, because undo and redo delete and recreate mappings, which makes stored
 * pointers and indices stale. The factory functions only build actions; removeMappings also hands
 * its compound to the action handler.
 */
#include "mappings/MappingActions.h"

#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "mappings/ControllerMappings.h"
#include "mappings/Filter.h"
#include "mappings/sinks/PlaySinkProvider.h"

#include <exception>

namespace
{

using controller::Tag;

/**
    Adds the mapping enabled. A mapping that cannot be made (its provider gone, or a
    sink that lies about its responses) fails the action instead of throwing into
    the editor.
*/
class AddAction final : public AbstractAction
{
public:
    AddAction(ControllerMappings& m, const Tag& sourceTag, const Tag& sinkTag,
              std::unique_ptr<juce::XmlElement> settings)
        : mappings(m), source(sourceTag), sink(sinkTag), filterSettings(std::move(settings))
    {
    }

    bool perform() override
    {
        bool added = false;

        try
        {
            // The action keeps ownership of the settings, so a redo passes the same ones again;
            // without settings the pointer is null.
            added = mappings.addMapping(source, sink, true, filterSettings.get());
        }
        catch (const std::exception&)
        {
            return false;
        }

        if (added)
            mappings.broadcast();

        // When addMapping returns false, the action fails and nothing is broadcast.
        return added;
    }

    // Finding no mapping with these tags still counts as success, as there is nothing left to take
    // back.
    bool undo() override
    {
        if (const auto index = mappings.indexOf(source, sink); index >= 0)
            mappings.removeMapping(index);

        return true;
    }

private:
    ControllerMappings& mappings;
    const Tag source;
    const Tag sink;
    const std::unique_ptr<juce::XmlElement> filterSettings;
};

// Copies the tags, the enabled flag and the filter state at construction, while the mapping still
// exists, since perform deletes it. Undo builds a new mapping from these copies, so old pointers
// to the removed one do not become valid again.
class RemoveAction final : public AbstractAction
{
public:
    RemoveAction(ControllerMappings& m, const controller::Mapping& mapping)
        : mappings(m), source(mapping.getSourceTag()), sink(mapping.getSinkTag()),
          enabled(mapping.isEnabled()), config("config")
    {
        mapping.getFilter().saveState(config);
    }

    bool perform() override
    {
        if (const auto index = mappings.indexOf(source, sink); index >= 0)
            mappings.removeMapping(index);
        else
            mappings.broadcast();

        return true;
    }

    bool undo() override
    {
        try
        {
            mappings.addMapping(source, sink, enabled, &config);
        }
        catch (const std::exception&)
        {
            return false;
        }

        mappings.broadcast();
        return true;
    }

private:
    ControllerMappings& mappings;
    const Tag source;
    const Tag sink;
    const bool enabled;
    juce::XmlElement config;
};

/** Views hear of the change through the mapping's event handlers, not the collection. */
class SetEnablement final : public AbstractAction
{
public:
    // The flag that undo restores is read here and not in perform, so the action must be built
    // before the mapping's flag is changed.
    SetEnablement(ControllerMappings& m, const controller::Mapping& mapping, bool enabled)
        : mappings(m), source(mapping.getSourceTag()), sink(mapping.getSinkTag()),
          before(mapping.isEnabled()), after(enabled)
    {
    }

    bool perform() override { return apply(after); }
    bool undo() override { return apply(before); }

private:
    bool apply(bool enabled)
    {
        // If the pair is no longer mapped, indexOf is negative, getMapping gives null, and the
        // step succeeds without doing anything.
        if (auto* mapping = mappings.getMapping(mappings.indexOf(source, sink)))
            mapping->setEnabled(enabled);

        return true;
    }

    ControllerMappings& mappings;
    const Tag source;
    const Tag sink;
    const bool before;
    const bool after;
};

} // namespace

std::unique_ptr<AbstractAction>
ControllerMappings::makeAddAction(const controller::Tag& source, const controller::Tag& sink,
                                  std::unique_ptr<juce::XmlElement> filterSettings)
{
    return std::make_unique<AddAction>(*this, source, sink, std::move(filterSettings));
}

std::unique_ptr<AbstractAction> ControllerMappings::makeRemoveAction(int index)
{
    // The index must be in range: jassert checks this in debug builds only, and the pointer is
    // dereferenced below.
    auto* mapping = getMapping(index);
    jassert(mapping != nullptr);
    return std::make_unique<RemoveAction>(*this, *mapping);
}

std::unique_ptr<AbstractAction> ControllerMappings::makeSetEnablementAction(int index, bool enabled)
{
    auto* mapping = getMapping(index);
    jassert(mapping != nullptr);
    return std::make_unique<SetEnablement>(*this, *mapping, enabled);
}

void ControllerMappings::removeMappings(const std::vector<controller::Mapping*>& toRemove,
                                        ActionHandler& actions)
{
    auto removals = std::make_shared<CompoundAction>();

    // Nothing is removed while this loop runs, so each index is still right when its action is
    // built. Later shifts do no harm: with mappings at 1 and 2, removing the first moves the
    // second to 1, and its action finds it there by its tags. Pointers that are not in the
    // collection are skipped.
    for (auto* mapping : toRemove)
        if (const auto index = indexOfMapping(mapping); index >= 0)
            removals->add(makeRemoveAction(index));

    // An empty compound is not performed, so a call that matches nothing leaves no empty step to
    // undo.
    if (removals->size() > 0)
        actions.performAction(removals, false);
}

namespace controller
{

// Gives null when the pair is already mapped, so the caller must test the result before performing
// it.
std::shared_ptr<AbstractAction> makeNewMappingAction(const Tag& source, const Tag& sink,
                                                     ControllerMappings& mappings)
{
    if (mappings.indexOf(source, sink) >= 0)
        return {};

    return mappings.makeAddAction(source, sink);
}

// The result is never null but may be empty, and nothing is removed until the caller performs it.
// Sinks whose tag does not parse as a cell are left out.
std::shared_ptr<CompoundAction> makeRemoveCellMappingsAction(ControllerMappings& mappings, int column)
{
    auto removals = std::make_shared<CompoundAction>();

    for (int i = 0; i < mappings.getNumMappings(); ++i)
        if (auto cell = parseCellTag(mappings.getMapping(i)->getSinkTag());
            cell.has_value() && cell->column == column)
            removals->add(mappings.makeRemoveAction(i));

    return removals;
}

std::shared_ptr<CompoundAction> makeRemoveRowMappingsAction(ControllerMappings& mappings, int row)
{
    auto removals = std::make_shared<CompoundAction>();

    for (int i = 0; i < mappings.getNumMappings(); ++i)
    {
        const auto& sink = mappings.getMapping(i)->getSinkTag();
        const auto cell = parseCellTag(sink);
        const auto scene = parseSceneTag(sink);

        // A scene sink belongs to a row as well. For row 2, a cell at column 5, row 2 and scene 2
        // are both taken, while a cell at column 2, row 3 stays.
        if ((cell.has_value() && cell->row == row) || (scene.has_value() && *scene == row))
            removals->add(mappings.makeRemoveAction(i));
    }

    return removals;
}

} // namespace controller
