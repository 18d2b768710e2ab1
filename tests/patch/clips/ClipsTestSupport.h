/*
 * Shared helpers for clip tests: they fill an arrangement, read it back as comparable values and
 * record which clips it disposes of.
 */
#pragma once

#include "patch/clips/Arrangement.h"
#include "support/BroadcastCounter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace arrange
{
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ClipData. A clip prints as {pattern 1, 0 +960}.
inline void PrintTo(const ClipData& c, std::ostream* os)
{
    *os << "{pattern " << c.patternId << ", " << c.start << " +" << c.length << "}";
}
} // namespace arrange

namespace clipsTest
{

using testsupport::BroadcastCounter;

/** The clips in list order, as values. */
inline std::vector<arrange::ClipData> listOf(const arrange::Arrangement& arrangement)
{
    std::vector<arrange::ClipData> result;
    for (const auto& clip : arrangement.getClips())
        result.push_back(clip->getData());
    return result;
}

inline void fill(arrange::Arrangement& arrangement, const std::vector<arrange::ClipData>& clips)
{
    for (const auto& clip : clips)
        arrangement.addClip(clip);
}

struct ClipDisposals : Disposer<arrange::Clip*>::Listener
{
    explicit ClipDisposals(arrange::Arrangement& a) : arrangement(a) { arrangement.addListener(this); }
    ~ClipDisposals() override { arrangement.removeListener(this); }
    // The start is copied during the callback, because the pointer may not outlive it.
    void disposing(arrange::Clip* clip) override { starts.push_back(clip->getStart()); }

    arrange::Arrangement& arrangement;
    std::vector<std::int64_t> starts;
};

} // namespace clipsTest
