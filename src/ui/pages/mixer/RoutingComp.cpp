/*
 * Fills three drop-downs from the live graph, the mixer and the MIDI devices, and turns a choice
 * in them into track actions run by the ActionHandler. Node items use the graph node ID as their
 * item ID, channel items the first channel of a bus, and MIDI items an index into midiRoutes, so
 * the MIDI list and midiRoutes have to be rebuilt together. Routing changes come back through
 * routingChanged, where syncToTrack realigns the boxes. watch keeps the listeners on the other
 * tracks and plug-in configs on display, and trackDisposing and pluginsChanged drop those pointers
 * before they dangle.
 */
#include "ui/pages/mixer/RoutingComp.h"

#include "core/WrapperType.h"
#include "foundation/resources/FontHolder.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/PluginConfig.h"
#include "hosting/mixer/TrackActions.h"
#include "timing/midi/MidiDeviceAccess.h"
#include "widgets/controls/RoundedDropDown.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/Theme.h"

#include <algorithm>

namespace
{
using mixer::MidiEndpoint;

// The built-in nodes, by their plug-in identifiers.
const char* const graphAudioInput = "graph-io-Audio Input-0-246006c0";
const char* const graphAudioOutput = "graph-io-Audio Output-0-724248cb";
const char* const graphMidiInput = "graph-io-Midi Input-0-cb5fde0b";
const char* const master = "mixer-nodes-Master-0-88f21682";
const char* const metronome = "mixer-nodes-Metronome-0-55974792";
const char* const recorder = "mixer-nodes-Stream to File-0-de5b57a1";
const char* const cvOut = "cv-CvOut-0-3e701bb";
const char* const trackInput = "mixer-nodes-Track Input-0-54cfb075";
const char* const trackOutput = "mixer-nodes-Track Output-0-4fc7d5b6";
const char* const pan = "mixer-nodes-Pan-0-1387d";
const char* const gain = "mixer-nodes-Gain-0-21bf9f";
const char* const muteSolo = "mixer-nodes-Mute/Solo-0-b9e8ef15";
const char* const levelMeter = "mixer-nodes-Level Meter-0-74695fad";
const char* const midiDeviceInput = "mixer-nodes-MIDI Device Input-0-25aae81f";

// Picks the identifiers that candidates skips for this side and kind of signal. The sets are
// static, built on the first call, so the returned reference stays valid. They are matched against
// createIdentifierString, so an entry has to equal that string exactly.
const std::set<juce::String>& leftOut(RoutingComp::Side side, bool midi)
{
    static const std::set<juce::String> inputNodes{
        graphAudioInput, graphAudioOutput, master, metronome, recorder, cvOut, trackInput, pan, gain,
        muteSolo,        levelMeter};
    static const std::set<juce::String> outputNodes{
        graphAudioOutput, metronome, recorder, cvOut, trackOutput, pan, gain, muteSolo, levelMeter};
    static const std::set<juce::String> inputMidi{graphMidiInput, midiDeviceInput};
    static const std::set<juce::String> outputMidi{graphMidiInput, trackOutput};
    if (side == RoutingComp::Side::input)
        return midi ? inputMidi : inputNodes;
    return midi ? outputMidi : outputNodes;
}

void configure(RoundedDropDown& box, const juce::Font& font)
{
    box.setFont(font);
}
} // namespace

