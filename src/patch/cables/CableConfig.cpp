/*
 * Computes the polyline of a cable and provides the undoable edits of its route. The actions reach
 * the route through an accessor that looks it up by cable id on each use, so they hold no pointer
 * to it between calls. An edit changes the route silently; wrapping it in the notifying action
 * sends the affected cables to the hub's listeners after a perform or undo that succeeded.
 */
#include "patch/cables/CableConfig.h"

#include "foundation/undo/MeldableAction.h"
#include "patch/Patch.h"

#include <cmath>

namespace patch
{

void CableConfig::setAutomatic(bool shouldBeAutomatic)
{
    automatic = shouldBeAutomatic;

    if (!shouldBeAutomatic)
        points.clear();
}

// Leaves the mode alone: points set while the route is automatic are stored but not drawn.
void CableConfig::setPoints(const Points& newPoints)
{
    if (newPoints != points)
        points = newPoints;
}

CableConfig::Points CableConfig::computeRoute(juce::Point<int> outletPoint, juce::Point<int> inletPoint) const
{
    const int x1 = outletPoint.x, y1 = outletPoint.y;
    const int x2 = inletPoint.x, y2 = inletPoint.y;

    if (!automatic)
    {
        Points route;
        route.reserve(points.size() + 2);
        route.push_back(outletPoint);
        route.insert(route.end(), points.begin(), points.end());
        route.push_back(inletPoint);
        return route;
    }

    const double dx = x2 - x1, dy = y2 - y1;
    // The differences are squared as doubles, which avoids integer overflow. The cast drops the
    // fraction, so a distance of 5.9 still counts as 5 below.
    const int distance = (int)std::sqrt(dx * dx + dy * dy);

    // The inlet lies lower, or the ends nearly touch: a short vertical stub at each end. From
    // (100, 50) to (160, 200) the inner points are (100, 57) and (160, 192).
    if (y1 < y2 || distance <= 5)
        return {{x1, y1}, {x1, y1 + 7}, {x2, y2 - 8}, {x2, y2}};

    if (std::abs(x1 - x2) > 4)
        return {{x1, y1}, {x1, y1 + 12}, {x2, y2 - 12}, {x2, y2}};

    // The inlet is level or higher and almost straight above, so the line would run back over
    // itself; it swings 10 to the left instead. From (100, 200) to (102, 50) it passes (100, 210),
    // (90, 210), (90, 200), (92, 50), (92, 40) and (102, 40).
    return {{x1, y1},      {x1, y1 + 10},      {x1 - 10, y1 + 10}, {x1 - 10, y1},
            {x2 - 10, y2}, {x2 - 10, y2 - 10}, {x2, y2 - 10},      {x2, y2}};
}

//==============================================================================
namespace
{

class CableConfigAccessor : public Accessor<CableConfig>
{
public:
    CableConfigAccessor(const CableId& cable, Patch& patch) : cable(cable), patch(patch) {}

    CableConfig* get() const override { return &patch.getCableConfig(cable); }

private:
    const CableId cable;
    Patch& patch;
};

// Reads the points on construction, so the cable must already be in the patch. Undo takes the
// opposite of the requested mode as the earlier one.
class SetCableAutoAction : public AbstractAction
{
public:
    SetCableAutoAction(std::shared_ptr<Accessor<CableConfig>> accessor, bool automatic)
        : accessor(std::move(accessor)), automatic(automatic), savedPoints(this->accessor->get()->getPoints())
    {
    }

    bool perform() override
    {
        apply(automatic);
        return true;
    }

    bool undo() override
    {
        apply(!automatic);
        return true;
    }

private:
    void apply(bool value)
    {
        auto* config = accessor->get();
        // Switching to manual clears the points, so the saved ones are put back afterwards.
        // Switching to automatic leaves them stored.
        config->setAutomatic(value);

        if (!value)
            config->setPoints(savedPoints);
    }

    // Must stay declared before savedPoints: members are initialised in this order, and
    // savedPoints reads through this member once the parameter has been moved from.
    std::shared_ptr<Accessor<CableConfig>> accessor;
    const bool automatic;
    const CableConfig::Points savedPoints;
};

class SetCableManualPointsAction : public MeldableAction
{
public:
    SetCableManualPointsAction(std::shared_ptr<Accessor<CableConfig>> accessor, CableConfig::Points oldPoints,
                               CableConfig::Points newPoints)
        : accessor(std::move(accessor)), oldPoints(std::move(oldPoints)), newPoints(std::move(newPoints))
    {
    }

    bool perform() override
    {
        accessor->get()->setPoints(newPoints);
        return true;
    }

    bool undo() override
    {
        accessor->get()->setPoints(oldPoints);
        return true;
    }

    bool canMeldWith(const MeldableAction* later) const override
    {
        auto* other = dynamic_cast<const SetCableManualPointsAction*>(later);
        // Both accessors are resolved now, and equal addresses mean the same live route.
        return other != nullptr && other->accessor->get() == accessor->get();
    }

    // Relies on canMeldWith having accepted the action, as the cast is unchecked. The old points
    // stay, so A to B followed by B to C becomes A to C, and one undo returns to A.
    void meldWith(const MeldableAction* later) override
    {
        newPoints = static_cast<const SetCableManualPointsAction*>(later)->newPoints;
    }

private:
    std::shared_ptr<Accessor<CableConfig>> accessor;
    CableConfig::Points oldPoints;
    CableConfig::Points newPoints;
};

class CableNotifyWrapper : public AbstractAction
{
public:
    CableNotifyWrapper(CableChangeEvents& hub, std::vector<CableId> cables,
                       std::shared_ptr<AbstractAction> inner)
        : hub(hub), cables(std::move(cables)), inner(std::move(inner))
    {
    }

    bool perform() override { return announce(inner->perform()); }
    bool undo() override { return announce(inner->undo()); }

private:
    bool announce(bool result)
    {
        if (result)
            hub.notify(cables);

        return result;
    }

    // Held by reference, so the hub must outlive the action.
    CableChangeEvents& hub;
    const std::vector<CableId> cables;
    std::shared_ptr<AbstractAction> inner;
};

} // namespace

std::unique_ptr<AbstractAction> CableConfig::makeSetCableAuto(std::shared_ptr<Accessor<CableConfig>> accessor,
                                                              bool automatic)
{
    return std::make_unique<SetCableAutoAction>(std::move(accessor), automatic);
}

std::unique_ptr<AbstractAction>
CableConfig::makeSetCableManualPoints(std::shared_ptr<Accessor<CableConfig>> accessor,
                                      const Points& oldPoints, const Points& newPoints)
{
    return std::make_unique<SetCableManualPointsAction>(std::move(accessor), oldPoints, newPoints);
}

std::unique_ptr<AbstractAction> CableConfig::makeNotifyWrapper(CableChangeEvents& hub,
                                                               const std::vector<CableId>& cables,
                                                               std::shared_ptr<AbstractAction> inner)
{
    return std::make_unique<CableNotifyWrapper>(hub, cables, std::move(inner));
}

std::shared_ptr<Accessor<CableConfig>> cableConfigAccessor(const CableId& cable, Patch& patch)
{
    return std::make_shared<CableConfigAccessor>(cable, patch);
}

//==============================================================================
void CableChangeEvents::notify(const std::vector<CableId>& cables)
{
    // Listeners get a copy, so the list stays valid even if one of them causes the caller's vector
    // to change or be destroyed.
    const auto copy = cables;
    listeners.call([&copy](Events& listener) { listener.cablesChanged(copy); });
}

} // namespace patch
