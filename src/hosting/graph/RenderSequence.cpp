#include "hosting/graph/RenderSequence.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <queue>
#include <set>
#include <unordered_map>
#include <utility>

namespace
{
using Graph = MivoAudioProcessorGraph;
using Node = Graph::Node;
using Connection = Graph::Connection;
using namespace renderops;

constexpr juce::uint32 noNode = 0xffffffffu;

/** One audio channel or MIDI buffer of the sequence while it is being laid out. */
struct BufferSlot
{
    juce::uint32 holderNode = noNode;
    int holderChannel = 0;
    int thread = 0;
    /** Reads still to come of the current content. */
    int uses = 0;
    /** Samples of delay the content carries, counted from the graph's input; never above the
        sequence's cap, so that neither the difference of two nor a plug-in's latency added wraps. */
    int latency = 0;
    bool silent = false;
    /** Read on another thread: never handed out again, never changed in place by a reader. */
    bool shared = false;
};

bool isOutputDoor(const Node& node)
{
    auto* io = dynamic_cast<Graph::AudioGraphIOProcessor*>(node.getProcessor());
    return io != nullptr && io->isOutput();
}

/** The audio channels or MIDI buffers of the sequence while it is laid out. The questions the layout
    asks (a free slot of a thread, the slot holding a node's output) are answered from indexes that
    follow every change made through operator[], so none of them scans the slots. */
class SlotPool
{
public:
    /** Access for reading or changing; the indexes catch up before the next question. */
    BufferSlot& operator[](size_t index)
    {
        dirty.push_back(index);
        return slots[index];
    }

    int size() const noexcept { return static_cast<int>(slots.size()); }

    int add(int thread)
    {
        slots.emplace_back();
        slots.back().thread = thread;
        indexed.emplace_back();
        dirty.push_back(slots.size() - 1);
        return static_cast<int>(slots.size()) - 1;
    }

    /** The lowest slot of the thread that no reader waits for and no other thread reads; -1 when none. */
    int firstUnused(int thread)
    {
        update();
        return first(unused, thread);
    }

    /** As firstUnused, but a silent slot also serves. */
    int firstUnusedOrSilent(int thread)
    {
        update();
        return first(unusedOrSilent, thread);
    }

    /** The lowest slot whose content is that node's output channel; -1 when none. */
    int holderOf(juce::uint32 node, int channel)
    {
        update();
        auto found = holders.find({node, channel});
        return found == holders.end() || found->second.empty() ? -1 : *found->second.begin();
    }

private:
    using Holder = std::pair<juce::uint32, int>;
    using PerThread = std::map<int, std::set<int>>;

    struct Indexed
    {
        bool listed = false;
        int thread = 0;
        bool unused = false, unusedOrSilent = false;
        Holder holder;
    };

    static int first(const PerThread& sets, int thread)
    {
        auto found = sets.find(thread);
        return found == sets.end() || found->second.empty() ? -1 : *found->second.begin();
    }

    static void move(PerThread& sets, int index, bool was, int wasThread, bool now, int nowThread)
    {
        if (was == now && wasThread == nowThread)
            return;
        if (was)
            sets[wasThread].erase(index);
        if (now)
            sets[nowThread].insert(index);
    }

    void update()
    {
        for (auto index : dirty)
        {
            const auto i = static_cast<int>(index);
            auto& was = indexed[index];
            const auto& slot = slots[index];
            const Indexed now{true,
                              slot.thread,
                              slot.uses == 0 && !slot.shared,
                              !slot.shared && (slot.uses == 0 || slot.silent),
                              {slot.holderNode, slot.holderChannel}};
            move(unused, i, was.listed && was.unused, was.thread, now.unused, now.thread);
            move(unusedOrSilent, i, was.listed && was.unusedOrSilent, was.thread, now.unusedOrSilent,
                 now.thread);
            if (!was.listed || was.holder != now.holder)
            {
                if (was.listed)
                    holders[was.holder].erase(i);
                holders[now.holder].insert(i);
            }
            was = now;
        }
        dirty.clear();
    }

