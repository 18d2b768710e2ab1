/*
 * Passes scale tables from the message thread to the audio thread through a linked list. The
 * message thread appends at last and frees from first up to divider; after construction only the
 * audio thread moves divider. The node at divider owns the table in use, so it must live until
 * divider moves on.
 */
#include "timing/scales/ScalesConduit.h"

#include <cstring>

namespace scale
{

// The list starts with a node without a table, so publish has a node to append to from the start.
// divider and last are copied from first, which must therefore stay declared before them.
ScalesConduit::ScalesConduit(Scales& l) : library(l), first(new Node), divider(first), last(first)
{
    publish();
    takeNewest();
    library.addListener(this);
}

ScalesConduit::~ScalesConduit()
{
    library.removeListener(this);

    // Frees the node in use as well, so the audio thread must have stopped using the conduit.
    while (first != nullptr)
    {
        auto* node = first;
        first = node->next.load(std::memory_order_relaxed);
        delete node;
    }
}

std::unique_ptr<ScalesConduit::Table> ScalesConduit::buildTable() const
{
    auto table = std::make_unique<Table>();
    table->reserve(static_cast<size_t>(library.getNumUserScales() + library.getNumBuiltInScales()));

    auto append = [&table](const Scale& scale)
    {
        table->push_back(
            {scale.getName().toStdString(), static_cast<std::uint32_t>(scale.getMask().to_ulong())});
    };

    for (int i = 0; i < library.getNumUserScales(); ++i)
        append(*library.getUserScale(i));

    for (int i = 0; i < library.getNumBuiltInScales(); ++i)
        append(*library.getBuiltInScale(i));

    return table;
}

void ScalesConduit::publish()
{
    auto* node = new Node;
    node->table = buildTable();

    // Release: the table is complete before the reader can reach the node.
    last->next.store(node, std::memory_order_release);
    last = node;
    std::atomic_thread_fence(std::memory_order_seq_cst);

    // Passed tables are freed only here, so they stay allocated until the next publish; while the
    // reader is idle, new ones pile up.
    while (first != divider.load(std::memory_order_acquire))
    {
        auto* passed = first;
        first = first->next.load(std::memory_order_relaxed);
        delete passed;
    }
}

void ScalesConduit::takeNewest() noexcept
{
    auto* node = divider.load(std::memory_order_relaxed);
    auto* next = node->next.load(std::memory_order_acquire);
    if (next == nullptr)
        return;

    // Skips tables superseded since the last call. Each node becomes the divider before its next
    // link is read, so the writer cannot free it in between.
    while (next != nullptr)
    {
        node = next;
        // Release: the writer frees nodes before the divider only after seeing it move.
        divider.store(node, std::memory_order_release);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        next = node->next.load(std::memory_order_acquire);
    }

    current = node->table.get();
}

const ScalesConduit::Entry* ScalesConduit::findScale(const char* name) const noexcept
{
    if (current == nullptr || name == nullptr)
        return nullptr;

    // Comparing C strings avoids building a std::string, which could allocate on the audio thread.
    for (const auto& entry : *current)
        if (std::strcmp(entry.name.c_str(), name) == 0)
            return &entry;

    return nullptr;
}

void ScalesConduit::broadcasterChanged(Broadcaster&)
{
    publish();
}

} // namespace scale