RoutingComp::RoutingComp(Side s, mixer::Track& t, mixer::Mixer& m, FilterGraph& g, ActionHandler& handler,
                         MidiDeviceAccess& devices)
    : side(s), track(t), mixer(m), graph(g), actionHandler(handler), midiDevices(devices),
      nodeBox(component::makeFlatDropDown()), channelBox(component::makeFlatDropDown()),
      midiBox(component::makeFlatDropDown()),
      font(FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(-4)))
{
    for (auto* box : {nodeBox.get(), channelBox.get(), midiBox.get()})
        configure(*box, font);

    // The panel's own track is listened to from here until the destructor. watch leaves it out of
    // watchedTracks so that it is not registered or removed a second time.
    track.addListener(this);
    watch();
    rebuildNodeList();
    rebuildChannelList();
    // rebuildChannelList only sets the items, so the selection has to follow it. In the same way
    // selectRoute needs the midiRoutes that rebuildMidiList has just filled.
    channelBox->setSelectedId(currentChannel(), false);
    rebuildMidiList();
    selectRoute(currentRoute());

    // Listening starts after the first selections are made, so filling the boxes cannot arrive in
    // dropDownChanged as an edit.
    for (auto* box : {nodeBox.get(), channelBox.get(), midiBox.get()})
    {
        box->addListener(this);
        addAndMakeVisible(*box);
    }
    // The channel box gets no callback: its items depend on the chosen node and are rebuilt when
    // that changes, not when the popup opens.
    nodeBox->setCallback(this);
    midiBox->setCallback(this);

    const bool in = side == Side::input;
    nodeBox->setTooltip(in ? "Select the audio input to route to the first plug-in in this track"
                           : "Select the audio device to which this track's audio output is routed");
    channelBox->setTooltip(in ? "Select the audio channel (in the specified audio device above) to route to "
                                "the first plug-in in this "
                                "track"
                              : "Select the audio channel (in the device selected above) to which this "
                                "track's audio output is routed");
    midiBox->setTooltip(in ? "Select the MIDI input for any plug-ins on this track that accept MIDI"
                           : "Select the MIDI output to which this track's MIDI is routed");
}

// Every pointer left in the watched sets is dereferenced here, so the tracks and configs in them
// must still be alive. trackDisposing and pluginsChanged keep that true by erasing those that go
// earlier.
RoutingComp::~RoutingComp()
{
    for (auto* other : watchedTracks)
        other->removeListener(this);
    for (auto* config : watchedConfigs)
        config->removeListener(this);
    watchedTracks.clear();
    watchedConfigs.clear();
    track.removeListener(this);
    for (auto* box : {nodeBox.get(), channelBox.get(), midiBox.get()})
    {
        box->removeListener(this);
        box->setCallback(nullptr);
    }
}

DropDown& RoutingComp::getNodeBox() noexcept
{
    return *nodeBox;
}

DropDown& RoutingComp::getChannelBox() noexcept
{
    return *channelBox;
}

DropDown& RoutingComp::getMidiBox() noexcept
{
    return *midiBox;
}

// Read from the track on each call, not cached, so that the old value put into an action is the
// one the track holds at that moment.
int RoutingComp::currentNode() const
{
    return side == Side::input ? track.getAudioInputNode() : track.getAudioOutputNode();
}

int RoutingComp::currentChannel() const
{
    return side == Side::input ? track.getAudioInputChannel() : track.getAudioOutputChannel();
}

mixer::MidiEndpoint RoutingComp::currentRoute() const
{
    return side == Side::input ? track.getMidiIn() : track.getMidiOut();
}

void RoutingComp::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff1a1a28));
    g.setColour(Theme::getInstance()->getColour(0));
    // One-pixel lines along the right and bottom edges, drawn inside the panel's bounds.
    g.fillRect(getWidth() - 1, 0, 1, getHeight());
    g.fillRect(0, getHeight() - 1, getWidth(), 1);
    g.setColour(juce::Colour(0xffb0b0b0));
    g.setFont(font);
    const bool in = side == Side::input;
    g.drawText(in ? "AUDIO INPUT" : "AUDIO OUTPUT", 2, 0, getWidth(), 16, juce::Justification::centred,
               false);
    g.drawText(in ? "MIDI INPUT" : "MIDI OUTPUT", 2, 56, getWidth(), 16, juce::Justification::centred, false);
}

