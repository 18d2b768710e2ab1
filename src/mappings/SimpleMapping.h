#pragma once

#include "mappings/LocalMappings.h"
#include "mappings/Mapping.h"

#include <vector>

namespace controller
{

/**
    The mapping side of one mappable widget: its target tag, the mappings that
    target it and whether it is the current target, and the widget's mapping
    commands (make it the target, the mapping keys, the context menu, new
    mapping, show and delete its mappings). Repaints the owner when any of its
    state changes; an owner that draws the decoration itself calls
    paintOverlay() from paintOverChildren().

    Lives as long as its widget and goes before the editor's LocalMappings;
    unregisters everything when destroyed. Message thread (or a thread holding
    the message manager's lock, for mappings learnt on the "jobs" thread).
*/
class SimpleMapping : private LocalMappings::Listener, private Mapping::EventHandler
{
public:
    /** The ids of the context menu's items. */
    enum MenuItem
    {
        addMappingItem = 1,
        editMappingsItem = 2,
        deleteMappingsItem = 3
    };

    SimpleMapping(juce::Component& owner, const Tag& target, LocalMappings& mappings,
                  keyboard::Shortcuts& shortcuts);
    ~SimpleMapping() override;

    const Tag& getTarget() const noexcept { return target; }
    bool isCurrentTarget() const noexcept { return current; }
    /** The mappings whose sink is the target, in the order they were found or added. */
    const std::vector<Mapping*>& getMappings() const noexcept { return tracked; }

    bool isMappingMode() const { return mappings.isMappingMode(); }

    /** Makes the widget's tag the current target. */
    void selectAsTarget();

    /** Offers the key to the mapping keys and to key learning; the widget gets it only when false. */
    bool keyPressed(const juce::KeyPress& key);

    void showNewMappingDialog();
    /** Mapping mode on, the widget the target, its mappings shown. */
    void showMappings();
    /** Removes the widget's mappings as one undo step; nothing when it has none. */
    void removeMappings();

    /**
        "Add Mapping...", "Edit Mapping(s)" and "Delete Mapping(s)" with their current keys;
        the last two only enabled while the widget has a mapping.
    */
    juce::PopupMenu makeMenu() const;

    /** Shows makeMenu() at the mouse, attached to the owner; a choice that arrives after the owner is gone is
        ignored. */
    void showMenu();

    /** Acts on a chosen item id; 0 (dismissed) and unknown ids do nothing. */
    void menuCallback(int itemId);

    /** The overlay over the owner's local bounds; nothing outside mapping mode. */
    void paintOverlay(juce::Graphics& g);

private:
    void updateState();
    void mapperChanged() override { updateState(); }
    void mappingAdded(Mapping* mapping) override;
    void mappingRemoved(Mapping* mapping) override;
    void mappingChanged(Mapping&) override { owner.repaint(); }
    void enablementChanged(Mapping&) override { owner.repaint(); }

    juce::Component& owner;
    const Tag target;
    LocalMappings& mappings;
    keyboard::Shortcuts& shortcuts;
    std::vector<Mapping*> tracked;
    bool current = false;
    bool mappingMode = false;

    JUCE_DECLARE_NON_COPYABLE(SimpleMapping)
};

} // namespace controller
