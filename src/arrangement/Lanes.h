#pragma once

#include "arrangement/Lane.h"
#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"
#include "values/attributes/Section.h"

#include <memory>
#include <utility>
#include <vector>

namespace arrange
{

/**
    The document section "Lanes": the rows of the arrangement timeline, owned,
    top first. The processor core creates it empty and registers it after
    "AutomationCurves" and before "RemoteMappings".

    Before a lane is deleted (removal, clear, destruction) the disposer's
    listeners are told. Inserting, removing and moving lanes are silent
    (callers wrap them in a notify action on this Broadcaster); load and clear
    broadcast. Both bases offer addListener() and removeListener(): the
    listener's type picks the one meant.

    The model accepts any lane type and does not prevent two lanes with the
    same (type, id); the preset validator checks what lanes name.

    Saved form: one "Lane" per lane with "Type", "Id" and a "Height" child;
    nothing at all (save reports false) without lanes. Loading never refuses:
    heights are clamped to 20..500, a second lane with a (type, id) already
    read is dropped (and logged), and lanes of types this program does not
    know are kept and written back. Message thread only.
*/
class Lanes : public Section, public Disposer<Lane*>, public Broadcaster
{
public:
    using LaneKey = std::pair<int, int>; // type, id

    using Broadcaster::addListener;
    using Broadcaster::removeListener;
    using Disposer<Lane*>::addListener;
    using Disposer<Lane*>::removeListener;

    Lanes() = default;

    /** Tells the disposer's listeners about every lane. */
    ~Lanes() override;

    int size() const noexcept { return (int)lanes.size(); }

    /** The lane at an index in range. */
    Lane* getLane(int index) const;

    /** The lane's position, or -1. */
    int indexOf(const Lane* lane) const;

    /** The first lane with the pair; null when none. */
    Lane* findLane(int type, int id) const;

    /** Tells the disposer's listeners, then deletes the lane; nothing when it is not here. No broadcast. */
    void removeLane(Lane* lane);

    /** Takes ownership and inserts before the lane at index; -1 (or any index outside the lanes) appends. No
     * broadcast. */
    void insertLane(std::unique_ptr<Lane> lane, int index);

    /**
        Moves the listed lanes (the first lane of each pair; pairs naming no
        lane are skipped), in list order, to land before the lane that stood at
        `index` (at the end when index is the number of lanes). No broadcast.
    */
    void moveLanes(const std::vector<LaneKey>& keys, int index);

private:
    bool doSave(juce::XmlElement& element) override;
    bool doLoad(const juce::XmlElement& element) override;
    void doSetDefault() override {}
    void doClear() override;

    void disposeAll();

    std::vector<std::unique_ptr<Lane>> lanes;

    JUCE_DECLARE_NON_COPYABLE(Lanes)
};

} // namespace arrange
