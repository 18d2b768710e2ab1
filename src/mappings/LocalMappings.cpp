/*
 * Puts the mapper, the mapping collection, the undo handler and the shortcuts behind one object
 * for an editor's widgets. Queries go straight to the mapper or the collection, while removals
 * pass through the action handler. In the other direction, the object listens to the mapper and
 * the collection and repeats what it hears to its own listeners. It keeps no copy of mode, target
 * or mappings.
 */
#include "mappings/LocalMappings.h"

#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "mappings/ControllerMapper.h"
#include "mappings/Mapping.h"

namespace controller
{

LocalMappings::LocalMappings(ControllerMappings& m, ControllerMapper& cm, ActionHandler& a,
                             keyboard::Shortcuts& s)
    : mappings(m), mapper(cm), actions(a), shortcuts(s)
{
    mapper.addListener(this);
    mappings.addCollectionListener(this);
}

LocalMappings::~LocalMappings()
{
    // Both borrowed objects outlive this one and would otherwise go on calling a deleted listener.
    mappings.removeCollectionListener(this);
    mapper.removeListener(this);
}

bool LocalMappings::isMappingMode() const
{
    return mapper.isMappingMode();
}

Tag LocalMappings::getTarget() const
{
    return mapper.getTarget();
}

void LocalMappings::setTarget(const Tag& target)
{
    mapper.setTarget(target);
}

int LocalMappings::getNumMappings() const
{
    return mappings.getNumMappings();
}

Mapping* LocalMappings::getMapping(int index) const
{
    return mappings.getMapping(index);
}

bool LocalMappings::hasMappingForSink(const Tag& sink) const
{
    return mappings.isSinkMapped(sink);
}

void LocalMappings::removeMappings(const std::vector<Mapping*>& toRemove)
{
    mappings.removeMappings(toRemove, actions);
}

void LocalMappings::showNewMappingDialog(const Tag& target)
{
    if (presenter != nullptr)
        presenter->showNewMappingDialog(target);
}

void LocalMappings::showMappingsFor(const Tag& target)
{
    mapper.setMappingMode(true);
    mapper.setTarget(target);

    if (presenter != nullptr)
        presenter->showMappingsPage(target);
}

// The order of the checks matters: the new-mapping shortcut works with mapping mode off, the other
// two need it on, and the mapper gets only a key that none of them used.
bool LocalMappings::keyPressed(const juce::KeyPress& key)
{
    if (shortcuts.matches("mapping--new-mapping", key))
    {
        showNewMappingDialog(getTarget());
        return true;
    }

    if (isMappingMode())
    {
        if (shortcuts.matches("edit--activate", key))
        {
            showMappingsFor(getTarget());
            return true;
        }

        if (shortcuts.matches("edit--delete", key))
        {
            std::vector<Mapping*> targeted;
            const auto target = getTarget();

            // Indices become pointers before anything is removed, since a removal may shift the
            // indices behind it.
            for (auto index : mappings.findBySink(target))
                targeted.push_back(mappings.getMapping(index));

            // With no mapping on the target the list is empty and no action is performed, yet the
            // key still counts as used.
            removeMappings(targeted);
            return true;
        }
    }

    return mapper.autoMapKeyPress(key);
}

void LocalMappings::paintOverlay(juce::Graphics& g, juce::Rectangle<int> bounds, bool isCurrentTarget,
                                 const std::vector<Mapping*>& mappingsOfTarget) const
{
    if (!isMappingMode())
        return;

    mapper.paintOverlay(g, bounds, isCurrentTarget, mappingsOfTarget);
}

void LocalMappings::broadcasterChanged(Broadcaster&)
{
    // The call does not tell mode from target, so a listener has to read both again.
    listeners.call([](Listener& l) { l.mapperChanged(); });
}

void LocalMappings::mappingAdded(Mapping* mapping)
{
    listeners.call([mapping](Listener& l) { l.mappingAdded(mapping); });
}

void LocalMappings::mappingRemoved(Mapping* mapping)
{
    listeners.call([mapping](Listener& l) { l.mappingRemoved(mapping); });
}

} // namespace controller
