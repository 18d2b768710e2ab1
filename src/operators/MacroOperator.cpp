/*
 * Mirrors the inlet and outlet modules directly inside a macro as the macro's own pins. The
 * patch's add and remove notifications, and a watcher on each such module's bounds and name, all
 * end in rebuildPins(), which builds both pin lists anew from the children instead of patching
 * them. The watchers are owned by a map keyed by module, so erasing an entry is what ends the
 * watching.
 */
#include "operators/MacroOperator.h"

#include "patch/pins/Pins.h"
#include "patch/operators/SubComponentFactory.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/SyncNotifier.h"

#include <algorithm>

namespace
{

constexpr int macroPaletteCategory = 1;

enum class Side
{
    none,
    inlet,
    outlet
};

// What a module type contributes to its macro. When side is none the other two fields mean
// nothing, so callers test side first.
struct PinKind
{
    Side side;
    int type;
    bool trigger;
};

// The one table that decides which types make pins: isPinModule() and rebuildPins() both read it,
// so a new pin type needs a case here and nowhere else in these two.
PinKind pinKindOf(operators::TypeId type) noexcept
{
    switch (type)
    {
    case operators::types::dataInlet:
        return {Side::inlet, Pins::data, false};
    case operators::types::activeDataInlet:
        return {Side::inlet, Pins::data, true};
    case operators::types::midiInlet:
        return {Side::inlet, Pins::midi, false};
    case operators::types::memoryInlet:
        return {Side::inlet, Pins::memory, false};
    case operators::types::dataOutlet:
        return {Side::outlet, Pins::data, false};
    case operators::types::midiOutlet:
        return {Side::outlet, Pins::midi, false};
    case operators::types::memoryOutlet:
        return {Side::outlet, Pins::memory, false};
    default:
        return {Side::none, 0, false};
    }
}

/** Top to bottom, then left to right. */
void sortByGraphPosition(std::vector<Operator*>& ops)
{
    std::sort(ops.begin(), ops.end(),
              [](Operator* a, Operator* b)
              {
                  // The vertical position decides first: a module at (80, 10) comes before one at
                  // (0, 40), and x counts only when both y are equal.
                  const auto pa = a->getGraphBounds()->getBounds().getPosition();
                  const auto pb = b->getGraphBounds()->getBounds().getPosition();
                  return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
              });
}

std::vector<int> idsOf(const std::vector<Operator*>& ops)
{
    std::vector<int> ids;
    ids.reserve(ops.size());

    for (auto* op : ops)
        ids.push_back(op->getId());

    return ids;
}

} // namespace

//==============================================================================
MacroOperator::PinOpListener::PinOpListener(MacroOperator& ownerToTell, Operator& watchedOp)
    : owner(ownerToTell), watched(watchedOp)
{
    // The bounds decide the pin's place and the name its label, so a change of either has to reach
    // attributeChanged().
    relay.add(*watched.getGraphBounds());
    relay.add(*watched.getNameAttribute());
    watched.addListener(static_cast<Operator::Listener*>(this));
}

MacroOperator::PinOpListener::~PinOpListener()
{
    // The module may live on after its watcher, for example after release(), and must not call a
    // destroyed listener.
    watched.removeListener(static_cast<Operator::Listener*>(this));
}

// Ends only the watching; the pins are rebuilt by the macro's own operatorRemoved().
void MacroOperator::PinOpListener::operatorRemoved(Operator* op)
{
    // Destroys this listener: nothing of it is touched afterwards.
    owner.pinWatchers.erase(op);
}

void MacroOperator::PinOpListener::attributeChanged(PersistableAttribute&)
{
    owner.rebuildPins();
}

