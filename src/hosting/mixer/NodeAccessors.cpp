/*
 * Builds accessors that store how to find a processor instead of a pointer to it. For track nodes,
 * get looks up the track by id and then runs a stored function on it; the master is asked of the
 * mixer directly. Both kinds hold the mixer by reference, so it must outlive them.
 */
#include "hosting/mixer/NodeAccessors.h"

#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/nodes/MasterVolumeNode.h"

#include <functional>
#include <typeinfo>

namespace mixer
{

namespace
{

class NodeAccessor : public Accessor<juce::AudioProcessor>
{
public:
    using Find = std::function<juce::AudioProcessor*(Track&)>;

    // Looks nothing up, so an accessor can be made before its track exists.
    NodeAccessor(Mixer& m, const boost::uuids::uuid& id, Find f) : mixer(m), trackId(id), find(std::move(f))
    {
    }

    juce::AudioProcessor* get() const override
    {
        auto* track = mixer.findTrack(trackId);
        auto* processor = track != nullptr ? find(*track) : nullptr;
        // A missing track and a track without the node end in the same exception, so callers never
        // receive null.
        if (processor == nullptr)
            throw std::bad_cast();
        return processor;
    }

private:
    Mixer& mixer;
    boost::uuids::uuid trackId;
    Find find;
};

class MasterVolumeNodeAccessor : public Accessor<juce::AudioProcessor>
{
public:
    explicit MasterVolumeNodeAccessor(Mixer& m) : mixer(m) {}

    juce::AudioProcessor* get() const override
    {
        auto* master = mixer.getMasterVolumeNode();
        if (master == nullptr)
            throw std::bad_cast();
        // Converting to the base pointer needs the complete node class, hence the include of its
        // header; Mixer.h only forward-declares it.
        return master;
    }

private:
    Mixer& mixer;
};

} // namespace

std::shared_ptr<Accessor<juce::AudioProcessor>> makePanNodeAccessor(Mixer& mixer,
                                                                    const boost::uuids::uuid& trackId)
{
    // The lambda captures nothing; the track is passed in afresh on each get.
    return std::make_shared<NodeAccessor>(mixer, trackId, [](Track& t) { return t.getPannerNode(); });
}

std::shared_ptr<Accessor<juce::AudioProcessor>> makeVolumeNodeAccessor(Mixer& mixer,
                                                                       const boost::uuids::uuid& trackId)
{
    return std::make_shared<NodeAccessor>(mixer, trackId, [](Track& t) { return t.getVolumeNode(); });
}

std::shared_ptr<Accessor<juce::AudioProcessor>> makeMuteSoloNodeAccessor(Mixer& mixer,
                                                                         const boost::uuids::uuid& trackId)
{
    return std::make_shared<NodeAccessor>(mixer, trackId, [](Track& t) { return t.getMuteSoloNode(); });
}

std::shared_ptr<Accessor<juce::AudioProcessor>>
makeSendNodeAccessor(Mixer& mixer, const boost::uuids::uuid& trackId, int sendNodeId)
{
    // The id is captured by value because the lambda outlives this call: made with 42, it asks the
    // track found at each get for node 42.
    return std::make_shared<NodeAccessor>(mixer, trackId,
                                          [sendNodeId](Track& t) { return t.getNodeProcessor(sendNodeId); });
}

std::shared_ptr<Accessor<juce::AudioProcessor>> makeMasterVolumeNodeAccessor(Mixer& mixer)
{
    return std::make_shared<MasterVolumeNodeAccessor>(mixer);
}

} // namespace mixer
