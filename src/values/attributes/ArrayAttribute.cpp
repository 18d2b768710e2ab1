#include "values/attributes/ArrayAttribute.h"

#include "foundation/text/TextHelpers.h"
#include "foundation/files/XmlHelpers.h"
#include "values/grids/RunLengthText.h"

#include <algorithm>
#include <stdexcept>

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
    return text.isEmpty() ? fallback : text::parseInt(text).value_or(0);
}

} // namespace

void ArrayAttribute::Buffer::resize(int newCount)
{
    newCount = std::max(0, newCount);
    values.resize(static_cast<size_t>(newCount), 0.0);
    count = newCount;
}

ArrayAttribute::ArrayAttribute() : buffer(std::make_unique<Buffer>())
{
    buffer->resize(16);
    size.store(buffer->count, std::memory_order_release);
}

ArrayAttribute::~ArrayAttribute() = default;

double ArrayAttribute::getValue(int index) const
{
    if (index < 0 || index >= buffer->count)
        throw std::out_of_range("array index out of range");

    return buffer->values[static_cast<size_t>(index)];
}

void ArrayAttribute::setValue(int index, double value)
{
    if (index < 0 || index >= buffer->count)
        throw std::out_of_range("array index out of range");

    buffer->values[static_cast<size_t>(index)] = value;
}

std::unique_ptr<ArrayAttribute::Buffer> ArrayAttribute::copyValues() const
{
    auto copy = std::make_unique<Buffer>();

    // Only the message thread changes the count, and this runs there too, so the
    // storage reserved here still fits once the lock is held.
    for (;;)
    {
        copy->values.reserve(static_cast<size_t>(getSize()));

        SpinFlag::Holder hold(spin);
        if (copy->values.capacity() >= buffer->values.size())
        {
            copy->values.assign(buffer->values.begin(), buffer->values.end());
            copy->count = buffer->count;
            return copy;
        }
    }
}

void ArrayAttribute::exchangeBuffer(std::unique_ptr<Buffer>& other) noexcept
{
    SpinFlag::Holder hold(spin);
    size.store(other->count, std::memory_order_release);
    buffer.swap(other);
}

void ArrayAttribute::commit(const Buffer& workingCopy)
{
    auto fresh = std::make_unique<Buffer>(workingCopy);
    exchangeBuffer(fresh);
    // `fresh` now holds the replaced buffer and frees it here, outside the lock.
}

bool ArrayAttribute::loadFromXml(const juce::XmlElement& element)
{
    auto count = readCount(element, "Size", 0);
    if (count < 0 || count > maxSize)
        return false;

    auto loaded = std::make_unique<Buffer>();
    loaded->resize(count);

    bool ok = true;
    std::int64_t position = 0;

    for (auto& item : runlength::splitQuoted(xml::getChildText(element, "Data", {}), ','))
    {
        auto run = runlength::parseRun(item);
        if (!run)
        {
            ok = false;
            break;
        }

        if (run->length <= 0)
            continue;

        auto value = runlength::parseValue(run->valueText);
        auto end = std::min<std::int64_t>(position + run->length, count);

        for (auto i = position; i < end; ++i)
            loaded->values[static_cast<size_t>(i)] = value;

        // A run may reach far past the end; positions beyond it are only skipped.
        position = std::min<std::int64_t>(position + run->length, std::int64_t(maxSize) + 1);
    }

    // Published whole even when a token was refused, so the audio side never sees a half-built buffer.
    exchangeBuffer(loaded);
    return ok;
}

void ArrayAttribute::saveToXml(juce::XmlElement& element) const
{
    auto copy = copyValues();
    xml::addChildText(element, "Size", copy->count);
    xml::addChildText(
        element, "Data",
        runlength::encode(copy->count, [&](int i) { return copy->values[static_cast<size_t>(i)]; }));
}

} // namespace attr