void RoutingComp::resized()
{
    // Leaves 2 pixels free on either side. The rows fit around the captions drawn in paint: these
    // are 16 high at 0 and 56, so the boxes below them start at 16 and 72.
    const int w = getWidth() - 4;
    nodeBox->setBounds(2, 16, w, 18);
    channelBox->setBounds(2, 36, w, 18);
    midiBox->setBounds(2, 72, w, 18);
}

// Walks the whole graph and keeps the IDs that pass each test, in the graph's order. Grouping and
// sorting are left to addTrackMenus.
std::vector<int> RoutingComp::candidates(bool midi) const
{
    std::vector<int> nodes;
    const auto& excluded = leftOut(side, midi);
    for (const int id : graph.getNodeIds())
    {
        // Nodes of the panel's own track are not offered, so a track cannot be routed straight to
        // itself from these lists.
        if (track.containsNode(id))
            continue;
        auto* instance = graph.getPluginInstance(id);
        if (instance == nullptr)
            continue;
        if (excluded.count(instance->getPluginDescription().createIdentifierString()) != 0)
            continue;
        // The test looks at the far end of the connection: an input needs a node that produces a
        // signal, an output one that accepts it. A node with 0 input and 2 output channels can
        // therefore feed a track but is not offered as its destination.
        bool fits = false;
        if (midi)
            fits = side == Side::input ? instance->producesMidi() : instance->acceptsMidi();
        else
            fits = side == Side::input ? instance->getTotalNumOutputChannels() > 0
                                       : instance->getTotalNumInputChannels() > 0;
        if (fits)
            nodes.push_back(id);
    }
    return nodes;
}

// Appends to items and, for MIDI, to midiRoutes, so the caller must have put its fixed entries
// into both first. A node that no track owns matches no owner here and gets no item.
void RoutingComp::addTrackMenus(std::vector<DropDown::Item>& items, const std::vector<int>& nodes, bool midi)
{
    for (int t = 0; t < mixer.getNumTracks(); ++t)
    {
        auto* owner = mixer.getTrack(t);
        std::vector<int> own;
        for (const int id : nodes)
            if (mixer.findTrackOwningNode(id) == owner)
                own.push_back(id);
        // A track without candidates gets no empty sub-menu.
        if (own.empty())
            continue;
        // Puts the nodes in the order of their chain positions; those with equal positions keep
        // the order they had in the graph.
        std::stable_sort(own.begin(), own.end(),
                         [this](int a, int b)
                         { return mixer.getNodeChainPosition(a) < mixer.getNodeChainPosition(b); });
        auto menu = DropDown::Item::subMenu(owner->getName());
        for (const int id : own)
        {
            // The size before the push is the index the new route will get, so the item ID leads
            // straight back to it. With a patch entry and two devices already in midiRoutes, the
            // first node gets ID 3. Audio items use the node ID itself.
            const int itemId = midi ? static_cast<int>(midiRoutes.size()) : id;
            if (midi)
                midiRoutes.push_back({MidiEndpoint::GraphNode, id, {}});
            auto item = DropDown::Item::item(itemId, mixer.getNodeName(id));
            item.shortText = mixer.getNodePath(id);
            menu.subItems.push_back(std::move(item));
        }
        items.push_back(std::move(menu));
    }
}

void RoutingComp::rebuildNodeList()
{
    // ID 0 stands for no node, and dropDownChanged accepts it without looking it up in the graph.
    std::vector<DropDown::Item> items{DropDown::Item::item(0, "None"), DropDown::Item::separator()};
    if (side == Side::output)
    {
        items.push_back(DropDown::Item::item(masterNode, mixer.getNodeName(masterNode)));
        items.push_back(DropDown::Item::separator());
    }
    addTrackMenus(items, candidates(false), false);
    nodeBox->setItems(std::move(items));
    nodeBox->setSelectedId(currentNode(), false);
}

