#pragma once

#include "foundation/notification/Broadcaster.h"
#include "hosting/mixer/MidiEndpoint.h"
#include "hosting/mixer/Track.h"
#include "widgets/controls/DropDown.h"

#include <memory>
#include <set>
#include <vector>

class ActionHandler;
class FilterGraph;
class MidiDeviceAccess;
class RoundedDropDown;
namespace mixer
{
class Mixer;
class PluginConfig;
} // namespace mixer

/**
    One track's routing panel: three drop-downs for the node that feeds the
    track (or that it feeds), that node's channel, and the track's MIDI source
    (or destination). The lists come from the live graph and the mixer, other
    tracks' nodes grouped by track, and are rebuilt before a popup opens and
    whenever a node they show changes; every choice is one undoable track
    edit, and the drop-downs follow the track after every routing change. A
    node that left the graph while its popup was open is not committed.

    The input and output panels are this class on either side. Message thread.
*/
class RoutingComp : public juce::Component,
                    private DropDown::Listener,
                    private DropDown::Callback,
                    private mixer::Track::Listener,
                    private Broadcaster::Listener
{
public:
    enum class Side
    {
        input,
        output
    };

    static constexpr int masterNode = 5;

    RoutingComp(Side side, mixer::Track& track, mixer::Mixer& mixer, FilterGraph& graph,
                ActionHandler& actionHandler, MidiDeviceAccess& midiDevices);
    ~RoutingComp() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    DropDown& getNodeBox() noexcept;
    DropDown& getChannelBox() noexcept;
    DropDown& getMidiBox() noexcept;
    const std::vector<mixer::MidiEndpoint>& getMidiRoutes() const noexcept { return midiRoutes; }
    mixer::Track& getTrack() const noexcept { return track; }

    /** Another track is about to go: stop listening to it and to its plug-ins (the row tells every panel). */
    void trackDisposing(mixer::Track& gone);

    /** The lists as a popup would show them now. */
    void rebuildNodeList();
    void rebuildChannelList();
    void rebuildMidiList();

private:
    void dropDownChanged(DropDown* box, int selectedId) override;
    void dropDownAboutToShow(DropDown* box) override;
    void trackChanged(mixer::Track* changed) override;
    void routingChanged(mixer::Track* changed) override;
    void pluginsChanged(mixer::Track* changed, int nodeId) override;
    void broadcasterChanged(Broadcaster& source) override;

    int currentNode() const;
    int currentChannel() const;
    mixer::MidiEndpoint currentRoute() const;
    /** Other tracks' nodes this side's list may offer, audio or MIDI. */
    std::vector<int> candidates(bool midi) const;
    /** The candidates in one sub-menu per track, in mixer order; MIDI candidates become routes as well. */
    void addTrackMenus(std::vector<DropDown::Item>& items, const std::vector<int>& nodes, bool midi);
    void selectRoute(const mixer::MidiEndpoint& route);
    void watch();
    void syncToTrack();

    const Side side;
    mixer::Track& track;
    mixer::Mixer& mixer;
    FilterGraph& graph;
    ActionHandler& actionHandler;
    MidiDeviceAccess& midiDevices;
    std::unique_ptr<RoundedDropDown> nodeBox, channelBox, midiBox;
    juce::Font font;
    std::vector<mixer::MidiEndpoint> midiRoutes;
    std::set<mixer::Track*> watchedTracks;
    std::set<mixer::PluginConfig*> watchedConfigs;
    mixer::Track* watchedNodeTrack = nullptr;
    mixer::Track* watchedMidiTrack = nullptr;
    mixer::PluginConfig* watchedNodeConfig = nullptr;
    mixer::PluginConfig* watchedMidiConfig = nullptr;

    JUCE_DECLARE_NON_COPYABLE(RoutingComp)
};

/** Where a track's audio and MIDI come from. */
class InputRoutingComp : public RoutingComp
{
public:
    InputRoutingComp(mixer::Track& track, mixer::Mixer& mixer, FilterGraph& graph,
                     ActionHandler& actionHandler, MidiDeviceAccess& midiDevices)
        : RoutingComp(Side::input, track, mixer, graph, actionHandler, midiDevices)
    {
    }
};

/** Where a track's audio and MIDI go. */
class OutputRoutingComp : public RoutingComp
{
public:
    OutputRoutingComp(mixer::Track& track, mixer::Mixer& mixer, FilterGraph& graph,
                      ActionHandler& actionHandler, MidiDeviceAccess& midiDevices)
        : RoutingComp(Side::output, track, mixer, graph, actionHandler, midiDevices)
    {
    }
};
