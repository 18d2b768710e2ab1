/*
 * Builds the undoable edits of a patch: each factory function captures what both directions need
 * and returns an action that has not run yet. Actions name operators by id or list position, not
 * by pointer, because undo and redo remove and remake operators. They hold the Patch by reference,
 * so it must outlive them. Old texts, routes and a deleted module's state are read when the action
 * is made, so it has to be made before the change is applied.
 */
#include "patch/PatchActions.h"

#include "foundation/undo/MeldableAction.h"
#include "patch/operators/Initialiser.h"
#include "patch/operators/Operator.h"
#include "patch/Patch.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/AttrString.h"

#include <array>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace
{

// The serial is drawn once, in the constructor, so a redo makes the operator again under the same
// id and serial. The initialiser is kept too and applied afresh at each perform().
class AddModuleAction : public AbstractAction
{
public:
    AddModuleAction(Patch& patch, int id, operators::TypeId type, int parentId, int index, int dx, int dy,
                    std::shared_ptr<const module::Initialiser> initialiser)
        : patch(patch), id(id), serial(patch.nextSerial()), type(type), parentId(parentId), index(index),
          dx(dx), dy(dy), initialiser(std::move(initialiser))
    {
    }

    bool perform() override
    {
        return patch.createAndActivateOperator(id, serial, type, parentId, index, dx, dy, initialiser) !=
               nullptr;
    }

    bool undo() override
    {
        if (patch.hasOperator(id))
            patch.deleteOperator(id);

        return true;
    }

private:
    Patch& patch;
    const int id;
    const int serial;
    const operators::TypeId type;
    const int parentId;
    const int index;
    const int dx;
    const int dy;
    const std::shared_ptr<const module::Initialiser> initialiser;
};

/**
    A module leaves with everything inside it and with the cables still touching any
    of them when it performs; undo brings all of it back as it was, a macro before its
    contents, so that the patch owns every operator at each step.
*/
class DeleteModuleAction : public AbstractAction
{
public:
    DeleteModuleAction(Patch& patch, Operator& op) : patch(patch), id(op.getId()) { keep(op); }

    bool perform() override
    {
        std::set<int> ids;
        for (const auto& module : modules)
            ids.insert(module.id);

        // Gathered anew at each perform(), because a redo may find other cables than the first run
        // did.
        cables.clear();
        // The patch keeps cables in module form, so one that meets a macro names the pin module
        // inside it. Matching the contents' ids as well as the macro's own is what finds it.
        for (const auto& cable : patch.getCables())
            if (ids.count(cable.getSourceId()) != 0 || ids.count(cable.getDestinationId()) != 0)
                cables.push_back({cable, patch.getCableConfig(cable)});

        // Goes over the copy, since removeCable() erases from the set read above, and comes before
        // deleteOperator(), which does not touch cables.
        for (const auto& [cable, config] : cables)
            patch.removeCable(cable);

        patch.deleteOperator(id);
        return true;
    }

    bool undo() override
    {
        bool restored = true;

        // The recorded indexes fit because siblings return in list order: those kept at 0, 1 and 2
        // go in as 0, then 1, then 2.
        for (const auto& module : modules)
        {
            std::shared_ptr<const module::Initialiser> initialiser =
                module::makeXmlStateInitialiser(&module.state, true);
            if (patch.createAndActivateOperator(module.id, module.serial, module.type, module.parentId,
                                                module.index, 0, 0, initialiser) == nullptr)
            {
                // Without the module itself nothing inside it has a place to go.
                if (module.id == id)
                    return false;
                // The loop carries on past a lost inner module. If that was a macro, its own
                // contents fail too, as createOperator() finds no parent for them.
                restored = false;
            }
        }

        // Cables wait until the modules are back, because addCable() rejects a cable with a
        // missing end. The call stands to the left of && so that it still runs after an earlier
        // failure.
        for (const auto& [cable, config] : cables)
            restored = patch.addCable(cable, config) && restored;

        return restored;
    }

private:
    struct Module
    {
        int id;
        int serial;
        operators::TypeId type;
        int parentId;
        int index;
        juce::XmlElement state;
    };

    /** The operator, then its contents depth first: the order in which undo makes them again. */
    void keep(Operator& op)
    {
        const int parentId = op.getParentId();
        modules.push_back({op.getId(), op.getSerial(), op.getType(), parentId,
                           patch.getOperatorsIn(parentId).indexOf(&op), juce::XmlElement("State")});
        op.savePersistables(modules.back().state, true);

        if (auto* children = op.getChildren())
            for (auto* inner : *children)
                keep(*inner);
    }

    Patch& patch;
    const int id;
    std::vector<Module> modules;
    std::vector<std::pair<patch::CableId, patch::CableConfig>> cables;
};

// Melding turns a run of changes to one operator into a single undo step: 0 to 10 followed by 10
// to 20 leaves old 0 and new 20, since only the new bounds are replaced.
class SetAreaAction : public MeldableAction
{
public:
    SetAreaAction(Patch& patch, int id, juce::Rectangle<int> oldBounds, juce::Rectangle<int> newBounds)
        : patch(patch), id(id), oldBounds(oldBounds), newBounds(newBounds)
    {
    }

    bool perform() override { return apply(newBounds); }
    bool undo() override { return apply(oldBounds); }

    bool canMeldWith(const MeldableAction* later) const override
    {
        auto* other = dynamic_cast<const SetAreaAction*>(later);
        return other != nullptr && &other->patch == &patch && other->id == id;
    }

    void meldWith(const MeldableAction* later) override
    {
        // The cast is unchecked, so canMeldWith() must have accepted the later action first.
        newBounds = static_cast<const SetAreaAction*>(later)->newBounds;
    }

private:
    bool apply(juce::Rectangle<int> bounds)
    {
        if (auto* op = patch.findOperator(id))
            if (auto* area = op->getGraphBounds())
                area->setBounds(bounds);

        return true;
    }

    Patch& patch;
    const int id;
    const juce::Rectangle<int> oldBounds;
    juce::Rectangle<int> newBounds;
};

// Adding and removing undo each other, so one class serves both, with the mode choosing the
// direction. The route is kept beside the cable because removing a cable makes the patch forget
// it.
class CableAction : public AbstractAction
{
public:
    enum class Mode
    {
        add,
        remove
    };

    CableAction(Patch& patch, Mode mode, const patch::CableId& cable, const patch::CableConfig& config)
        : patch(patch), mode(mode), cable(cable), config(config)
    {
    }

    bool perform() override { return mode == Mode::add ? add() : remove(); }
    bool undo() override { return mode == Mode::add ? remove() : add(); }

private:
    bool add() { return patch.addCable(cable, config); }

    bool remove()
    {
        patch.removeCable(cable);
        return true;
    }

    Patch& patch;
    const Mode mode;
    const patch::CableId cable;
    const std::optional<patch::CableConfig> config;
};

/** Rename and info: one text attribute of one operator. */
class SetTextAction : public AbstractAction
{
public:
    using Getter = AttrString* (Operator::*)() const noexcept;

    SetTextAction(Patch& patch, int id, Getter getter, const juce::String& newText,
                  const juce::String& oldText)
        : patch(patch), id(id), getter(getter), newText(newText), oldText(oldText)
    {
    }

    bool perform() override { return apply(newText); }
    bool undo() override { return apply(oldText); }

private:
    bool apply(const juce::String& text)
    {
        // The operator is looked up each time, as it may have been remade since. The getter is a
        // member function pointer, which lets one action serve both name and info text.
        if (auto* op = patch.findOperator(id))
            (op->*getter)()->setValue(text);

        return true;
    }

    Patch& patch;
    const int id;
    const Getter getter;
    const juce::String newText;
    const juce::String oldText;
};

// Each move's numbers are positions in the order left by the moves before it, so perform() plays
// the forward pairs first to last and undo() plays the backward pairs last to first.
class SetOpsZAction : public AbstractAction
{
public:
    /** Forward from, forward to, backward from, backward to. */
    using Move = std::array<int, 4>;

    SetOpsZAction(Patch& patch, int parentId, std::vector<Move> moves)
        : patch(patch), parentId(parentId), moves(std::move(moves))
    {
    }

    bool perform() override
    {
        apply(moves.begin(), moves.end(), 0);
        return true;
    }

    bool undo() override
    {
        apply(moves.rbegin(), moves.rend(), 2);
        return true;
    }

private:
    template <typename Iterator>
    void apply(Iterator first, Iterator last, int field)
    {
        auto& level = patch.getOperatorsIn(parentId);
        std::vector<Operator*> order(level.begin(), level.end());

        for (auto it = first; it != last; ++it)
            moveBefore(order, (*it)[(size_t)field], (*it)[(size_t)field + 1]);

        level.clear();

        for (auto* op : order)
            level.insert(op, -1);
    }

    /** Takes the entry at `from` and puts it before the entry at `to`, both counted before the move. */
    static void moveBefore(std::vector<Operator*>& order, int from, int to)
    {
        const int size = (int)order.size();

        // Positions outside the list, and targets that would leave the entry where it is, change
        // nothing. A target equal to the size means the end of the list.
        if (from < 0 || from >= size || to < 0 || to > size || to == from || to == from + 1)
            return;

        auto* moved = order[(size_t)from];
        order.erase(order.begin() + from);
        // Erasing shifts later entries down by one, hence to - 1: in A, B, C, D, moving 0 before 3
        // first leaves B, C, D, then inserts at 2, giving B, C, A, D.
        order.insert(order.begin() + (to > from ? to - 1 : to), moved);
    }

    Patch& patch;
    const int parentId;
    const std::vector<Move> moves;
};

} // namespace

