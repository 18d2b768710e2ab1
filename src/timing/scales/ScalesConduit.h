#pragma once

#include "foundation/notification/Broadcaster.h"
#include "timing/scales/Scales.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace scale
{

/**
    The audio thread's read-only picture of the scale library.

    On every notification of the library the message thread builds a table of
    (name, mask) rows, user scales first, and appends it to a single-producer
    single-consumer list; once per block the audio thread moves to the newest
    table with takeNewest and looks scales up by name in it. Tables are
    allocated and freed on the message thread only; the reader takes no lock
    and allocates nothing.
*/
class ScalesConduit : public Broadcaster::Listener
{
public:
    struct Entry
    {
        std::string name; // UTF-8
        std::uint32_t mask;
    };

    using Table = std::vector<Entry>;

    /** Publishes and takes a first table, then listens to the library. Message thread. */
    explicit ScalesConduit(Scales& library);
    ~ScalesConduit() override;

    ScalesConduit(const ScalesConduit&) = delete;
    ScalesConduit& operator=(const ScalesConduit&) = delete;

    /** Builds and appends a table of the library as it is now; frees the tables the reader has passed. */
    void publish();

    /** Makes the newest published table current. Audio thread, once per block. */
    void takeNewest() noexcept;

    /**
        The first row of the current table with exactly that name, or null;
        valid until this thread's next takeNewest. Audio thread.
    */
    const Entry* findScale(const char* name) const noexcept;

    void broadcasterChanged(Broadcaster& source) override;

private:
    struct Node
    {
        std::unique_ptr<Table> table;
        std::atomic<Node*> next{nullptr};
    };

    std::unique_ptr<Table> buildTable() const;

    Scales& library;
    Node* first;                // writer only
    std::atomic<Node*> divider; // written by the reader
    Node* last;                 // writer only
    const Table* current = nullptr;
};

} // namespace scale
