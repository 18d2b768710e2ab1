#pragma once

#include "foundation/queues/SpinFlag.h"
#include "values/attributes/PersistableAttribute.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace attr
{

/**
    A resizable list of doubles that the audio thread reads and writes in place
    (a table operator's "buffer") while the message thread resizes and edits it
    through undoable actions (ArrayAttributeActions.h).

    The values live in one Buffer that is replaced whole: an edit copies it,
    changes the copy and commits it, which swaps the pointer under a one-byte
    spin lock and frees the old buffer afterwards. The lock is held only for a
    swap, a copy of the values or one value access, never across an allocation.

    Saved as children "Size" (the count) and "Data" (the values as run-length
    text, "3:0,1,2:2"). A new attribute holds 16 values of 0.0.
*/
class ArrayAttribute : public PersistableAttribute
{
public:
    /** The values and their count, kept equal. */
    struct Buffer
    {
        std::int32_t count = 0;
        std::vector<double> values;

        /** Appends 0.0 values or drops the tail; a negative count gives none. */
        void resize(int newCount);
    };

    /** Larger "Size" values in a document are refused before anything is allocated. */
    static constexpr int maxSize = 1 << 20;

    ArrayAttribute();
    ~ArrayAttribute() override;

    /** The current count, read without the lock. Any thread. */
    int getSize() const noexcept { return size.load(std::memory_order_acquire); }

    void lock() const noexcept { spin.acquire(); }
    void unlock() const noexcept { spin.release(); }

    /** One value of the current buffer; the caller holds the lock. Throws std::out_of_range outside 0 ..
     * count - 1. */
    double getValue(int index) const;
    void setValue(int index, double value);

    /** A copy of the current buffer, its storage reserved before the lock is taken. Message thread. */
    std::unique_ptr<Buffer> copyValues() const;

    /** Under the lock, the given buffer and the current one change places. Never null. */
    void exchangeBuffer(std::unique_ptr<Buffer>& other) noexcept;

    /** Publishes a fresh copy of the working copy; the replaced buffer is freed after the lock is released.
     */
    void commit(const Buffer& workingCopy);

    /**
        Reads "Size" and "Data" without notifying. A missing "Size" gives 0; a
        negative one or one above maxSize is refused (false) and nothing
        changes. A "Data" token with ":" that does not split into two parts
        gives false, and the size and the values read before it stay.
    */
    bool loadFromXml(const juce::XmlElement& element) override;
    void saveToXml(juce::XmlElement& element) const override;

    /** Holds the lock for its lifetime: the audio thread's way in. Checked access. */
    class ScopedWrite
    {
    public:
        explicit ScopedWrite(ArrayAttribute& a) noexcept : attribute(a) { attribute.lock(); }
        ~ScopedWrite() { attribute.unlock(); }
        ScopedWrite(const ScopedWrite&) = delete;
        ScopedWrite& operator=(const ScopedWrite&) = delete;

        int getSize() const noexcept { return attribute.getSize(); }
        double get(int index) const { return attribute.getValue(index); }
        void set(int index, double value) { attribute.setValue(index, value); }

    private:
        ArrayAttribute& attribute;
    };

    /** Reads the count only, without locking. */
    class Reader
    {
    public:
        explicit Reader(const ArrayAttribute& a) noexcept : attribute(a) {}
        int getSize() const noexcept { return attribute.getSize(); }

    private:
        const ArrayAttribute& attribute;
    };

    /** A private working copy for an editor; unchecked access within getCount(). Message thread. */
    class Snapshot
    {
    public:
        explicit Snapshot(ArrayAttribute& a) : attribute(a), copy(a.copyValues()) {}

        int getCount() const noexcept { return copy->count; }
        double get(int index) const noexcept { return copy->values[static_cast<size_t>(index)]; }
        void set(int index, double value) noexcept { copy->values[static_cast<size_t>(index)] = value; }

        void refresh() { copy = attribute.copyValues(); }
        void resize(int newCount) { copy->resize(newCount); }
        void commit() { attribute.commit(*copy); }

    private:
        ArrayAttribute& attribute;
        std::unique_ptr<Buffer> copy;
    };

private:
    std::atomic<std::int32_t> size{0};
    std::unique_ptr<Buffer> buffer;
    SpinFlag spin;
};

} // namespace attr