    std::vector<BufferSlot> slots;
    std::vector<Indexed> indexed;
    std::vector<size_t> dirty;
    PerThread unused, unusedOrSilent;
    std::map<Holder, std::set<int>> holders;
};

class Builder
{
public:
    Builder(const juce::ReferenceCountedArray<Node>& n, const std::vector<Connection>& c, int threads,
            bool compensate, int latencyCap, Graph::RenderSequence& s)
        : nodes(n), connections(c), numThreads(std::max(1, threads)), delayCompensation(compensate),
          maxLatency(latencyCap), sequence(s)
    {
    }

    void run()
    {
        indexConnections();
        if (!orderNodes())
            orderNodesWithLoops();
        assignThreads();

        sequence.threadOps.resize(static_cast<size_t>(numThreads));
        for (auto* node : ordered)
            addNodeOps(*node);

        sequence.numAudioBuffers = audioSlots.size();
        sequence.numMidiBuffers = midiSlots.size();
        for (auto* node : ordered)
            sequence.nodeThreads[node->nodeId] = threadOf[node->nodeId];
    }

    std::vector<RunPlugin*> runs;

private:
    //==============================================================================
    size_t indexOfNode(const Node& node) const { return indexOf.at(node.nodeId); }
    Node* nodeAt(size_t index) const { return nodes.getUnchecked(static_cast<int>(index)).get(); }

    void indexConnections()
    {
        const auto count = static_cast<size_t>(nodes.size());
        for (size_t i = 0; i < count; ++i)
            indexOf[nodes.getUnchecked(static_cast<int>(i))->nodeId] = i;

        incoming.assign(count, {});
        outgoing.assign(count, {});
        targets.assign(count, {});
        feeders.assign(count, {});
        neighbours.assign(count, {});
        std::set<std::pair<size_t, size_t>> linked;
        for (const auto& c : connections)
        {
            const auto from = indexOf.at(c.sourceNodeId), to = indexOf.at(c.destNodeId);
            outgoing[from].push_back(&c);
            incoming[to].push_back(&c);
            if (linked.insert({from, to}).second)
            {
                targets[from].push_back(to);
                feeders[to].push_back(from);
                if (linked.count({to, from}) == 0)
                {
                    neighbours[from].push_back(to);
                    neighbours[to].push_back(from);
                }
            }
        }
    }

    /**
        The order in which each node, taken in order of addition, goes in just before the first listed node
        it feeds through any chain. For a graph without loops that is the reverse of taking, again and again,
        the last added of the nodes that feed no node still left, which a heap gives in n log n. False, with
        nothing ordered, when the graph has a loop.
    */
    bool orderNodes()
    {
        const auto count = targets.size();
        std::vector<size_t> targetsLeft(count);
        std::priority_queue<size_t> last;
        for (size_t i = 0; i < count; ++i)
            if ((targetsLeft[i] = targets[i].size()) == 0)
                last.push(i);

        std::vector<Node*> reversed;
        while (!last.empty())
        {
            const auto i = last.top();
            last.pop();
            reversed.push_back(nodeAt(i));
            for (auto feeder : feeders[i])
                if (--targetsLeft[feeder] == 0)
                    last.push(feeder);
        }
        if (reversed.size() != count)
            return false;

        acyclic = true;
        ordered.assign(reversed.rbegin(), reversed.rend());
        numberOrder();
        return true;
    }

    /** A graph with a loop has no order that puts every node after its inputs; the insertion itself
        then decides. Quadratic, which only such a graph pays. */
    void orderNodesWithLoops()
    {
        const auto count = targets.size();
        reaches.assign(count, std::vector<bool>(count, false));
        for (size_t start = 0; start < count; ++start)
        {
            std::vector<size_t> pending{start};
            while (!pending.empty())
            {
                const auto from = pending.back();
                pending.pop_back();
                for (auto to : targets[from])
                    if (!reaches[start][to])
                    {
                        reaches[start][to] = true;
                        pending.push_back(to);
                    }
            }
        }

        for (auto* node : nodes)
        {
            auto before = std::find_if(ordered.begin(), ordered.end(),
                                       [&](Node* listed) { return isAnInputTo(*node, *listed); });
            ordered.insert(before, node);
        }
        numberOrder();
    }

