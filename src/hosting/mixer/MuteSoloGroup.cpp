#include "hosting/mixer/MuteSoloGroup.h"

#include <thread>

namespace mixer
{

MuteSoloGroup::MuteSoloGroup() : published(new Snapshot()) {}

MuteSoloGroup::~MuteSoloGroup()
{
    while (readers.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
    delete published.load(std::memory_order_seq_cst);
}

void MuteSoloGroup::add(const juce::AudioProcessor* node)
{
    members.insert(node);
    publish();
}

void MuteSoloGroup::remove(const juce::AudioProcessor* node)
{
    members.erase(node);
    publish();
}

void MuteSoloGroup::publish()
{
    auto* next = new Snapshot(members.begin(), members.end());
    const auto* old = published.exchange(next, std::memory_order_seq_cst);

    // A reader counts itself in before it loads the pointer: once the count has been zero after the
    // exchange, nobody can still hold the old snapshot. Reads are a few loads long.
    while (readers.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
    delete old;
}

bool MuteSoloGroup::isAudible(const juce::AudioProcessor& node, bool audioThread)
{
    if (nodes::MuteSoloNode::isMuted(node))
        return false;
    if (nodes::MuteSoloNode::isSoloed(node))
        return true;

    if (!audioThread)
        return noOtherSolo(node, members);

    readers.fetch_add(1, std::memory_order_seq_cst);
    const bool audible = noOtherSolo(node, *published.load(std::memory_order_seq_cst));
    readers.fetch_sub(1, std::memory_order_seq_cst);
    return audible;
}

template <typename Members>
bool MuteSoloGroup::noOtherSolo(const juce::AudioProcessor& node, const Members& others)
{
    for (const auto* other : others)
        if (other != &node && nodes::MuteSoloNode::isSoloed(*other))
            return false;
    return true;
}

} // namespace mixer
