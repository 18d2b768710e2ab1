/*
 * Keeps on/off cells in rows of 32-bit words. Once constructed, the grid changes size only by
 * having its whole buffer replaced: a new one is built outside the lock, and exchangeBuffer()
 * swaps it in together with the atomic counts. The saved form is a separate packing into bytes
 * that runs on from row to row without padding. Nothing here notifies; that is left to the
 * callers.
 */
#include "values/grids/Bitgrid.h"

#include "foundation/text/TextHelpers.h"
#include "foundation/files/XmlHelpers.h"

#include <algorithm>

namespace attr
{

namespace
{

// The child's text as a saturating decimal integer; `fallback` when the child is
// missing or holds no text. Read here rather than through xml::getChildInt, so that
// a count of twenty or more digits saturates instead of wrapping into range.
int readCount(const juce::XmlElement& element, const char* tag, int fallback)
{
    auto text = xml::getChildText(element, tag, {});
    // Text that is present but does not parse gives 0, not the fallback.
    return text.isEmpty() ? fallback : text::parseInt(text).value_or(0);
}

int wordsFor(int bits)
{
    // Rounds up: 32 bits take one word, 33 take two and 0 take none.
    return bits / 32 + (bits % 32 != 0 ? 1 : 0);
}

bool dimensionsAllowed(int rows, int columns)
{
    // Both limits apply: 4096 × 256 is exactly maxCells and passes, while 4096 × 257 fits each
    // dimension but not the total. Zero rows or columns are allowed.
    return rows >= 0 && columns >= 0 && rows <= Bitgrid::maxDimension && columns <= Bitgrid::maxDimension &&
           std::int64_t(rows) * columns <= Bitgrid::maxCells;
}

} // namespace

void Bitgrid::Row::resize(int bits)
{
    bits = std::max(0, bits);
    words.resize(static_cast<size_t>(wordsFor(bits)), 0u);

    // Clears the bits cut off in the last word, so that widening the row later shows clear cells;
    // 35 bits leave the mask 7. Multiples of 32 are skipped because their mask would be 0 and wipe
    // a full word, and a width of 0 has no last word.
    if (bits % 32 != 0)
        words.back() &= (1u << (bits % 32)) - 1u;

    bitCount = bits;
}

void Bitgrid::Row::set(int column, bool on) noexcept
{
    auto& word = words[static_cast<size_t>(column / 32)];
    // Column 37 is bit 5 of word 1, so its mask is 32.
    auto mask = 1u << (column % 32);
    word = on ? (word | mask) : (word & ~mask);
}

void Bitgrid::Buffer::resize(int newRows, int newColumns)
{
    newRows = std::max(0, newRows);
    newColumns = std::max(0, newColumns);

    if (newRows == numRows && newColumns == numColumns)
        return;

    for (auto& row : rows)
        row.resize(newColumns);

    Row blank;
    blank.resize(newColumns);
    // Added rows are copies of a blank row of the new width. A default Row has no words, and the
    // unchecked cell access would read past its end.
    rows.resize(static_cast<size_t>(newRows), blank);

    numRows = newRows;
    numColumns = newColumns;
}

Bitgrid::Bitgrid() : buffer(std::make_unique<Buffer>())
{
    // The buffer and both counts must start out equal, since copyBits() repeats until they agree.
    buffer->resize(8, 8);
    numRows.store(8, std::memory_order_release);
    numColumns.store(8, std::memory_order_release);
}

Bitgrid::~Bitgrid() = default;

std::unique_ptr<Bitgrid::Buffer> Bitgrid::copyBits() const
{
    // The dimensions change only on the message thread, where this runs too; the
    // loop only guards against being called from elsewhere by mistake.
    for (;;)
    {
        auto copy = std::make_unique<Buffer>();
        copy->resize(getNumRows(), getNumColumns());

        SpinFlag::Holder hold(spin);
        // The counts were read before the lock was taken and may be out of date. Going on with a
        // mismatch could write past the copy's rows or words, so the lock is released and a copy
        // of the new size is made.
        if (copy->numRows != buffer->numRows || copy->numColumns != buffer->numColumns)
            continue;

        for (size_t r = 0; r < copy->rows.size(); ++r)
        {
            // With equal dimensions both word vectors have the same length, so nothing is
            // allocated while the lock is held.
            std::copy(buffer->rows[r].words.begin(), buffer->rows[r].words.end(),
                      copy->rows[r].words.begin());
            copy->rows[r].bitCount = buffer->rows[r].bitCount;
        }

        return copy;
    }
}

void Bitgrid::exchangeBuffer(std::unique_ptr<Buffer>& other) noexcept
{
    SpinFlag::Holder hold(spin);
    // Stored under the lock, so that a lock holder finds counts that match the buffer. Afterwards
    // the caller owns the replaced buffer and frees it outside the lock.
    numRows.store(other->numRows, std::memory_order_release);
    numColumns.store(other->numColumns, std::memory_order_release);
    buffer.swap(other);
}

void Bitgrid::commit(const Buffer& workingCopy)
{
    // Copied so that the caller keeps its working copy and can go on editing it after the commit.
    auto fresh = std::make_unique<Buffer>(workingCopy);
    exchangeBuffer(fresh);
}

bool Bitgrid::loadFromXml(const juce::XmlElement& element)
{
    auto rows = readCount(element, "NumRows", -1);
    auto columns = readCount(element, "NumColumns", -1);
    if (rows == -1 || columns == -1 || !dimensionsAllowed(rows, columns))
        return false;

    auto data = xml::getChildText(element, "Data", {});
    // The text begins with the byte count and a dot; the 8 bytes of an 8 × 8 grid begin with "8.".
    auto dot = data.indexOfChar('.');
    if (data.isEmpty() || dot < 0)
        return false;

    // The block's own byte count sizes the decoded block: only plain digits within
    // the largest grid's bytes get as far as the decoder.
    auto declaredText = data.substring(0, dot);
    // Nine digits at most keep the number far from overflow before it is compared with the largest
    // grid's 131072 bytes.
    if (declaredText.length() > 9 || !declaredText.containsOnly("0123456789") ||
        declaredText.getLargeIntValue() > maxCells / 8)
        return false;

    juce::MemoryBlock block;
    if (!block.fromBase64Encoding(data))
        return false;

    auto loaded = copyBits();
    loaded->resize(rows, columns);

    auto cells = std::int64_t(rows) * columns;
    auto bytes = static_cast<const std::uint8_t*>(block.getData());
    auto available = static_cast<std::int64_t>(block.getSize());
    std::int64_t i = 0;

    for (; i < cells && i / 8 < available; ++i)
        if ((bytes[i / 8] >> (i % 8)) & 1)
            loaded->set(static_cast<int>(i / columns), static_cast<int>(i % columns), true);

    exchangeBuffer(loaded);
    return i == cells;
}

void Bitgrid::saveToXml(juce::XmlElement& element) const
{
    auto copy = copyBits();
    auto cells = std::int64_t(copy->numRows) * copy->numColumns;

    // Rounds up, so 65 cells take 9 bytes. The block starts zeroed because the loop below only
    // sets bits.
    juce::MemoryBlock block(static_cast<size_t>((cells + 7) / 8), true);
    auto bytes = static_cast<std::uint8_t*>(block.getData());

    // Cell 10 of an 8 × 8 grid is row 1, column 2, and goes to bit 2 of byte 1. Without columns
    // there are no cells, so the divisions by numColumns are not reached.
    for (std::int64_t i = 0; i < cells; ++i)
        if (copy->get(static_cast<int>(i / copy->numColumns), static_cast<int>(i % copy->numColumns)))
            bytes[i / 8] = static_cast<std::uint8_t>(bytes[i / 8] | (1u << (i % 8)));

    xml::addChildText(element, "NumRows", copy->numRows);
    xml::addChildText(element, "NumColumns", copy->numColumns);
    xml::addChildText(element, "Data", block.toBase64Encoding());
}

} // namespace attr