    bool isAnInputTo(const Node& input, const Node& destination) const
    {
        return reaches[indexOfNode(input)][indexOfNode(destination)];
    }

    void numberOrder()
    {
        orderPosition.assign(ordered.size(), 0);
        for (size_t i = 0; i < ordered.size(); ++i)
            orderPosition[indexOfNode(*ordered[i])] = i;
    }

    /** The shortest of the lists that pass the test; ties go to the lowest thread. -1 when none passes. */
    template <typename Test>
    int shortestThread(Test passes) const
    {
        int best = -1;
        for (int t = 0; t < numThreads; ++t)
            if (passes(t) && (best < 0 || threadNodes[static_cast<size_t>(t)].size() <
                                              threadNodes[static_cast<size_t>(best)].size()))
                best = t;
        return best;
    }

    /**
        External plug-ins first, in order: each chain of them stays on one thread, unrelated chains spread
        by list length. Without loops, a placed plug-in related to a later node can only feed it, so the
        threads holding one are carried down the connections in one pass; returns the other nodes.
    */
    std::vector<Node*> placeExternalPlugins(std::vector<int>& placedOn)
    {
        std::vector<Node*> others;
        const auto count = targets.size();
        // Per node, a flag per thread: whether that thread holds a placed plug-in feeding the node.
        const auto threads = static_cast<size_t>(numThreads);
        std::vector<char> feedingThreads(acyclic ? count * threads : 0, 0);
        for (auto* node : ordered)
        {
            const auto i = indexOfNode(*node);
            int t = -1;
            if (acyclic)
            {
                auto* mine = &feedingThreads[i * threads];
                for (auto feeder : feeders[i])
                {
                    const auto* theirs = &feedingThreads[feeder * threads];
                    for (size_t k = 0; k < threads; ++k)
                        mine[k] = static_cast<char>(mine[k] | theirs[k]);
                    if (placedOn[feeder] >= 0)
                        mine[placedOn[feeder]] = 1;
                }
                if (node->isExternalPlugin())
                    t = shortestThread([&](int thread) { return mine[thread] != 0; });
            }
            else if (node->isExternalPlugin())
            {
                auto related = [&](const Node& other)
                { return isAnInputTo(*node, other) || isAnInputTo(other, *node); };
                t = shortestThread(
                    [&](int thread)
                    {
                        const auto& list = threadNodes[static_cast<size_t>(thread)];
                        return std::any_of(list.begin(), list.end(), [&](Node* n) { return related(*n); });
                    });
            }

            if (!node->isExternalPlugin())
            {
                others.push_back(node);
                continue;
            }
            if (t < 0)
                t = shortestThread([](int) { return true; });
            threadNodes[static_cast<size_t>(t)].push_back(node);
            placedOn[i] = t;
        }
        return others;
    }

