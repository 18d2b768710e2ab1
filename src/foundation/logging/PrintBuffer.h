#pragma once

#include "foundation/queues/FifoIndex.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/**
    The console's lock-free byte ring: operators, scripts and the engine print
    into it from any thread, and the console drains it on the message thread.

    Each message is framed as its source (the printing operator's runtime serial,
    0 for the engine), its length and its text bytes. Printing copies the bytes
    unchanged: it never formats, allocates, locks or blocks. A message that does
    not fit is lost.

    The buffer starts disabled; its owner enables it once it is ready to be read
    and disables it before tearing down.
*/
class PrintBuffer
{
public:
    /** One drained message: the source serial and the text. */
    using Message = std::pair<int, std::string>;

    /** A disabled, empty ring of `size` bytes. */
    explicit PrintBuffer(int size);
    ~PrintBuffer();

    PrintBuffer(const PrintBuffer&) = delete;
    PrintBuffer& operator=(const PrintBuffer&) = delete;

    /** Any thread. */
    void setEnabled(bool shouldBeEnabled) noexcept;
    bool isEnabled() const noexcept;

    /** Any thread. Queues `length` bytes of text from `source`. Returns 1 when
        the message was queued, 0 when the buffer is disabled, -1 when the ring
        has no room for it (or length is negative); callers may ignore it. */
    int print(const char* text, int length, int source) noexcept;

    /** Reading thread only. Every committed message, in order. */
    std::vector<Message> readAll();

    /** Reading thread only. Drops every committed message. */
    void discardAll() noexcept;

    int getSize() const noexcept { return size; }

private:
    static constexpr int headerSize = 8;

    const int size;
    std::atomic<bool> enabled{false};
    FifoIndex index;
    std::unique_ptr<char[]> ring;
};
