#pragma once

#include "foundation/notification/Broadcaster.h"
#include "patch/clips/ClipData.h"

#include <juce_core/juce_core.h>

namespace arrange
{

class Arrangement;

/**
    One clip owned by an arrangement. Its setters are silent: the update
    action broadcasts the clip after changing it, and the arrangement's
    broadcast wrapper broadcasts the arrangement. Message thread.
*/
class Clip : public Broadcaster
{
public:
    Clip(int patternId, std::int64_t start, std::int64_t length) noexcept;
    explicit Clip(const ClipData& data) noexcept;
    ~Clip() override = default;

    int getPatternId() const noexcept { return data.patternId; }
    std::int64_t getStart() const noexcept { return data.start; }
    std::int64_t getLength() const noexcept { return data.length; }
    /** start + length, pinned at the largest tick. */
    std::int64_t getEnd() const noexcept { return data.getEnd(); }
    ClipData getData() const noexcept { return data; }

    void setPatternId(int patternId) noexcept;
    void setStart(std::int64_t start) noexcept;
    void setLength(std::int64_t length) noexcept;
    /** Keeps the start: length = end - start. */
    void setEnd(std::int64_t end) noexcept;
    void setRange(std::int64_t start, std::int64_t length) noexcept;
    /** All three fields at once. */
    void setData(const ClipData& newData) noexcept;

    bool operator==(const Clip& other) const noexcept { return data == other.data; }
    bool operator!=(const Clip& other) const noexcept { return data != other.data; }

private:
    friend class Arrangement;
    void changed() noexcept;

    ClipData data;
    /** Set while an arrangement owns the clip; its start index goes stale with every change. */
    Arrangement* owner = nullptr;

    JUCE_DECLARE_NON_COPYABLE(Clip)
};

} // namespace arrange