    void assignThreads()
    {
        threadNodes.assign(static_cast<size_t>(numThreads), {});
        if (numThreads == 1)
        {
            threadNodes[0] = ordered;
        }
        else
        {
            std::vector<int> placedOn(targets.size(), -1);
            const auto others = placeExternalPlugins(placedOn);

            // The other nodes, in passes over them in order: each goes to the shortest thread that holds one
            // of its direct neighbours, and waits for a later pass while none is placed; when a pass places
            // nothing, the first one left starts on thread 0. The nodes that have a placed neighbour are
            // kept in a set, so each pass visits only those.
            std::vector<bool> waiting(targets.size(), false);
            for (auto* node : others)
                waiting[indexOfNode(*node)] = true;
            std::set<size_t> ready;
            const auto place = [&](size_t i, int t)
            {
                threadNodes[static_cast<size_t>(t)].push_back(nodeAt(i));
                placedOn[i] = t;
                waiting[i] = false;
                for (auto other : neighbours[i])
                    if (waiting[other])
                        ready.insert(orderPosition[other]);
            };
            for (size_t i = 0; i < placedOn.size(); ++i)
                if (placedOn[i] >= 0)
                    for (auto other : neighbours[i])
                        if (waiting[other])
                            ready.insert(orderPosition[other]);

            size_t left = others.size(), firstLeft = 0, from = 0;
            std::vector<bool> holdsNeighbour(static_cast<size_t>(numThreads), false);
            while (left > 0)
            {
                auto next = ready.lower_bound(from);
                if (next == ready.end())
                {
                    from = 0;
                    if (!ready.empty())
                        continue;
                    while (!waiting[indexOfNode(*others[firstLeft])])
                        ++firstLeft;
                    place(indexOfNode(*others[firstLeft]), 0);
                    --left;
                    continue;
                }
                const auto position = *next;
                ready.erase(next);
                const auto i = indexOfNode(*ordered[position]);
                std::fill(holdsNeighbour.begin(), holdsNeighbour.end(), false);
                for (auto other : neighbours[i])
                    if (placedOn[other] >= 0)
                        holdsNeighbour[static_cast<size_t>(placedOn[other])] = true;
                place(i, shortestThread([&](int thread)
                                        { return holdsNeighbour[static_cast<size_t>(thread)]; }));
                --left;
                from = position + 1;
            }
            // The output doors add into the graph's one output buffer: on one thread, they never
            // write it at the same time.
            for (size_t t = 1; t < threadNodes.size(); ++t)
            {
                auto& list = threadNodes[t];
                for (auto it = list.begin(); it != list.end();)
                {
                    if (isOutputDoor(**it))
                    {
                        threadNodes[0].push_back(*it);
                        it = list.erase(it);
                    }
                    else
                    {
                        ++it;
                    }
                }
            }
        }

        // Each list in the order of the whole.
        for (size_t t = 0; t < threadNodes.size(); ++t)
            for (auto* node : threadNodes[t])
                threadOf[node->nodeId] = static_cast<int>(t);
        for (auto& list : threadNodes)
            list.clear();
        for (auto* node : ordered)
        {
            auto& list = threadNodes[static_cast<size_t>(threadOf[node->nodeId])];
            positionOf[node->nodeId] = static_cast<int>(list.size());
            list.push_back(node);
        }
    }

    //==============================================================================
    struct Channel
    {
        bool midi;
        juce::uint32 node;
        int channel;
        bool isInput, isOutput;
        std::vector<const Connection*> sources;
        int numDestinations = 0;
        bool destinationOnOtherThread = false;
    };

    SlotPool& slotsFor(bool midi) { return midi ? midiSlots : audioSlots; }

    static int freeBuffer(SlotPool& slots, int thread)
    {
        const auto unused = slots.firstUnused(thread);
        return unused >= 0 ? unused : slots.add(thread);
    }

    void emit(int thread, std::unique_ptr<RenderOp> op)
    {
        sequence.threadOps[static_cast<size_t>(thread)].push_back(std::move(op));
    }

    void emitClear(bool midi, int thread, int slot)
    {
        if (midi)
            emit(thread, std::make_unique<ClearMidiBuffer>(slot));
        else
            emit(thread, std::make_unique<ClearAudioBuffer>(slot));
    }

    void emitCopy(bool midi, int thread, int from, int to)
    {
        if (midi)
            emit(thread, std::make_unique<CopyMidiBuffer>(from, to));
        else
            emit(thread, std::make_unique<CopyAudioBuffer>(from, to));
    }

    void emitAdd(bool midi, int thread, int from, int to)
    {
        if (midi)
            emit(thread, std::make_unique<AddMidiBuffer>(from, to));
        else
            emit(thread, std::make_unique<AddAudioBuffer>(from, to));
    }

    void emitDelay(bool midi, int thread, int slot, int delay)
    {
        if (midi)
            emit(thread, std::make_unique<DelayMidiBuffer>(slot, delay));
        else
            emit(thread, std::make_unique<DelayAudioBuffer>(slot, delay));
    }

