/*
 * Keeps the operator tree, the id and serial indexes, the cables with their routes and the created
 * and deleted sets in step as a patch is edited. createOperator() finishes an operator before
 * entering it anywhere; removeOperator() takes it out of its level, the registries and the
 * listeners, while its callers deal with indexes and ownership. Removal runs over a depth-first
 * list in reverse, so a macro still exists while its contents leave it. Cable edits work on the
 * module form, whereas validity is judged on the macro form, where both ends share a level. Cables
 * must go before the operators they touch.
 */
#include "patch/Patch.h"

#include "patch/pins/Arguments.h"
#include "patch/settings/ControllerProviders.h"
#include "patch/operators/Initialiser.h"
#include "patch/operators/LevelViewPosition.h"
#include "patch/descriptors/ModuleTypeInfo.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorFactory.h"
#include "patch/pins/Pins.h"
#include "values/attributes/AreaAttribute.h"

#include <algorithm>

namespace
{
constexpr operators::TypeId macroType = 14;
}

Patch::Patch(controller::ProviderRegistry* providers, events::InnerEventQueue* eventQueue)
    : providers(providers), eventQueue(eventQueue)
{
    setDefault();
}

Patch::~Patch()
{
    // removeOperator() still calls the provider registry and the collection listeners from here,
    // so the registry must outlive the patch, and so must any listener not yet removed.
    destroyOperators();
}

void Patch::destroyOperators()
{
    auto all = getAllOperators();

    // Inner operators before their macros, later-listed before earlier-listed.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
    {
        std::unique_ptr<Operator> op(*it);
        removeOperator(op.get());
        operatorsById.erase(op->getId());
        operatorsBySerial.erase(op->getSerial());
        createdOperators.erase(op.get());
        op->cleanRunState();
        // This is the operator's own release(), reached through the arrow; the smart pointer keeps
        // ownership and destroys the operator at the end of the pass.
        op->release();
    }

    for (auto* op : deletedOperators)
    {
        std::unique_ptr<Operator> owned(op);
        owned->release();
    }

    deletedOperators.clear();
}

//==============================================================================
Operator* Patch::findOperator(int id) const noexcept
{
    auto found = operatorsById.find(id);
    return found != operatorsById.end() ? found->second : nullptr;
}

Operator* Patch::findOperatorBySerial(int serial) const noexcept
{
    auto found = operatorsBySerial.find(serial);
    return found != operatorsBySerial.end() ? found->second : nullptr;
}

OperatorList& Patch::getOperatorsIn(int parentId)
{
    if (parentId == 0)
        return rootOperators;

    auto* macro = findOperator(parentId);
    jassert(macro != nullptr && macro->getChildren() != nullptr);
    return *macro->getChildren();
}

bool Patch::isMacro(const Operator* op) const
{
    // Having an inner list is what makes an operator a macro here, whatever its type id. Null is
    // accepted, so the result of findOperator() can be passed in unchecked.
    return op != nullptr && const_cast<Operator*>(op)->getChildren() != nullptr;
}

// Puts each macro ahead of its contents. A root level of macro A holding B and C, followed by D,
// gives A, B, C, D; read backwards that is D, C, B, A, the order the removal loops need.
void Patch::collectOperators(const OperatorList& level, std::vector<Operator*>& result) const
{
    for (auto* op : level)
    {
        result.push_back(op);

        if (auto* children = op->getChildren())
            collectOperators(*children, result);
    }
}

void Patch::collectOperatorsOfType(const OperatorList& level, operators::TypeId type,
                                   std::vector<Operator*>& result) const
{
    for (auto* op : level)
    {
        if (op->getType() != type)
            continue;

        result.push_back(op);

        if (auto* children = op->getChildren())
            collectOperatorsOfType(*children, type, result);
    }
}

std::vector<Operator*> Patch::getAllOperators() const
{
    std::vector<Operator*> result;
    result.reserve(operatorsById.size());
    collectOperators(rootOperators, result);
    return result;
}

std::vector<Operator*> Patch::getAllOperatorsOfType(operators::TypeId type) const
{
    std::vector<Operator*> result;
    collectOperatorsOfType(rootOperators, type, result);
    return result;
}

patch::CableConfig& Patch::getCableConfig(const patch::CableId& cable)
{
    // Outside the contract for a cable the patch does not hold: a default route is made for it.
    return routes[toModuleForm(cable)];
}

