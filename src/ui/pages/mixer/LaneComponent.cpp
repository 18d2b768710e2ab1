/*
 * Keeps a map from node id to slot in line with one track's plug-in chain. A routing change runs
 * syncSlots, which drops stale slots, adds new ones and lays out; a scroll or resize only lays
 * out. The cursor is shared between lanes, so a lane hides it only when it points here.
 */
#include "ui/pages/mixer/LaneComponent.h"

#include "hosting/mixer/Selection.h"
#include "ui/pages/mixer/MixerFrameCursor.h"
#include "ui/pages/mixer/PluginInstanceComponent.h"
#include "widgets/lookandfeel/Theme.h"

LaneComponent::LaneComponent(mixer::Track& t, const MixerFrame::Services& s, juce::ScrollBar& v,
                             MixerFrame::Cursor& c, MixerFrame::Controller& ctrl)
    : track(t), services(s), vertical(v), cursor(c), controller(ctrl)
{
    setInterceptsMouseClicks(false, true);
    track.addListener(this);
    syncSlots();
    vertical.addListener(this);
}

LaneComponent::~LaneComponent()
{
    if (cursor.getLane() == this)
        cursor.hide();
    vertical.removeListener(this);
    track.removeListener(this);
    // The slots refer to the track and the services, so they go before the rest of this component
    // is torn down.
    slots.clear();
}

void LaneComponent::syncSlots()
{
    if (cursor.isShown() && cursor.getLane() == this)
        cursor.hide();

    // Erasing invalidates the iterator, so the loop continues from the one that erase returns.
    for (auto it = slots.begin(); it != slots.end();)
        it = track.containsNode(it->first) ? std::next(it) : slots.erase(it);

    for (int i = 0; i < track.getNumPlugins(); ++i)
    {
        auto* config = track.getPlugin(i);
        const int nodeId = config->getNodeId();
        // Slots of plug-ins that stay are kept as they are, even when the chain order changed,
        // since layOutSlots follows the chain and not the map.
        if (slots.count(nodeId) != 0)
            continue;
        auto slot = std::make_unique<PluginInstanceComponent>(track, *config, services, controller);
        addAndMakeVisible(*slot);
        slots.emplace(nodeId, std::move(slot));
    }
    layOutSlots();
}

void LaneComponent::layOutSlots()
{
    // Scrolled by 50, the first slot is at 6 - 50 = -44 and the second at -44 + 38 = -6.
    int top = slotGap - static_cast<int>(vertical.getCurrentRangeStart());
    // The total leaves out the first gap and the scroll offset: three slots give 3 * 38 = 114.
    totalHeight = 0;
    for (int i = 0; i < track.getNumPlugins(); ++i)
    {
        auto* slot = findSlot(track.getPlugin(i)->getNodeId());
        if (slot == nullptr)
            continue;
        slot->setBounds(1, top, getWidth() - 3, slotHeight);
        top += slotHeight + slotGap;
        totalHeight += slotHeight + slotGap;
    }
}

PluginInstanceComponent* LaneComponent::findSlot(int nodeId) const
{
    const auto found = slots.find(nodeId);
    return found != slots.end() ? found->second.get() : nullptr;
}

// The track may still list the plug-in at this point; layOutSlots then finds no slot for it and
// closes the gap.
void LaneComponent::pluginsChanged(mixer::Track*, int nodeId)
{
    if (services.selection.isNodeSelected(nodeId))
        services.selection.deselectNode(nodeId);
    slots.erase(nodeId);
    layOutSlots();
}

void LaneComponent::paint(juce::Graphics& g)
{
    auto* theme = Theme::getInstance();
    g.fillAll(theme->getColour(5));
    g.setColour(theme->getColour(6));
    g.fillRect(getWidth() - 1, 0, 1, getHeight());
}
