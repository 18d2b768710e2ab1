#pragma once

#include "arrangement/ArrObjectSelection.h"
#include "foundation/notification/AsyncObserver.h"
#include "foundation/notification/Disposer.h"
#include "ui/pages/timeline/LaneComp.h"
#include "values/attributes/AttributeRelay.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class Pattern;
class PatternThumbnail;
class StepSequencerOperator;
class StepSeqLaneComp;

namespace arrange
{
class Arrangement;
class Clip;
} // namespace arrange

/**
    The on-screen object of one clip of a sequencer lane: it knows its clip,
    the clip's pattern and that pattern's thumbnail, keeps whether it is
    selected, and repaints its own area when the pattern's name, colour or
    picture or its selection change (the whole lane when the clip itself
    changes). A block leaving the screen leaves the selection. Owned by its
    lane component. Message thread.
*/
class ClipBlock : public arrange::ArrObjectSelection::ClipBlock,
                  public Broadcaster::Listener,
                  public AttributeRelay::Listener,
                  public zu::AsyncObserver,
                  public Disposer<PatternThumbnail*>::Listener
{
public:
    /** The pattern may be null (then the block is drawn grey without a name). */
    ClipBlock(StepSeqLaneComp& owner, arrange::Clip& clip, Pattern* pattern);
    ~ClipBlock() override;

    arrange::Lane* getLane() const override;
    arrange::Clip& getClip() const noexcept { return clip; }
    Pattern* getPattern() const noexcept { return pattern; }
    PatternThumbnail* getThumbnail() const noexcept { return thumbnail; }
    StepSeqLaneComp& getOwner() const noexcept { return owner; }
    bool isSelected() const noexcept { return selected; }

    /** In the lane component: x from the clip's start, as wide as to its end plus one pixel, full height. */
    juce::Rectangle<int> getBounds() const;

    void broadcasterChanged(Broadcaster& source) override;
    void attributeChanged(PersistableAttribute&) override { repaintArea(); }
    void asyncSubjectChanged(zu::AsyncSubject&) override { repaintArea(); }
    void disposing(PatternThumbnail* gone) override;

private:
    void repaintArea();

    StepSeqLaneComp& owner;
    arrange::ArrObjectSelection& selection;
    arrange::Clip& clip;
    Pattern* pattern;
    PatternThumbnail* thumbnail = nullptr;
    AttributeRelay relay;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE(ClipBlock)
};

/**
    A sequencer lane: the clips of the sequencer's arrangement as blocks in
    the pattern's colour with its name, a link icon and the pattern's
    repetitions as thumbnails. Keeps one block per clip, keyed by start.
    The sequencer must outlive it (the body deletes it when the sequencer
    leaves the patch). Message thread.
*/
class StepSeqLaneComp : public LaneComp, public Disposer<arrange::Clip*>::Listener
{
public:
    static constexpr juce::uint32 disabledColour = 0xffa9a9a9;

    StepSeqLaneComp(arrange::Lane& lane, Body& body, VisibleTime& visibleTime,
                    StepSequencerOperator& sequencer);
    ~StepSeqLaneComp() override;

    StepSequencerOperator& getSequencer() const noexcept { return sequencer; }
    arrange::Arrangement& getArrangement() const noexcept;

    /** Every block starting at or before end, plus the last one starting before start when it reaches start.
     */
    std::vector<ClipBlock*> blocksInRange(std::int64_t start, std::int64_t end) const;
    /** The block whose clip holds the tick, ends included; where one clip ends and the next starts, the
        earlier one. */
    ClipBlock* blockAt(std::int64_t tick) const;
    /** Every block, by start. */
    std::vector<ClipBlock*> getBlocks() const;
    ClipBlock* findBlock(const arrange::Clip* clip) const;

    StepSeqLaneComp* asStepSeqLaneComp() override { return this; }
    const StepSeqLaneComp* asStepSeqLaneComp() const override { return this; }
    void showMenu() override;
    void paintContents(juce::Graphics& g) override;

    void broadcasterChanged(Broadcaster& source) override;
    void disposing(arrange::Clip* clip) override;

    /** The header and text colours of a block of the body colour. */
    struct HeaderColours
    {
        juce::Colour header, text;
    };
    static HeaderColours headerColours(juce::Colour body, bool selected);

private:
    void syncBlocks();
    void paintBlock(juce::Graphics& g, ClipBlock& block, bool enabled);

    StepSequencerOperator& sequencer;
    std::map<arrange::Clip*, std::unique_ptr<ClipBlock>> byClip;
    std::map<arrange::Clip*, int> patternOfBlock;
    std::map<std::int64_t, ClipBlock*> byStart;

    JUCE_DECLARE_NON_COPYABLE(StepSeqLaneComp)
};