std::shared_ptr<AbstractAction> makeAddModuleAction(Patch& patch, int id, operators::TypeId type,
                                                    int parentId, int index, int dx, int dy,
                                                    std::shared_ptr<const module::Initialiser> initialiser)
{
    return std::make_shared<AddModuleAction>(patch, id, type, parentId, index, dx, dy,
                                             std::move(initialiser));
}

std::shared_ptr<AbstractAction> makeDeleteModuleAction(Patch& patch, int id)
{
    auto* op = patch.findOperator(id);
    jassert(op != nullptr);
    return std::make_shared<DeleteModuleAction>(patch, *op);
}

std::shared_ptr<AbstractAction> makeSetGraphBoundsAction(Patch& patch, int id, juce::Rectangle<int> oldBounds,
                                                         juce::Rectangle<int> newBounds)
{
    return std::make_shared<SetAreaAction>(patch, id, oldBounds, newBounds);
}

std::shared_ptr<AbstractAction> makeAddCableAction(Patch& patch, const patch::CableId& cable,
                                                   const patch::CableConfig& config)
{
    return std::make_shared<CableAction>(patch, CableAction::Mode::add, cable, config);
}

std::shared_ptr<AbstractAction> makeRemoveCableAction(Patch& patch, const patch::CableId& cable)
{
    return std::make_shared<CableAction>(patch, CableAction::Mode::remove, cable,
                                         patch.getCableConfig(cable));
}

