#pragma once

#include "foundation/notification/ListenerList.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/Accessor.h"
#include "patch/cables/CableId.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

class Patch;

namespace patch
{

class CableChangeEvents;

/**
    How the graph draws one cable: an automatic route computed from the two ends,
    or a manual route through points the user placed (graph coordinates, from the
    outlet end to the inlet end). The points stay stored while the route is
    automatic, so that switching back to manual restores them. Plain value;
    message thread.
*/
class CableConfig
{
public:
    using Points = std::vector<juce::Point<int>>;

    bool isAutomatic() const noexcept { return automatic; }
    /** Setting false (manual) also empties the points. */
    void setAutomatic(bool shouldBeAutomatic);
    Points getPoints() const { return points; }
    const Points& getPointsRef() const noexcept { return points; }
    /** Replaces the points when they differ. */
    void setPoints(const Points& newPoints);

    /** The polyline to draw between the outlet and the inlet point. */
    Points computeRoute(juce::Point<int> outletPoint, juce::Point<int> inletPoint) const;

    bool operator==(const CableConfig& other) const
    {
        return automatic == other.automatic && points == other.points;
    }
    bool operator!=(const CableConfig& other) const { return !operator==(other); }

    /** Switches the route between automatic and manual; undo restores the points seen when it was made. */
    static std::unique_ptr<AbstractAction> makeSetCableAuto(std::shared_ptr<Accessor<CableConfig>> accessor,
                                                            bool automatic);
    /** Replaces the manual points; later point edits of the same cable meld into it. */
    static std::unique_ptr<AbstractAction>
    makeSetCableManualPoints(std::shared_ptr<Accessor<CableConfig>> accessor, const Points& oldPoints,
                             const Points& newPoints);
    /** Announces the listed cables as changed after each perform and undo that succeeded. */
    static std::unique_ptr<AbstractAction> makeNotifyWrapper(CableChangeEvents& hub,
                                                             const std::vector<CableId>& cables,
                                                             std::shared_ptr<AbstractAction> inner);

private:
    bool automatic = true;
    Points points;
};

/** Finds the patch's live route of a cable on every get(); the cable must be in the patch. */
std::shared_ptr<Accessor<CableConfig>> cableConfigAccessor(const CableId& cable, Patch& patch);

/**
    The hub through which route edits reach the graph's cable layer. Its listeners
    may add and remove listeners during a notification. Message thread.
*/
class CableChangeEvents
{
public:
    class Events
    {
    public:
        virtual ~Events() = default;
        virtual void cablesChanged(const std::vector<CableId>& cables) = 0;
    };

    CableChangeEvents() = default;
    CableChangeEvents(const CableChangeEvents&) = delete;
    CableChangeEvents& operator=(const CableChangeEvents&) = delete;

    void addListener(Events* listener) { listeners.add(listener); }
    void removeListener(Events* listener) { listeners.remove(listener); }
    void notify(const std::vector<CableId>& cables);

private:
    ListenerList<Events> listeners;
};

} // namespace patch
