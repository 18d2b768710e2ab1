#pragma once

#include "arrangement/Lane.h"
#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"

#include <set>

namespace arrange
{
class ArrLanes;

/**
    What is selected inside the timeline's lanes: curve elements of automation
    lanes and clip blocks of sequencer lanes, each with a base set holding what
    was selected when the current gesture began (a lasso or a keyboard range
    adds to it with combineWithBase()).

    Broadcasts when either selected set changes; the base sets change
    silently. When a lane goes, its entries leave all four sets. Belongs to the
    timeline's lane area; the lanes view must outlive it. Message thread only.
*/
class ArrObjectSelection : public Broadcaster, public Disposer<Lane*>::Listener
{
public:
    /** A point or a segment of a curve; ordered by curve id, then index, then kind. */
    struct CurveElement
    {
        enum Kind
        {
            point = 1,
            segment = 2
        };

        int curveId = 0;
        int kind = point;
        int index = 0; // the segment's index in the curve

        bool operator==(const CurveElement& o) const noexcept
        {
            return curveId == o.curveId && kind == o.kind && index == o.index;
        }
        bool operator<(const CurveElement& o) const noexcept
        {
            if (curveId != o.curveId)
                return curveId < o.curveId;
            return index != o.index ? index < o.index : kind < o.kind;
        }
    };

    /** A sequencer lane's on-screen object for one clip; it knows its lane. */
    class ClipBlock
    {
    public:
        virtual ~ClipBlock() = default;
        virtual Lane* getLane() const = 0;
    };

    using CurveElements = std::set<CurveElement>;
    using ClipBlocks = std::set<ClipBlock*>; // by address

    /** Registers with the lanes view as a disposal listener. */
    explicit ArrObjectSelection(ArrLanes& lanes);
    ~ArrObjectSelection() override;

    const CurveElements& getCurveElements() const noexcept { return curveElements; }
    const CurveElements& getBaseCurveElements() const noexcept { return baseCurveElements; }
    const ClipBlocks& getClips() const noexcept { return clips; }
    const ClipBlocks& getBaseClips() const noexcept { return baseClips; }

    /** Selected := base ∪ given, for both kinds; broadcasts when either selected set changed. */
    void combineWithBase(const CurveElements& elements, const ClipBlocks& blocks);

    /** Selected := given; broadcasts when either changed. The base sets stay. */
    void setSelection(const CurveElements& elements, const ClipBlocks& blocks);

    /** setSelection with no curve elements. */
    void selectClips(const ClipBlocks& blocks) { setSelection({}, blocks); }

    /** The base sets := the given ones; silent. */
    void setBase(const CurveElements& elements, const ClipBlocks& blocks);

    /** A lane is going: its curve elements (automation lane) or clip blocks (sequencer lane) leave every set.
     */
    void disposing(Lane* lane) override;

private:
    ArrLanes& lanes;
    CurveElements curveElements, baseCurveElements;
    ClipBlocks clips, baseClips;

    JUCE_DECLARE_NON_COPYABLE(ArrObjectSelection)
};

} // namespace arrange