const patch::CableConfig& Patch::getCableConfig(const patch::CableId& cable) const
{
    static const patch::CableConfig none;
    auto found = routes.find(toModuleForm(cable));
    return found != routes.end() ? found->second : none;
}

int Patch::getSourceParentId(const patch::CableId& cable) const
{
    auto* source = findOperator(cable.getSourceId());
    jassert(source != nullptr);
    return source != nullptr ? source->getParentId() : 0;
}

juce::Point<int> Patch::getViewPosition(int levelId) const
{
    if (levelId == 0)
        return rootViewPosition;

    if (auto* level = dynamic_cast<const patch::LevelViewPosition*>(findOperator(levelId)))
        return level->getLevelViewPosition();

    return {};
}

void Patch::setViewPosition(int levelId, juce::Point<int> position)
{
    if (levelId == 0)
        rootViewPosition = position;
    else if (auto* level = dynamic_cast<patch::LevelViewPosition*>(findOperator(levelId)))
        level->setLevelViewPosition(position);
}

//==============================================================================
int Patch::nextFreeId()
{
    // Searches upward from the stored lower bound, stepping over ids that entered the index
    // without this call. With the bound at 1 and ids 1, 2 and 3 taken it returns 4 and stores 5.
    // An id freed below the bound is not given out again until doSetDefault() lowers the bound.
    int candidate = std::max(1, nextId.load());

    while (operatorsById.find(candidate) != operatorsById.end())
        ++candidate;

    nextId.store(candidate + 1, std::memory_order_seq_cst);
    return candidate;
}

Operator* Patch::createOperator(int id, int serial, operators::TypeId type, int parentId, int index, int dx,
                                int dy, std::shared_ptr<const module::Initialiser> initialiser)
{
    // Id 0 stands for the root level, so it can never belong to an operator. A taken id would
    // overwrite another operator's entry and cut it off from lookup.
    if (id <= 0 || findOperator(id) != nullptr || factory == nullptr)
        return nullptr;

    Operator* parent = nullptr;

    if (parentId != 0)
    {
        parent = findOperator(parentId);

        // Only a macro has an inner level to put the operator into.
        if (!isMacro(parent))
            return nullptr;
    }

    auto op = factory->createOperator(id, serial, type, parent);

    if (op == nullptr)
        return nullptr;

    op->setEventQueue(eventQueue);

    // Up to here the smart pointer is the sole owner and this method has registered nothing, so a
    // refusal or an exception destroys the operator with nothing to take back.
    if (initialiser != nullptr && !initialiser->apply(*op))
        return nullptr;

    // Shifts the bounds the initialiser may just have set, so it has to come second: a position of
    // (10, 20) with dx 5 and dy 0 ends at (15, 20).
    if (auto* bounds = op->getGraphBounds())
        bounds->setBounds(bounds->getBounds().translated(dx, dy));

    // From here the patch owns the operator through plain pointers, and it must pass through
    // removeOperator() before it is destroyed.
    auto* raw = op.release();
    operatorsById[id] = raw;
    operatorsBySerial[raw->getSerial()] = raw;
    getOperatorsIn(parentId).insert(raw, index);

    collectionListeners.call([raw](OpCollectionListener& l) { l.operatorAdded(raw); });

    // Joins the listeners after the call above, so an operator that listens is not told of its own
    // arrival.
    if (auto* listener = dynamic_cast<OpCollectionListener*>(raw))
        addOpCollectionListener(listener);

    if (providers != nullptr)
    {
        if (auto* source = raw->getSourceProvider())
            providers->addSourceProvider(*source);

        if (auto* sink = raw->getSinkProvider())
            providers->addSinkProvider(*sink);
    }

    createdOperators.insert(raw);
    return raw;
}

Operator* Patch::createAndActivateOperator(int id, int serial, operators::TypeId type, int parentId,
                                           int index, int dx, int dy,
                                           std::shared_ptr<const module::Initialiser> initialiser)
{
    auto* op = createOperator(id, serial, type, parentId, index, dx, dy, std::move(initialiser));

    if (op != nullptr)
        op->postCreate();

    return op;
}

