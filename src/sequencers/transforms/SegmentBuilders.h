#pragma once

#include "sequencers/transforms/GroupEdit.h"

/** Which segment each region of a group drag makes, per sequencer kind. */
namespace transform
{

/** Aux and mono sequencers and the arpeggiator: a row segment; values change only on the row under the mouse.
 */
class SegmentBuilderImpl : public SegmentBuilder
{
public:
    std::unique_ptr<GroupEdit::Segment> make(int focusRowKey, const CellRegion& region,
                                             bool selected) const override;
};

/** Poly sequencer: the pitch grid's selected cells move between pitches when the drag is on the grid. */
class PolySeqSegmentBuilder : public SegmentBuilder
{
public:
    std::unique_ptr<GroupEdit::Segment> make(int focusRowKey, const CellRegion& region,
                                             bool selected) const override;
};

/**
    Grid sequencer: a drag on the cells moves them between parts, and the
    parts' velocity and gate steps follow to the same parts; probabilities
    keep their part.
*/
class GridSeqSegmentBuilder : public SegmentBuilder
{
public:
    std::unique_ptr<GroupEdit::Segment> make(int focusRowKey, const CellRegion& region,
                                             bool selected) const override;
};

} // namespace transform
