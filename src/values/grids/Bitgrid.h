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
    A grid of on/off cells with a variable number of rows and columns (the grid
    panel operator's "bits"). The audio thread reads and sets cells in place
    under a one-byte spin lock; the message thread changes dimensions and cells
    through undoable actions (BitgridActions.h) that copy the cells, change the
    copy and commit it by swapping the buffer under the lock.

    Saved as "NumRows", "NumColumns" and "Data": the cells packed row after row
    into bytes (bit 0 first) in the base-64 text of juce::MemoryBlock. A new
    grid is 8 × 8, all clear. Cell access is unchecked: callers test rows and
    columns against the counts they have read.
*/
class Bitgrid : public PersistableAttribute
{
public:
    /** One row of cells: bit c mod 32 of word c div 32; bits at and above bitCount are always 0. */
    struct Row
    {
        std::vector<std::uint32_t> words;
        std::int32_t bitCount = 0;

        void resize(int bits);
        bool get(int column) const noexcept
        {
            return (words[static_cast<size_t>(column / 32)] >> (column % 32)) & 1u;
        }
        void set(int column, bool on) noexcept;
    };

    struct Buffer
    {
        std::int32_t numRows = 0;
        std::int32_t numColumns = 0;
        std::vector<Row> rows;

        /** Keeps the cells inside both the old and the new dimensions; new cells are clear. */
        void resize(int newRows, int newColumns);
        bool get(int row, int column) const noexcept { return rows[static_cast<size_t>(row)].get(column); }
        void set(int row, int column, bool on) noexcept { rows[static_cast<size_t>(row)].set(column, on); }
    };

    /** Dimensions read from a document beyond these are refused before anything is allocated. */
    static constexpr int maxDimension = 4096;
    static constexpr std::int64_t maxCells = std::int64_t(1) << 20;

    Bitgrid();
    ~Bitgrid() override;

    /** Read without the lock; any thread. */
    int getNumRows() const noexcept { return numRows.load(std::memory_order_acquire); }
    int getNumColumns() const noexcept { return numColumns.load(std::memory_order_acquire); }

    void lock() const noexcept { spin.acquire(); }
    void unlock() const noexcept { spin.release(); }

    /** A cell of the current buffer; the caller holds the lock. */
    bool getBit(int row, int column) const noexcept { return buffer->get(row, column); }
    void setBit(int row, int column, bool on) noexcept { buffer->set(row, column, on); }

    /** A copy of the cells; rows are allocated before the lock is taken. Message thread. */
    std::unique_ptr<Buffer> copyBits() const;

    /** Under the lock, the given buffer and the current one change places. */
    void exchangeBuffer(std::unique_ptr<Buffer>& other) noexcept;

    /** Publishes a fresh copy of the working copy; the replaced buffer is freed after the lock is released.
     */
    void commit(const Buffer& workingCopy);

    /**
        False, with nothing changed, for a missing or out-of-bounds dimension
        (negative, above maxDimension, or more than maxCells cells), an empty
        "Data", a "Data" without "." or one that declares more bytes than the
        largest grid holds. Data shorter than the cells gives false with the
        dimensions and the cells read so far in place. No notification.
    */
    bool loadFromXml(const juce::XmlElement& element) override;
    void saveToXml(juce::XmlElement& element) const override;

    /** Holds the lock for its lifetime: the audio thread's way in. Unchecked cell access. */
    class ScopedWrite
    {
    public:
        explicit ScopedWrite(Bitgrid& g) noexcept : grid(g) { grid.lock(); }
        ~ScopedWrite() { grid.unlock(); }
        ScopedWrite(const ScopedWrite&) = delete;
        ScopedWrite& operator=(const ScopedWrite&) = delete;

        int getNumRows() const noexcept { return grid.getNumRows(); }
        int getNumColumns() const noexcept { return grid.getNumColumns(); }
        bool get(int row, int column) const noexcept { return grid.getBit(row, column); }
        void set(int row, int column, bool on) noexcept { grid.setBit(row, column, on); }
        Bitgrid& getGrid() noexcept { return grid; }

    private:
        Bitgrid& grid;
    };

    /** Reads the dimensions only, without locking. */
    class Reader
    {
    public:
        explicit Reader(const Bitgrid& g) noexcept : grid(g) {}
        int getNumRows() const noexcept { return grid.getNumRows(); }
        int getNumColumns() const noexcept { return grid.getNumColumns(); }

    private:
        const Bitgrid& grid;
    };

    /** A private working copy for an editor; unchecked access. Message thread. */
    class Snapshot
    {
    public:
        explicit Snapshot(Bitgrid& g) : grid(g), copy(g.copyBits()) {}

        int getNumRows() const noexcept { return copy->numRows; }
        int getNumColumns() const noexcept { return copy->numColumns; }
        bool get(int row, int column) const noexcept { return copy->get(row, column); }
        void set(int row, int column, bool on) noexcept { copy->set(row, column, on); }

        void refresh() { copy = grid.copyBits(); }
        void resize(int rows, int columns) { copy->resize(rows, columns); }
        void commit() { grid.commit(*copy); }

    private:
        Bitgrid& grid;
        std::unique_ptr<Buffer> copy;
    };

private:
    std::atomic<std::int32_t> numRows{0};
    std::atomic<std::int32_t> numColumns{0};
    std::unique_ptr<Buffer> buffer;
    SpinFlag spin;
};

} // namespace attr