// Lists the buses of the current node, one item per bus, and leaves the selection to the caller.
// Without a plug-in instance for that node the list ends up empty.
void RoutingComp::rebuildChannelList()
{
    std::vector<DropDown::Item> items;
    if (auto* instance = graph.getPluginInstance(currentNode()))
    {
        // The node's output buses feed an input; an output feeds the node's input buses.
        const bool inputBuses = side == Side::output;
        int first = 0;
        for (int b = 0; b < instance->getBusCount(inputBuses); ++b)
            if (auto* bus = instance->getBus(inputBuses, b))
            {
                // The item ID is the bus's first channel, counted across all buses before it, not
                // the bus number. Two stereo buses get the IDs 0 and 2, and the value goes
                // unchanged into the channel command.
                items.push_back(DropDown::Item::item(first, bus->getName()));
                first += bus->getNumberOfChannels();
            }
    }
    channelBox->setItems(std::move(items));
}

// Rebuilds the routes and the items in step, then looks for the endpoint that was selected before.
// A position alone would not do: with two input devices a graph node may be route 3, and once a
// third device appears it is route 4.
void RoutingComp::rebuildMidiList()
{
    std::optional<MidiEndpoint> remembered;
    const int selected = midiBox->getSelectedId();
    // The box may hold an ID outside the routes, as before the first fill, when midiRoutes is
    // empty. Nothing is remembered then.
    if (selected >= 0 && selected < static_cast<int>(midiRoutes.size()))
        remembered = midiRoutes[static_cast<size_t>(selected)];

    midiRoutes.clear();
    std::vector<DropDown::Item> items;
    juce::StringArray devices;
    if (side == Side::input)
    {
        // The first route goes to index 0, which is why its item can use the literal ID 0. The
        // same holds for the None entry on the output side.
        midiRoutes.push_back({MidiEndpoint::Patch, 0, {}});
        items.push_back(DropDown::Item::item(0, "Track Input"));
        items.push_back(DropDown::Item::separator());
        devices = midiDevices.getInputNames();
    }
    else
    {
        midiRoutes.push_back({MidiEndpoint::None, 0, {}});
        items.push_back(DropDown::Item::item(0, "None"));
        items.push_back(DropDown::Item::separator());
        // The Host route exists only when running inside a host, and it shifts what follows:
        // devices start at index 2 with it and at 1 without.
        if (!isStandaloneWrapper())
        {
            items.push_back(DropDown::Item::item(static_cast<int>(midiRoutes.size()), "Host"));
            midiRoutes.push_back({MidiEndpoint::GraphMidiOutput, 0, {}});
        }
        devices = midiDevices.getOutputNames();
    }
    if (!devices.isEmpty())
    {
        auto menu = DropDown::Item::subMenu("Devices");
        for (const auto& name : devices)
        {
            // The item has to be made before the push, while the size still equals the index of
            // the route to come.
            menu.subItems.push_back(DropDown::Item::item(static_cast<int>(midiRoutes.size()), name));
            midiRoutes.push_back({MidiEndpoint::Device, 0, name});
        }
        items.push_back(std::move(menu));
    }
    addTrackMenus(items, candidates(true), true);
    midiBox->setItems(std::move(items));

    if (remembered)
        for (size_t i = 0; i < midiRoutes.size(); ++i)
            if (midiRoutes[i] == *remembered)
            {
                midiBox->setSelectedId(static_cast<int>(i), false);
                break;
            }
    midiBox->selectFirstIfInvalid(false);
}

// Finds the route by value and selects its index, so midiRoutes must match the items in the box.
// The first equal entry wins.
void RoutingComp::selectRoute(const mixer::MidiEndpoint& route)
{
    for (size_t i = 0; i < midiRoutes.size(); ++i)
        if (midiRoutes[i] == route)
        {
            midiBox->setSelectedId(static_cast<int>(i), false);
            return;
        }
    midiBox->selectFirstIfInvalid(false);
}

