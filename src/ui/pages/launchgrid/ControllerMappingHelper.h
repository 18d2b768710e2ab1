#pragma once

#include "foundation/notification/Broadcaster.h"
#include "mappings/LocalMappings.h"
#include "mappings/Mapping.h"
#include "ui/pages/launchgrid/LaunchGrid.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace pattern
{

class Contents;

/**
    Which controller mappings target which cells of a grid, whether mapping
    mode is on and which cell is the current target, so that the contents can
    paint mapping highlights and labels. Scenes are not tracked here: each
    scene header keeps its own. Repaints exactly the cells concerned.

    Message thread, or a thread holding the message manager's lock (a learnt
    mapping arrives that way).
*/
class ControllerMappingHelper : public controller::LocalMappings::Listener,
                                public Broadcaster,
                                public controller::Mapping::EventHandler
{
public:
    ControllerMappingHelper(Contents& contents, LaunchGrid::Model& model, const juce::String& owner,
                            controller::LocalMappings& mappings);
    ~ControllerMappingHelper() override;

    bool isMappingMode() const noexcept { return mappingMode; }
    const std::optional<CellId>& getTarget() const noexcept { return target; }
    /** The tracked mappings of a cell in the order they were added; null when none. */
    const std::vector<controller::Mapping*>* getMappings(const CellId& cell) const;

    /** Told of every cell it repaints; for tests of what a change repaints. */
    std::function<void(const CellId&)> onCellRepainted;

    void mapperChanged() override;
    void mappingAdded(controller::Mapping* mapping) override;
    void mappingRemoved(controller::Mapping* mapping) override;
    void mappingChanged(controller::Mapping& mapping) override;
    void enablementChanged(controller::Mapping& mapping) override;

private:
    void track(controller::Mapping* mapping, const CellId& cell);
    void repaintCell(const CellId& cell);
    void updateTarget();

    Contents& contents;
    LaunchGrid::Model& model;
    const juce::String owner;
    controller::LocalMappings& mappings;
    bool mappingMode = false;
    std::optional<CellId> target;
    std::map<controller::Mapping*, CellId> cellOfMapping;
    std::map<CellId, std::vector<controller::Mapping*>> mappingsOfCell;
};

} // namespace pattern