std::shared_ptr<AbstractAction> makeRenameModuleAction(Patch& patch, int id, const juce::String& newName)
{
    auto* op = patch.findOperator(id);
    jassert(op != nullptr);
    return std::make_shared<SetTextAction>(patch, id, &Operator::getNameAttribute, newName,
                                           op != nullptr ? op->getNameAttribute()->getValue()
                                                         : juce::String());
}

std::shared_ptr<AbstractAction> makeSetModuleInfoAction(Patch& patch, int id, const juce::String& newText)
{
    auto* op = patch.findOperator(id);
    jassert(op != nullptr);
    return std::make_shared<SetTextAction>(patch, id, &Operator::getInfoAttribute, newText,
                                           op != nullptr ? op->getInfoAttribute()->getValue()
                                                         : juce::String());
}

std::shared_ptr<AbstractAction> makeSetOpsZAction(Patch& patch, const std::set<int>& selectedIds,
                                                  int parentId, int target)
{
    auto& level = patch.getOperatorsIn(parentId);
    std::vector<int> positions;

    // Collected in list order, so the selected operators keep their order among themselves
    // wherever they land.
    for (int i = 0; i < level.size(); ++i)
        if (selectedIds.count(level.get(i)->getId()) != 0)
            positions.push_back(i);

    std::vector<SetOpsZAction::Move> moves;

    for (size_t n = 0; n < positions.size(); ++n)
    {
        const int p = positions[n];

        if (p == target)
        {
            // Already in place, so the next one goes right behind it.
            ++target;
            continue;
        }

        // In A, B, C, D, E with A and C selected and target 4, A moves with 0, 4 and back with 3,
        // 0; C, by then at 1, moves with 1, 4 and back with 3, 1. The result is B, D, A, C, E.
        moves.push_back({p, target, p < target ? target - 1 : target, p < target ? p : p + 1});

        // Taking out p moves the entries between it and the target down by one, so waiting
        // positions in that range follow.
        for (size_t later = n + 1; later < positions.size(); ++later)
            if (p < positions[later] && positions[later] < target)
                --positions[later];

        // An entry brought from behind pushes the target's entry up by one, and the next must land
        // after it. One brought from in front leaves that index unchanged.
        if (p > target)
            ++target;
    }

    return std::make_shared<SetOpsZAction>(patch, parentId, std::move(moves));
}
