#include "hosting/graph/RenderSequence.h"

#include <algorithm>
#include <functional>
#include <set>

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
    /** Samples of delay the content carries, counted from the graph's input. */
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

class Builder
{
public:
    Builder(const juce::ReferenceCountedArray<Node>& n, const std::vector<Connection>& c, int threads,
            bool compensate, Graph::RenderSequence& s)
        : nodes(n), connections(c), numThreads(std::max(1, threads)), delayCompensation(compensate),
          sequence(s)
    {
    }

    void run()
    {
        findPaths();
        orderNodes();
        assignThreads();

        sequence.threadOps.resize(static_cast<size_t>(numThreads));
        for (auto* node : ordered)
            addNodeOps(*node);

        sequence.numAudioBuffers = static_cast<int>(audioSlots.size());
        sequence.numMidiBuffers = static_cast<int>(midiSlots.size());
        for (auto* node : ordered)
            sequence.nodeThreads[node->nodeId] = threadOf[node->nodeId];
    }

    std::vector<RunPlugin*> runs;

private:
    //==============================================================================
    void findPaths()
    {
        const auto count = static_cast<size_t>(nodes.size());
        for (size_t i = 0; i < count; ++i)
            indexOf[nodes.getUnchecked(static_cast<int>(i))->nodeId] = i;

        std::vector<std::vector<size_t>> targets(count);
        neighbours.assign(count, {});
        direct.assign(count, std::vector<bool>(count, false));
        for (const auto& c : connections)
        {
            const auto from = indexOf.at(c.sourceNodeId), to = indexOf.at(c.destNodeId);
            if (!direct[from][to])
            {
                targets[from].push_back(to);
                if (!direct[to][from])
                {
                    neighbours[from].push_back(to);
                    neighbours[to].push_back(from);
                }
            }
            direct[from][to] = true;
        }

        // Whether a node feeds another through any chain: the lookup table's answer at full depth,
        // found once per node instead of by recursion per question.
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
    }

    bool isAnInputTo(const Node& input, const Node& destination) const
    {
        return reaches[indexOf.at(input.nodeId)][indexOf.at(destination.nodeId)];
    }