    void emitWaitFor(int thread, const BufferSlot& slot)
    {
        if (slot.thread == thread)
            return;
        auto found = positionOf.find(slot.holderNode);
        emit(thread, std::make_unique<Wait>(slot.thread, found != positionOf.end() ? found->second + 1 : 0));
    }

    int allocate(const Channel& ch, int thread)
    {
        auto& slots = slotsFor(ch.midi);

        struct Source
        {
            juce::uint32 node;
            int slot;
        };
        std::vector<Source> sources;
        for (const auto* c : ch.sources)
            sources.push_back({c->sourceNodeId, slots.holderOf(c->sourceNodeId, c->sourceChannelIndex)});

        // The fewest pending readers first, so that the slot of a last reader is used in place;
        // sources not produced yet last. Stable, so ties keep the connection order at any count.
        std::stable_sort(sources.begin(), sources.end(),
                         [&](const Source& a, const Source& b)
                         {
                             if ((a.slot < 0) != (b.slot < 0))
                                 return b.slot < 0;
                             if (a.slot < 0)
                                 return false;
                             return slots[static_cast<size_t>(a.slot)].uses <
                                    slots[static_cast<size_t>(b.slot)].uses;
                         });

        int d = -1;

        if (sources.empty())
        {
            if (ch.isOutput)
            {
                d = freeBuffer(slots, thread);
            }
            else
            {
                d = slots.firstUnusedOrSilent(thread);
                if (d < 0)
                    d = slots.add(thread);
            }

            if ((ch.isInput || (ch.midi && ch.isOutput)) && !slots[static_cast<size_t>(d)].silent)
            {
                emitClear(ch.midi, thread, d);
                slots[static_cast<size_t>(d)].silent = true;
                slots[static_cast<size_t>(d)].latency = 0;
            }
        }
        else
        {
            int g = 0;
            for (const auto& s : sources)
                if (s.slot >= 0)
                    g = std::max(g, slots[static_cast<size_t>(s.slot)].latency);

            const auto& first = sources.front();
            if (first.slot < 0)
            {
                d = freeBuffer(slots, thread);
                auto& slot = slots[static_cast<size_t>(d)];
                if (!slot.silent)
                {
                    emitClear(ch.midi, thread, d);
                    slot.silent = true;
                    slot.latency = 0;
                }
            }
            else
            {
                const auto s = first.slot;
                emitWaitFor(thread, slots[static_cast<size_t>(s)]);
                const bool otherThread = slots[static_cast<size_t>(s)].thread != thread;
                const auto uses = slots[static_cast<size_t>(s)].uses;

                // Read in place only by its last reader: a processor may rewrite any buffer it is
                // handed (hosted plug-ins replace their MIDI with their own output), so content that
                // others still read is always copied.
                if (slots[static_cast<size_t>(s)].shared || uses != 1 || otherThread)
                {
                    d = freeBuffer(slots, thread);
                    --slots[static_cast<size_t>(s)].uses;
                    emitCopy(ch.midi, thread, s, d);
                    auto& slot = slots[static_cast<size_t>(d)];
                    slot.latency = slots[static_cast<size_t>(s)].latency;
                    slot.silent = false;
                    if (g > slot.latency)
                    {
                        emitDelay(ch.midi, thread, d, g - slot.latency);
                        slot.latency = g;
                    }
                }
                else
                {
                    auto& slot = slots[static_cast<size_t>(s)];
                    if (g > slot.latency && !slot.silent)
                    {
                        emitDelay(ch.midi, thread, s, g - slot.latency);
                        slot.latency = g;
                    }
                    slot.uses = 0;
                    d = s;
                }
                slots[static_cast<size_t>(d)].silent = false;
            }

            // Held while the other sources are added, so that no private copy lands on it.
            ++slots[static_cast<size_t>(d)].uses;
            for (size_t i = 1; i < sources.size(); ++i)
            {
                const auto j = sources[i].slot;
                if (j < 0)
                    continue;
                emitWaitFor(thread, slots[static_cast<size_t>(j)]);

                auto& source = slots[static_cast<size_t>(j)];
                if (g > source.latency && !source.silent)
                {
                    if (!source.shared)
                    {
                        emitDelay(ch.midi, thread, j, g - source.latency);
                        source.latency = g;
                        emitAdd(ch.midi, thread, j, d);
                    }
                    else
                    {
                        // Another thread reads this slot in the same block: delay a private copy.
                        const auto k = freeBuffer(slots, thread);
                        emitCopy(ch.midi, thread, j, k);
                        emitDelay(ch.midi, thread, k, g - slots[static_cast<size_t>(j)].latency);
                        emitAdd(ch.midi, thread, k, d);
                        auto& copy = slots[static_cast<size_t>(k)];
                        copy.holderNode = noNode;
                        copy.silent = false;
                    }
                }
                else
                {
                    emitAdd(ch.midi, thread, j, d);
                }
                --slots[static_cast<size_t>(j)].uses;
                slots[static_cast<size_t>(d)].silent = false;
            }
            --slots[static_cast<size_t>(d)].uses;
        }

        auto& slot = slots[static_cast<size_t>(d)];
        if (ch.isOutput)
        {
            slot.holderNode = ch.node;
            slot.holderChannel = ch.channel;
            slot.silent = false;
            slot.uses = ch.numDestinations + 1;
            slot.thread = thread;
            if (ch.destinationOnOtherThread)
                slot.shared = true;
        }
        else
        {
            ++slot.uses;
        }
        return d;
    }

