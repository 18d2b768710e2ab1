#pragma once

#include "hosting/mixer/Track.h"
#include "ui/pages/mixer/MixerFrame.h"

#include <map>
#include <memory>

class PluginInstanceComponent;

/**
    The plug-in lane of one track: a slot per plug-in of the chain, 32 px high
    with 6 px between them, the first 6 px below the top, scrolled by the
    body's vertical scroll bar. Follows the track's chain: a plug-in about to
    leave loses its selection and its slot first. Clicks on the lane itself
    are ignored. Message thread.
*/
class LaneComponent : public juce::Component,
                      private mixer::Track::Listener,
                      private juce::ScrollBar::Listener
{
public:
    static constexpr int slotHeight = 32;
    static constexpr int slotGap = 6;

    LaneComponent(mixer::Track& track, const MixerFrame::Services& services, juce::ScrollBar& vertical,
                  MixerFrame::Cursor& cursor, MixerFrame::Controller& controller);
    ~LaneComponent() override;

    /** Drops the slots of plug-ins the track no longer holds and makes those of new ones. */
    void syncSlots();
    void layOutSlots();

    void paint(juce::Graphics& g) override;
    void resized() override { layOutSlots(); }

    mixer::Track& getTrack() const noexcept { return track; }
    /** Null when the node has no slot. */
    PluginInstanceComponent* findSlot(int nodeId) const;
    int getNumSlots() const noexcept { return static_cast<int>(slots.size()); }
    int getTotalHeight() const noexcept { return totalHeight; }

private:
    void routingChanged(mixer::Track*) override { syncSlots(); }
    void pluginsChanged(mixer::Track*, int nodeId) override;
    void scrollBarMoved(juce::ScrollBar*, double) override { layOutSlots(); }

    mixer::Track& track;
    const MixerFrame::Services& services;
    juce::ScrollBar& vertical;
    MixerFrame::Cursor& cursor;
    MixerFrame::Controller& controller;
    std::map<int, std::unique_ptr<PluginInstanceComponent>> slots;
    int totalHeight = 0;

    JUCE_DECLARE_NON_COPYABLE(LaneComponent)
};