    void orderNodes()
    {
        for (auto* node : nodes)
        {
            auto before = std::find_if(ordered.begin(), ordered.end(),
                                       [&](Node* listed) { return isAnInputTo(*node, *listed); });
            ordered.insert(before, node);
        }
        for (size_t i = 0; i < ordered.size(); ++i)
            orderIndex[ordered[i]->nodeId] = static_cast<int>(i);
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

    bool threadHolds(int t, const std::function<bool(const Node&)>& test) const
    {
        const auto& list = threadNodes[static_cast<size_t>(t)];
        return std::any_of(list.begin(), list.end(), [&](Node* n) { return test(*n); });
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
            auto remaining = ordered;

            // External plug-ins first: each chain of them stays on one thread, unrelated chains
            // spread by list length.
            for (auto it = remaining.begin(); it != remaining.end();)
            {
                auto* node = *it;
                if (!node->isExternalPlugin())
                {
                    ++it;
                    continue;
                }
                auto related = [&](const Node& other)
                { return isAnInputTo(*node, other) || isAnInputTo(other, *node); };
                auto t = shortestThread([&](int thread) { return threadHolds(thread, related); });
                if (t < 0)
                    t = shortestThread([](int) { return true; });
                threadNodes[static_cast<size_t>(t)].push_back(node);
                it = remaining.erase(it);
            }

            // Which thread holds each node so far: a node's direct neighbours are found through its
            // own connections instead of by walking every thread's list, which a mixer of many
            // tracks made quadratic per node.
            std::vector<int> placedOn(static_cast<size_t>(nodes.size()), -1);
            for (size_t t = 0; t < threadNodes.size(); ++t)
                for (auto* node : threadNodes[t])
                    placedOn[indexOf.at(node->nodeId)] = static_cast<int>(t);

            const auto place = [&](Node* node, int t)
            {
                threadNodes[static_cast<size_t>(t)].push_back(node);
                placedOn[indexOf.at(node->nodeId)] = t;
            };

            while (!remaining.empty())
            {
                bool placed = false;
                for (auto it = remaining.begin(); it != remaining.end();)
                {
                    auto* node = *it;
                    std::vector<bool> holdsNeighbour(static_cast<size_t>(numThreads), false);
                    for (auto other : neighbours[indexOf.at(node->nodeId)])
                        if (placedOn[other] >= 0)
                            holdsNeighbour[static_cast<size_t>(placedOn[other])] = true;
                    const auto t = shortestThread([&](int thread)
                                                  { return holdsNeighbour[static_cast<size_t>(thread)]; });
                    if (t < 0)
                    {
                        ++it;
                        continue;
                    }
                    place(node, t);
                    it = remaining.erase(it);
                    placed = true;
                }
                if (!placed)
                {
                    place(remaining.front(), 0);
                    remaining.erase(remaining.begin());
                }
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

        for (size_t t = 0; t < threadNodes.size(); ++t)
        {
            auto& list = threadNodes[t];
            std::sort(list.begin(), list.end(),
                      [&](Node* a, Node* b) { return orderIndex[a->nodeId] < orderIndex[b->nodeId]; });
            for (size_t k = 0; k < list.size(); ++k)
            {
                threadOf[list[k]->nodeId] = static_cast<int>(t);
                positionOf[list[k]->nodeId] = static_cast<int>(k);
            }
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

    std::vector<BufferSlot>& slotsFor(bool midi) { return midi ? midiSlots : audioSlots; }

    int freeBuffer(std::vector<BufferSlot>& slots, int thread)
    {
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].thread == thread && slots[i].uses == 0 && !slots[i].shared)
                return static_cast<int>(i);
        return newSlot(slots, thread);
    }

    static int newSlot(std::vector<BufferSlot>& slots, int thread)
    {
        BufferSlot slot;
        slot.thread = thread;
        slots.push_back(slot);
        return static_cast<int>(slots.size()) - 1;
    }

    static int holderOf(const std::vector<BufferSlot>& slots, juce::uint32 node, int channel)
    {
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].holderNode == node && slots[i].holderChannel == channel)
                return static_cast<int>(i);
        return -1;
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
            sources.push_back({c->sourceNodeId, holderOf(slots, c->sourceNodeId, c->sourceChannelIndex)});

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
                for (size_t i = 0; i < slots.size() && d < 0; ++i)
                    if (slots[i].thread == thread && !slots[i].shared &&
                        (slots[i].uses == 0 || slots[i].silent))
                        d = static_cast<int>(i);
                if (d < 0)
                    d = newSlot(slots, thread);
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
        for (const auto& c : connections)
        {
            if (isInput && c.destNodeId == node.nodeId && c.destChannelIndex == channel)
                ch.sources.push_back(&c);
            if (isOutput && c.sourceNodeId == node.nodeId && c.sourceChannelIndex == channel)
            {
                ++ch.numDestinations;
                if (threadOf.at(c.destNodeId) != thread)
                    ch.destinationOnOtherThread = true;
            }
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
        const auto latency = delayCompensation ? processor.getLatencySamples() : 0;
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
            const auto output = latest + latency;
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
    Graph::RenderSequence& sequence;

    std::map<juce::uint32, size_t> indexOf;
    /** Per node index, the indices of the nodes it is directly connected with, either way. */
    std::vector<std::vector<size_t>> neighbours;
    std::vector<std::vector<bool>> direct, reaches;
    std::vector<Node*> ordered;
    std::map<juce::uint32, int> orderIndex, threadOf, positionOf;
    std::vector<std::vector<Node*>> threadNodes;
    std::vector<BufferSlot> audioSlots, midiSlots;
};
} // namespace

std::unique_ptr<MivoAudioProcessorGraph::RenderSequence>
MivoAudioProcessorGraph::RenderSequence::build(const juce::ReferenceCountedArray<Node>& nodes,
                                               const std::vector<Connection>& connections, int numThreads,
                                               bool delayCompensation, int blockSize)
{
    auto sequence = std::make_unique<RenderSequence>();
    Builder builder(nodes, connections, numThreads, delayCompensation, *sequence);
    builder.run();

    sequence->blockSize = std::max(0, blockSize);
    sequence->buffers.allocate(sequence->numAudioBuffers, sequence->numMidiBuffers,
                               static_cast<int>(sequence->threadOps.size()), sequence->blockSize);
    for (auto* run : builder.runs)
        run->bind(sequence->buffers);
    return sequence;
}