    Channel describeChannel(const Node& node, int channel, bool midi, bool isInput, bool isOutput, int thread)
    {
        Channel ch{midi, node.nodeId, channel, isInput, isOutput, {}, 0, false};
        const auto i = indexOfNode(node);
        if (isInput)
            for (const auto* c : incoming[i])
                if (c->destChannelIndex == channel)
                    ch.sources.push_back(c);
        if (isOutput)
            for (const auto* c : outgoing[i])
                if (c->sourceChannelIndex == channel)
                {
                    ++ch.numDestinations;
                    if (threadOf.at(c->destNodeId) != thread)
                        ch.destinationOnOtherThread = true;
                }
        return ch;
    }

    /** Delays an input that lags the node's latest input; the slot is the node's own by then. */
    void alignInput(bool midi, int thread, int slot, int latest)
    {
        const auto& content = slotsFor(midi)[static_cast<size_t>(slot)];
        if (!content.silent && content.latency < latest)
            emitDelay(midi, thread, slot, latest - content.latency);
    }

    void addNodeOps(Node& node)
    {
        auto& processor = *node.getProcessor();
        const auto thread = threadOf.at(node.nodeId);
        const auto ins = processor.getTotalNumInputChannels();
        const auto outs = processor.getTotalNumOutputChannels();
        // A negative report counts as none; see maxLatencyFor for the cap.
        const auto latency = delayCompensation ? std::clamp(processor.getLatencySamples(), 0, maxLatency) : 0;
        const auto acceptsMidi = processor.acceptsMidi(), producesMidi = processor.producesMidi();
        bool crossThread = false;

        std::vector<int> audio;
        for (int c = 0; c < std::max({1, ins, outs}); ++c)
        {
            const auto ch = describeChannel(node, c, false, c < ins, c < outs, thread);
            crossThread = crossThread || ch.destinationOnOtherThread;
            audio.push_back(allocate(ch, thread));
        }

        const auto midiChannel =
            describeChannel(node, Graph::midiChannelIndex, true, acceptsMidi, producesMidi, thread);
        crossThread = crossThread || midiChannel.destinationOnOtherThread;
        const auto midi = allocate(midiChannel, thread);

        int latest = 0;
        if (delayCompensation)
        {
            for (int c = 0; c < ins; ++c)
                latest =
                    std::max(latest, audioSlots[static_cast<size_t>(audio[static_cast<size_t>(c)])].latency);
            if (acceptsMidi)
                latest = std::max(latest, midiSlots[static_cast<size_t>(midi)].latency);

            for (int c = 0; c < ins; ++c)
                alignInput(false, thread, audio[static_cast<size_t>(c)], latest);
            if (acceptsMidi)
                alignInput(true, thread, midi, latest);
        }

        const auto& audioSlotIndexes = audio;
        auto run = std::make_unique<RunPlugin>(Node::Ptr(&node), audioSlotIndexes, midi);
        runs.push_back(run.get());
        emit(thread, std::move(run));

        if (crossThread)
            emit(thread, std::make_unique<SetPosition>(thread, positionOf.at(node.nodeId) + 1));

        for (auto slot : audioSlotIndexes)
            --audioSlots[static_cast<size_t>(slot)].uses;
        --midiSlots[static_cast<size_t>(midi)].uses;

        if (delayCompensation)
        {
            // Saturates at the cap: a path that long is compensated as far as the cap goes.
            const auto output =
                static_cast<int>(std::min<std::int64_t>(maxLatency, std::int64_t{latest} + latency));
            for (int c = 0; c < outs; ++c)
                audioSlots[static_cast<size_t>(audioSlotIndexes[static_cast<size_t>(c)])].latency = output;
            if (producesMidi)
                midiSlots[static_cast<size_t>(midi)].latency = output;
            sequence.nodeLatencies[node.nodeId] = output;
            sequence.totalLatency = std::max(sequence.totalLatency, output);
        }
    }