// Leaves both indexes and the created and deleted sets alone; the callers update them afterwards,
// so the id still resolves while the listeners are told. The parent is dereferenced, so contents
// have to be removed before their macro is destroyed.
void Patch::removeOperator(Operator* op)
{
    if (op == nullptr)
        return;

    if (providers != nullptr)
    {
        if (auto* sink = op->getSinkProvider())
            providers->removeSinkProvider(*sink);

        if (auto* source = op->getSourceProvider())
            providers->removeSourceProvider(*source);
    }

    auto* parent = op->getParent();

    if (parent == nullptr)
        rootOperators.remove(op);
    else if (auto* children = parent->getChildren())
        children->remove(op);

    op->notifyRemoved();
    collectionListeners.call([op](OpCollectionListener& l) { l.operatorRemoved(op); });

    // Follows the notification, so a listening operator still hears of its own removal but leaves
    // no pointer behind once it is destroyed.
    if (auto* listener = dynamic_cast<OpCollectionListener*>(op))
        removeOpCollectionListener(listener);
}

void Patch::deleteOperator(int id)
{
    auto* op = findOperator(id);

    if (op == nullptr)
        return;

    // A macro leaves with everything inside it. Left behind, its contents would keep
    // their ids here while no walk from the root reaches them, so that nobody would
    // ever destroy them (and a macro made again with the same id would not hold them).
    std::vector<Operator*> contents{op};

    if (auto* children = op->getChildren())
        collectOperators(*children, contents);

    // Inner operators before their macros, later-listed before earlier-listed.
    for (auto it = contents.rbegin(); it != contents.rend(); ++it)
    {
        auto* removed = *it;
        removeOperator(removed);
        deletedOperators.insert(removed);
        // An operator made and deleted between two collections therefore shows up only in the
        // deleted set.
        createdOperators.erase(removed);
        operatorsById.erase(removed->getId());
        operatorsBySerial.erase(removed->getSerial());
    }
}

std::set<Operator*> Patch::takeCreatedOperators()
{
    std::set<Operator*> result;
    result.swap(createdOperators);
    return result;
}

std::vector<std::unique_ptr<Operator>> Patch::takeDeletedOperators()
{
    std::vector<std::unique_ptr<Operator>> result;
    result.reserve(deletedOperators.size());

    for (auto* op : deletedOperators)
    {
        op->release();
        result.emplace_back(op);
    }

    deletedOperators.clear();
    return result;
}

//==============================================================================
patch::CableId Patch::toModuleForm(const patch::CableId& cable) const
{
    // With macro 5 containing pin module 9, a cable from 5, key 9, into 7, key 2, becomes one from
    // 9, key 0, into 7, key 2. The ends are converted independently, so a cable between two macros
    // changes at both. A cable already in module form comes back unchanged, which lets callers
    // convert without checking.
    auto result = cable;

    if (isMacro(findOperator(result.getSourceId())))
        result = {result.getOutlet(), 0, result.getDestinationId(), result.getInlet(), result.getKind()};

    if (isMacro(findOperator(result.getDestinationId())))
        result = {result.getSourceId(), result.getOutlet(), result.getInlet(), 0, result.getKind()};

    return result;
}

patch::CableId Patch::toMacroForm(const patch::CableId& cable) const
{
    auto result = cable;

    // Reverses toModuleForm(): 9, key 0, inside macro 5 becomes 5, key 9. The old key is dropped,
    // and a pin module on the root level gives id 0, which no operator has.
    if (auto* source = findOperator(result.getSourceId());
        source != nullptr && operators::isMacroOutlet(source->getType()))
        result = {source->getParentId(), source->getId(), result.getDestinationId(), result.getInlet(),
                  result.getKind()};

    if (auto* destination = findOperator(result.getDestinationId());
        destination != nullptr && operators::isMacroInlet(destination->getType()))
        result = {result.getSourceId(), result.getOutlet(), destination->getParentId(), destination->getId(),
                  result.getKind()};

    return result;
}

bool Patch::isCableValid(const patch::CableId& cable) const
{
    if (findOperator(cable.getDestinationId()) == nullptr || findOperator(cable.getSourceId()) == nullptr)
        return false;

    const auto converted = toMacroForm(cable);
    auto* source = findOperator(converted.getSourceId());
    auto* destination = findOperator(converted.getDestinationId());

    // The outer side of a pin module belongs to its macro's level, so only the converted ends can
    // be compared for a shared parent. A pin module on the root level ends here too, because its
    // parent id 0 finds no operator.
    if (source == nullptr || destination == nullptr || source->getParent() != destination->getParent())
        return false;

    auto* outletPins = source->getOutlets();
    auto* inletPins = destination->getInlets();
    const int outletIndex = outletPins->indexOf(converted.getOutlet());
    const int inletIndex = inletPins->indexOf(converted.getInlet());

    if (outletIndex < 0 || inletIndex < 0)
        return false;

    // Two pins that match each other are not enough: the kind carried by the cable itself must
    // agree with them as well.
    const int type = outletPins->getType(outletIndex);
    return type == inletPins->getType(inletIndex) && type == converted.getKind();
}