// Works out which tracks and configs the current node and MIDI route depend on, then changes only
// the registrations that differ. Going from {A} to {A, B} adds a listener to B and leaves A alone.
// Old entries are dereferenced to remove the listener, so they must be alive when this runs.
void RoutingComp::watch()
{
    const int node = currentNode();
    const auto route = currentRoute();
    watchedNodeTrack = mixer.findTrackOwningNode(node);
    watchedNodeConfig = mixer.findPluginConfig(node);
    // Only a graph-node route has a node to look up; for the other kinds there is no MIDI track or
    // config to watch.
    const bool midiNode = route.kind == MidiEndpoint::GraphNode;
    watchedMidiTrack = midiNode ? mixer.findTrackOwningNode(route.nodeId) : nullptr;
    watchedMidiConfig = midiNode ? mixer.findPluginConfig(route.nodeId) : nullptr;

    // A set, because the audio node and the MIDI node may belong to the same track, which must get
    // this listener once.
    std::set<mixer::Track*> tracks;
    for (auto* t : {watchedNodeTrack, watchedMidiTrack})
        if (t != nullptr && t != &track) // the panel listens to its own track anyway
            tracks.insert(t);
    std::set<mixer::PluginConfig*> configs;
    for (auto* c : {watchedNodeConfig, watchedMidiConfig})
        if (c != nullptr)
            configs.insert(c);

    for (auto* t : watchedTracks)
        if (tracks.count(t) == 0)
            t->removeListener(this);
    for (auto* t : tracks)
        if (watchedTracks.count(t) == 0)
            t->addListener(this);
    for (auto* c : watchedConfigs)
        if (configs.count(c) == 0)
            c->removeListener(this);
    for (auto* c : configs)
        if (watchedConfigs.count(c) == 0)
            c->addListener(this);
    watchedTracks = std::move(tracks);
    watchedConfigs = std::move(configs);
}

// Brings the boxes in line with the track after its routing changed. The watch comes first, as a
// new node may belong to another track.
void RoutingComp::syncToTrack()
{
    watch();
    if (currentNode() != nodeBox->getSelectedId())
    {
        nodeBox->setSelectedId(currentNode(), false);
        // The channels on offer belong to the node, so the list is replaced before the channel
        // below is selected in it.
        rebuildChannelList();
    }
    if (currentChannel() != channelBox->getSelectedId())
        channelBox->setSelectedId(currentChannel(), false);

    // Compares the endpoints, not the indices, and leaves the box alone when it already shows the
    // track's route.
    const int selected = midiBox->getSelectedId();
    if (selected >= 0 && selected < static_cast<int>(midiRoutes.size()) &&
        midiRoutes[static_cast<size_t>(selected)] == currentRoute())
        return;
    selectRoute(currentRoute());
}

void RoutingComp::dropDownAboutToShow(DropDown* box)
{
    if (box == nodeBox.get())
        rebuildNodeList();
    else if (box == midiBox.get())
        rebuildMidiList();
}

