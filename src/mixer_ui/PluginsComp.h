#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"
#include "mixer_ui/MixerFrame.h"

#include <map>
#include <memory>

class LaneComponent;
class LanesLayout;

/**
    The plug-in row of the mixer body: one lane per track, placed by the
    column rule over the row's height. Makes lanes for new tracks on every
    mixer broadcast and deletes a track's lane when the mixer disposes of it.
    Message thread.
*/
class PluginsComp : public juce::Component,
                    private Broadcaster::Listener,
                    private Disposer<mixer::Track*>::Listener
{
public:
    PluginsComp(const MixerFrame::Services& services, LanesLayout& layout, juce::ScrollBar& vertical,
                MixerFrame::Cursor& cursor, MixerFrame::Controller& controller);
    ~PluginsComp() override;

    /** Hides the cursor, then makes the lane of every track that has none and lays the lanes out. */
    void addMissingLanes();

    void resized() override { layOutLanes(); }
    void layOutLanes();

    /** Null when the track has no lane. */
    LaneComponent* findLane(const mixer::Track* track) const;
    int getNumLanes() const noexcept { return static_cast<int>(lanes.size()); }

private:
    void broadcasterChanged(Broadcaster& source) override;
    void disposing(mixer::Track* track) override;

    const MixerFrame::Services& services;
    LanesLayout& layout;
    juce::ScrollBar& vertical;
    MixerFrame::Cursor& cursor;
    MixerFrame::Controller& controller;
    std::map<mixer::Track*, std::unique_ptr<LaneComponent>> lanes;

    JUCE_DECLARE_NON_COPYABLE(PluginsComp)
};
