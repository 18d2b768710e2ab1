/*
 * Answers the preset validator's questions by reading the lanes, curves, playlist and patch afresh
 * on each call, keeping references and no cached copy. A lookup that finds nothing comes back as a
 * plain value (a marker lane, false, an empty list, no cell), so the validator can ask about ids
 * that a preset merely claims to have.
 */
#include "root/DocumentReferences.h"

#include "arrangement/AutomationCurves.h"
#include "arrangement/Lanes.h"
#include "patch/operators/Operator.h"
#include "patch/Patch.h"
#include "patterns/Patterns.h"
#include "patterns/Playlist.h"
#include "patterns/RtPlaylist.h"

namespace
{
// An id that names no operator and an id of another kind of operator both end as null here, so
// callers need only one test.
Patterns* patternsOf(const Patch& patch, int sequencerId)
{
    auto* sequencer = dynamic_cast<pattern::RtPlaylist::Sequencer*>(patch.findOperator(sequencerId));
    return sequencer != nullptr ? sequencer->getPatterns() : nullptr;
}
} // namespace

DocumentReferences::DocumentReferences(const arrange::Lanes& l, const arrange::AutomationCurves& c,
                                       const pattern::Playlist& p, const Patch& s)
    : lanes(l), curves(c), playlist(p), patch(s)
{
}

int DocumentReferences::getNumLanes() const
{
    return lanes.size();
}

DocumentReferences::Lane DocumentReferences::getLane(int index) const
{
    const auto* lane = lanes.getLane(index);
    // Type -1 marks an index without a lane.
    return lane == nullptr ? Lane{-1, 0} : Lane{lane->getType(), lane->getId()};
}

bool DocumentReferences::hasAutomationCurve(int curveId) const
{
    return curves.find(curveId) != nullptr;
}

std::vector<int> DocumentReferences::getClipPatterns(int sequencerId) const
{
    std::vector<int> indices;

    // One entry per clip, so a pattern placed by three clips is listed three times.
    if (auto* patterns = patternsOf(patch, sequencerId))
        for (const auto& clip : patterns->getArrangement().getClipsByStart())
            indices.push_back(clip.patternId);

    return indices;
}

bool DocumentReferences::containsPattern(int sequencerId, int pattern) const
{
    auto* patterns = patternsOf(patch, sequencerId);
    return patterns != nullptr && patterns->contains(pattern);
}

int DocumentReferences::getNumColumns() const
{
    return playlist.getNumColumns();
}

int DocumentReferences::getColumnId(int column) const
{
    return playlist.getColumnId(column);
}

std::vector<int> DocumentReferences::getRowIds() const
{
    std::vector<int> ids;
    ids.reserve((size_t)playlist.getNumRows());
    // Rows that getRow() doesn't yield are skipped, so a position in the result is not a row
    // index.
    for (int i = 0; i < playlist.getNumRows(); ++i)
        if (auto row = playlist.getRow(i))
            ids.push_back(row->getId());
    return ids;
}

std::optional<DocumentReferences::Cell> DocumentReferences::getCell(int rowId, int column) const
{
    // The column arrives as an index but the playlist finds cells by id, hence the conversion.
    if (auto cell = playlist.getCell(rowId, playlist.getColumnId(column)))
        return Cell{cell->type, cell->patternIndex};
    return std::nullopt;
}