// Turns a choice into track actions that carry the old and the new value. A choice that can no
// longer be carried out is put back to what the track holds.
void RoutingComp::dropDownChanged(DropDown* box, int selectedId)
{
    const auto id = track.getId();
    const bool in = side == Side::input;
    if (box == nodeBox.get())
    {
        // The list may have been built before the node left the graph: commit only what is still there.
        const bool exists = selectedId == 0 || (!in && selectedId == masterNode) ||
                            graph.getPluginInstance(selectedId) != nullptr;
        if (!exists)
        {
            nodeBox->setSelectedId(currentNode(), false);
            return;
        }
        // Node and channel change as one action, because a channel of the old node means nothing
        // on the new one. Going from node 12, channel 2 to node 20 records 12 to 20 and 2 to 0,
        // and one undo takes back both.
        auto compound = std::make_shared<CompoundAction>();
        compound->add(
            mixer::makeTrackAction(mixer, id,
                                   in ? mixer::makeSetAudioInputNodeCommand(currentNode(), selectedId)
                                      : mixer::makeSetAudioOutputNodeCommand(currentNode(), selectedId)));
        compound->add(
            mixer::makeTrackAction(mixer, id,
                                   in ? mixer::makeSetAudioInputChannelCommand(currentChannel(), 0)
                                      : mixer::makeSetAudioOutputChannelCommand(currentChannel(), 0)));
        actionHandler.performAction(compound, false);
        // Reads the node back from the track, so it has to come after the action. Channel 0 is
        // then the first bus.
        rebuildChannelList();
        channelBox->setSelectedId(0, false);
    }
    else if (box == channelBox.get())
    {
        actionHandler.performAction(
            mixer::makeTrackAction(
                mixer, id,
                in ? mixer::makeSetAudioInputChannelCommand(currentChannel(), selectedId)
                   : mixer::makeSetAudioOutputChannelCommand(currentChannel(), selectedId)),
            false);
    }
    else if (box == midiBox.get())
    {
        if (selectedId < 0 || selectedId >= static_cast<int>(midiRoutes.size()))
            return;
        // A copy, because a rebuild clears midiRoutes and a reference into it would dangle if one
        // happened during the action.
        const auto route = midiRoutes[static_cast<size_t>(selectedId)];
        if (route.kind == MidiEndpoint::GraphNode && graph.getPluginInstance(route.nodeId) == nullptr)
        {
            selectRoute(currentRoute());
            return;
        }
        actionHandler.performAction(
            mixer::makeTrackAction(mixer, id,
                                   in ? mixer::makeSetMidiInCommand(currentRoute(), route)
                                      : mixer::makeSetMidiOutCommand(currentRoute(), route)),
            false);
    }
}

// Refreshes the lists that show nodes of another track. The two tests are independent, as one
// track may supply both the audio and the MIDI node.
void RoutingComp::trackChanged(mixer::Track* changed)
{
    if (changed == nullptr || changed == &track)
        return;
    if (changed == watchedNodeTrack)
        rebuildNodeList();
    if (changed == watchedMidiTrack)
        rebuildMidiList();
}

// The panel is registered with the watched tracks too, so their routing changes also arrive here
// and are ignored.
void RoutingComp::routingChanged(mixer::Track* changed)
{
    if (changed == &track)
        syncToTrack();
}

// Lets go of a watched config when its node is reported, while the config can still be called. If
// both pointers hold the same config, the first pass erases it from the set and removes the
// listener; the second finds nothing to erase and only clears its pointer.
void RoutingComp::pluginsChanged(mixer::Track*, int nodeId)
{
    for (auto** config : {&watchedNodeConfig, &watchedMidiConfig})
        if (*config != nullptr && (*config)->getNodeId() == nodeId)
        {
            if (watchedConfigs.erase(*config) != 0)
                (*config)->removeListener(this);
            *config = nullptr;
        }
}

// Must run while the track is still alive, since it is asked for its plug-ins and its listener is
// removed. The calls do nothing for a track this panel does not watch.
void RoutingComp::trackDisposing(mixer::Track& gone)
{
    if (watchedTracks.erase(&gone) != 0)
        gone.removeListener(this);
    // A config counts as the track's own only if the lookup returns the very same object.
    for (auto** config : {&watchedNodeConfig, &watchedMidiConfig})
        if (*config != nullptr && gone.findPlugin((*config)->getNodeId()) == *config)
        {
            if (watchedConfigs.erase(*config) != 0)
                (*config)->removeListener(this);
            *config = nullptr;
        }
    // Cleared so that trackChanged cannot match a later track that happens to get the same
    // address.
    if (watchedNodeTrack == &gone)
        watchedNodeTrack = nullptr;
    if (watchedMidiTrack == &gone)
        watchedMidiTrack = nullptr;
}

// Two separate tests, because one config may stand behind both the audio and the MIDI selection
// and then both lists need a rebuild.
void RoutingComp::broadcasterChanged(Broadcaster& source)
{
    if (&source == watchedNodeConfig)
        rebuildNodeList();
    if (&source == watchedMidiConfig)
        rebuildMidiList();
}
