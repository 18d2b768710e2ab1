#pragma once

#include "mappings/LocalMappings.h"
#include "mappings/Mapping.h"

#include <vector>

namespace controller
{

/**
    The mapping side of one mappable widget: its target tag, the mappings that
    target it and whether it is the current target. Repaints the owner when any
    of these change; the owner calls paintOverlay() from paintOverChildren().
    Unregisters everything when destroyed. Message thread (or a thread holding
    the message manager's lock, for mappings learnt on the "jobs" thread).
*/
class SimpleMapping : private LocalMappings::Listener, private Mapping::EventHandler
{
public:
    SimpleMapping(juce::Component& owner, const Tag& target, LocalMappings& mappings,
                  keyboard::Shortcuts& shortcuts);
    ~SimpleMapping() override;

    const Tag& getTarget() const noexcept { return target; }
    bool isCurrentTarget() const noexcept { return current; }
    const std::vector<Mapping*>& getMappings() const noexcept { return tracked; }

    /** The overlay over the owner's local bounds; nothing outside mapping mode. */
    void paintOverlay(juce::Graphics& g);

private:
    void mapperChanged() override;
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
};

} // namespace controller