//==============================================================================
MacroOperator::MacroOperator(int id, int serial, operators::TypeId type, Operator* parent,
                             const CommonOpObjs& common)
    : UiOperator(id, serial, type, parent, common)
{
    setIconNumber(macroPaletteCategory);

    isFilled = addPersistable("isFilled", std::make_unique<AttrBool>(true));
    isStroked = addPersistable("isStroked", std::make_unique<AttrBool>(false));
    fillColour = addPersistable("fillColour", std::make_unique<ColourProperty>(juce::Colour(0xffd3d3d3)));
    strokeColour = addPersistable("strokeColour", std::make_unique<ColourProperty>(juce::Colour(0xff555555)));
    strokeThickness = addPersistable("strokeThickness", std::make_unique<CnAttrInt>(1, 0, 32));

    isFilled->addNotifier(std::make_unique<SyncNotifier>());
    isStroked->addNotifier(std::make_unique<SyncNotifier>());
    fillColour->addNotifier(std::make_unique<SyncNotifier>());
    strokeColour->addNotifier(std::make_unique<SyncNotifier>());
    strokeThickness->addNotifier(std::make_unique<SyncNotifier>());

    // The sorters are members whose contents rebuildPins() replaces, so they are set just once.
    getInlets()->setSortPredicate(&inletSorter);
    getOutlets()->setSortPredicate(&outletSorter);
}

MacroOperator::~MacroOperator()
{
    // Cleared while the children and the sorters still exist, since a watcher's callback leads to
    // rebuildPins(), which uses both.
    pinWatchers.clear();
}

bool MacroOperator::isPinModule(operators::TypeId type) noexcept
{
    return pinKindOf(type).side != Side::none;
}

bool MacroOperator::isOwnPinModule(const Operator* op) const noexcept
{
    // A module inside a nested macro has that macro as its parent, so it makes no pin here.
    return op != nullptr && op->getParent() == this && isPinModule(op->getType());
}

void MacroOperator::operatorAdded(Operator* op)
{
    if (!isOwnPinModule(op))
        return;

    // A module already watched keeps its first watcher.
    if (pinWatchers.find(op) == pinWatchers.end())
        pinWatchers.emplace(op, std::make_unique<PinOpListener>(*this, *op));

    // The pins come from children, so the module gets one only if it is already in that list.
    rebuildPins();
}

void MacroOperator::operatorRemoved(Operator* op)
{
    if (!isOwnPinModule(op))
        return;

    // Erasing an absent key does nothing, so it doesn't matter whether the watcher has already
    // removed itself.
    pinWatchers.erase(op);
    rebuildPins();
}

void MacroOperator::release()
{
    // From here on, moving or renaming an inner module no longer rebuilds the pins; the existing
    // pins stay.
    pinWatchers.clear();
}

std::vector<Operator*> MacroOperator::getDataInlets() const
{
    std::vector<Operator*> inlets;

    for (auto* op : children)
        if (op->getType() == operators::types::dataInlet)
            inlets.push_back(op);

    sortByGraphPosition(inlets);
    return inlets;
}

void MacroOperator::rebuildPins()
{
    auto& inletPins = *getInlets();
    auto& outletPins = *getOutlets();
    inletPins.clear();
    outletPins.clear();

    std::vector<Operator*> inletOps, outletOps;

    for (auto* op : children)
    {
        const auto side = pinKindOf(op->getType()).side;

        if (side == Side::inlet)
            inletOps.push_back(op);
        else if (side == Side::outlet)
            outletOps.push_back(op);
    }

    sortByGraphPosition(inletOps);
    sortByGraphPosition(outletOps);
    // The sorters get the new order before the first pin is added, so any sorting from here on
    // uses it. With inlet 7 at (0, 40) and inlet 9 at (80, 10), the order is 9, 7.
    inletSorter.setOrder(idsOf(inletOps));
    outletSorter.setOrder(idsOf(outletOps));

    for (auto* op : inletOps)
    {
        const auto kind = pinKindOf(op->getType());
        // The module's id becomes the pin's id, so a pin keeps its identity through a rebuild even
        // when its place or name changes.
        inletPins.addPin(op->getId(), op->getName(), kind.type, kind.trigger);
    }

    for (auto* op : outletOps)
        outletPins.addPin(op->getId(), op->getName(), pinKindOf(op->getType()).type, false);

    // Announced only when both lists are complete, so a listener told of the inlets doesn't find
    // the outlets half built.
    inletPins.announceChange();
    outletPins.announceChange();
}

int MacroOperator::accept(OperatorVisitor& visitor)
{
    return visitor.visit(*this);
}