bool Patch::addCable(const patch::CableId& given, std::optional<patch::CableConfig> config)
{
    // One cable has two spellings when it passes a macro's edge; storing only the
    // module form keeps the duplicate check, the saved document and the route
    // lookup all agreeing on which cable is meant.
    if (!isCableValid(given))
        return false;

    const auto cable = toModuleForm(given);

    if (cables.count(cable) != 0)
        return false;

    cables.insert(cable);
    routes[cable] = config.value_or(patch::CableConfig());
    collectionListeners.call([&cable](OpCollectionListener& l) { l.cableAdded(cable); });
    return true;
}

void Patch::removeCable(const patch::CableId& cable)
{
    // Has to be a separate value, because the argument may refer to the very element of the set
    // that is erased below.
    const auto copy = toModuleForm(cable);
    collectionListeners.call([&copy](OpCollectionListener& l) { l.cableRemoved(copy); });

    auto disposed = copy;
    cableDisposer.dispose(&disposed);

    cables.erase(copy);
    routes.erase(copy);
}

void Patch::clear()
{
    // Listeners and the disposer run while the set is being iterated, so they must not add or
    // remove cables.
    for (auto& cable : cables)
    {
        collectionListeners.call([&cable](OpCollectionListener& l) { l.cableRemoved(cable); });
        auto disposed = cable;
        cableDisposer.dispose(&disposed);
    }

    cables.clear();
    routes.clear();

    auto all = getAllOperators();

    for (auto it = all.rbegin(); it != all.rend(); ++it)
    {
        removeOperator(*it);
        deletedOperators.insert(*it);
        createdOperators.erase(*it);
    }

    // The indexes are emptied in one go at the end, so during the loop ids still resolve, even
    // those of operators already taken out of their level.
    operatorsById.clear();
    operatorsBySerial.clear();
}

//==============================================================================
void Patch::removeOpCollectionListener(OpCollectionListener* listener)
{
    collectionListeners.remove(listener);
}

//==============================================================================
void Patch::doSetDefault()
{
    // Resets only the lower bound: nextFreeId() still steps over ids in use, and the serial
    // counter keeps counting so that serials stay unique.
    nextId.store(1, std::memory_order_seq_cst);
    rootViewPosition = {};
}

void Patch::doClear()
{
    clear();
    broadcast();
}

//==============================================================================
AttributeOwner* Patch::findAttributeOwner(int operatorId) const
{
    return findOperator(operatorId);
}

std::vector<PatchLookup::PinEnd> Patch::getCableDestinations(int sourceOperatorId) const
{
    std::vector<PinEnd> result;

    // Compares ids as stored, and addCable() stores module form, so asking with a macro's id finds
    // nothing; the pin modules inside it have to be asked instead.
    for (auto& cable : cables)
        if (cable.getSourceId() == sourceOperatorId)
            result.push_back({cable.getDestinationId(), cable.getInlet()});

    return result;
}

bool Patch::hasCableInto(int operatorId, int inletKey) const
{
    return std::any_of(cables.begin(), cables.end(),
                       [&](const patch::CableId& cable)
                       { return cable.getDestinationId() == operatorId && cable.getInlet() == inletKey; });
}

bool Patch::hasCableFrom(int operatorId, int outletKey) const
{
    return std::any_of(cables.begin(), cables.end(),
                       [&](const patch::CableId& cable)
                       { return cable.getSourceId() == operatorId && cable.getOutlet() == outletKey; });
}

std::optional<juce::String> Patch::findArgumentName(int operatorId, int inletKey) const
{
    auto* op = findOperator(operatorId);

    if (op == nullptr || !op->getArguments().hasArgument(inletKey))
        return std::nullopt;

    return op->getArguments().getArgumentName(inletKey);
}

int Patch::getTypeId(int operatorId) const
{
    auto* op = findOperator(operatorId);
    return op != nullptr ? op->getType() : 0;
}
