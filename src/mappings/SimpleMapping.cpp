/*
 * Ties one widget to the mappings that drive its tag. The constructor collects the mappings that
 * exist already and then registers for changes; from there mappingAdded() and mappingRemoved()
 * keep `tracked` in step, with this object attached as event handler to the mappings in that list.
 * The commands pass the tag or the tracked list on to the shared LocalMappings, whose
 * notifications update this object and repaint the owner where something changed.
 */
#include "mappings/SimpleMapping.h"

#include "foundation/settings/Shortcuts.h"

#include <algorithm>

namespace controller
{

SimpleMapping::SimpleMapping(juce::Component& o, const Tag& t, LocalMappings& m, keyboard::Shortcuts& s)
    : owner(o), target(t), mappings(m), shortcuts(s)
{
    // Both flags start false, so this repaints the owner only when it is already the target or
    // mapping mode is on.
    updateState();

    // Mappings present now are taken from the list, later ones arrive through mappingAdded(). Each
    // must enter `tracked` once, since neither place checks for duplicates.
    for (int i = 0; i < mappings.getNumMappings(); ++i)
        if (auto* mapping = mappings.getMapping(i); mapping != nullptr && mapping->getSinkTag() == target)
        {
            tracked.push_back(mapping);
            mapping->addEventHandler(this);
        }

    mappings.addListener(this);
}

SimpleMapping::~SimpleMapping()
{
    // `tracked` holds bare pointers, so each mapping in it must still exist here; mappingRemoved()
    // drops those that leave earlier.
    for (auto* mapping : tracked)
        mapping->removeEventHandler(this);

    mappings.removeListener(this);
}

void SimpleMapping::selectAsTarget()
{
    mappings.setTarget(target);
}

bool SimpleMapping::keyPressed(const juce::KeyPress& key)
{
    return mappings.keyPressed(key);
}

void SimpleMapping::showNewMappingDialog()
{
    mappings.showNewMappingDialog(target);
}

void SimpleMapping::showMappings()
{
    mappings.showMappingsFor(target);
}

void SimpleMapping::removeMappings()
{
    // A copy: the removal changes the list while it runs.
    const auto doomed = tracked;
    mappings.removeMappings(doomed);
}

juce::PopupMenu SimpleMapping::makeMenu() const
{
    juce::PopupMenu menu;
    const bool mapped = !tracked.empty();
    keyboard::addMenuItem(menu, addMappingItem, "Add Mapping...",
                          shortcuts.getKeyDescription("mapping--new-mapping"), true, false);
    keyboard::addMenuItem(menu, editMappingsItem, "Edit Mapping(s)",
                          shortcuts.getKeyDescription("edit--activate"), mapped, false);
    keyboard::addMenuItem(menu, deleteMappingsItem, "Delete Mapping(s)",
                          shortcuts.getKeyDescription("edit--delete"), mapped, false);
    return menu;
}

void SimpleMapping::showMenu()
{
    // The menu call returns at once and the choice comes later, when the owner may have been
    // deleted.
    juce::Component::SafePointer<juce::Component> safeOwner(&owner);

    makeMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&owner).withMousePosition(),
                             [safeOwner, this](int itemId)
                             {
                                 // The owner holds this object: gone with it.
                                 if (safeOwner != nullptr)
                                     menuCallback(itemId);
                             });
}

void SimpleMapping::menuCallback(int itemId)
{
    switch (itemId)
    {
    case addMappingItem:
        showNewMappingDialog();
        break;
    case editMappingsItem:
        showMappings();
        break;
    case deleteMappingsItem:
        removeMappings();
        break;
    default:
        break;
    }
}

void SimpleMapping::paintOverlay(juce::Graphics& g)
{
    mappings.paintOverlay(g, owner.getLocalBounds(), current, tracked);
}

void SimpleMapping::updateState()
{
    const auto nowCurrent = mappings.getTarget() == target;
    const auto nowMode = mappings.isMappingMode();

    // Comparing first spares the owner a repaint when a notification changes neither flag.
    if (nowCurrent != current || nowMode != mappingMode)
    {
        current = nowCurrent;
        mappingMode = nowMode;
        owner.repaint();
    }
}

void SimpleMapping::mappingAdded(Mapping* mapping)
{
    if (mapping == nullptr || !(mapping->getSinkTag() == target))
        return;

    tracked.push_back(mapping);
    mapping->addEventHandler(this);
    owner.repaint();
}

void SimpleMapping::mappingRemoved(Mapping* mapping)
{
    // Looks for the pointer rather than comparing tags, so only a mapping this object attached to
    // is detached; null is never in the list.
    if (std::find(tracked.begin(), tracked.end(), mapping) == tracked.end())
        return;

    mapping->removeEventHandler(this);
    tracked.erase(std::remove(tracked.begin(), tracked.end(), mapping), tracked.end());
    owner.repaint();
}

} // namespace controller