    //==============================================================================
    const juce::ReferenceCountedArray<Node>& nodes;
    const std::vector<Connection>& connections;
    const int numThreads;
    const bool delayCompensation;
    const int maxLatency;
    Graph::RenderSequence& sequence;

    std::unordered_map<juce::uint32, size_t> indexOf;
    /** Per node index, its connections in the graph's order. */
    std::vector<std::vector<const Connection*>> incoming, outgoing;
    /** Per node index, the indices of the nodes it feeds directly, that feed it directly, and that it is
        directly connected with either way; each once. */
    std::vector<std::vector<size_t>> targets, feeders, neighbours;
    bool acyclic = false;
    /** Only for a graph with a loop: whether one node feeds another through any chain. */
    std::vector<std::vector<bool>> reaches;
    std::vector<Node*> ordered;
    /** Per node index, its place in ordered. */
    std::vector<size_t> orderPosition;
    std::unordered_map<juce::uint32, int> threadOf, positionOf;
    std::vector<std::vector<Node*>> threadNodes;
    SlotPool audioSlots, midiSlots;
};
} // namespace

std::unique_ptr<MivoAudioProcessorGraph::RenderSequence>
MivoAudioProcessorGraph::RenderSequence::build(const juce::ReferenceCountedArray<Node>& nodes,
                                               const std::vector<Connection>& connections, int numThreads,
                                               bool delayCompensation, int blockSize, double sampleRate)
{
    auto sequence = std::make_unique<RenderSequence>();
    Builder builder(nodes, connections, numThreads, delayCompensation, maxLatencyFor(sampleRate), *sequence);
    builder.run();

    sequence->blockSize = std::max(0, blockSize);
    sequence->buffers.allocate(sequence->numAudioBuffers, sequence->numMidiBuffers,
                               static_cast<int>(sequence->threadOps.size()), sequence->blockSize);
    for (auto* run : builder.runs)
        run->bind(sequence->buffers);
    return sequence;
}

int MivoAudioProcessorGraph::RenderSequence::maxLatencyFor(double sampleRate) noexcept
{
    // A plug-in's latency report is the one number from outside that sizes what a build allocates:
    // every delay the sequence inserts holds a line as long as the lag it makes up, and the lags add up
    // along a path. A broken or hostile plug-in reporting near 2^31 samples would have the build
    // allocate gigabytes and the sums wrap. Ten seconds is far past what working plug-ins report, so
    // beyond it compensation stops short of a report rather than follow it.
    constexpr double defaultRate = 44100.0;
    constexpr double ceiling = 1 << 23;
    const auto rate = std::isfinite(sampleRate) && sampleRate > 0.0 ? sampleRate : defaultRate;
    return static_cast<int>(std::min(ceiling, std::round(rate * maxLatencySeconds)));
}
