#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"
#include "foundation/notification/ListenerList.h"
#include "patch/cables/CableConfig.h"
#include "patch/cables/CableId.h"
#include "patch/descriptors/TypeId.h"
#include "patch/operators/OperatorList.h"
#include "values/attributes/PatchLookup.h"
#include "values/attributes/Section.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class Operator;
class OperatorFactory;

namespace controller
{
class ProviderRegistry;
}

namespace events
{
class InnerEventQueue;
}

namespace module
{
class Initialiser;
}

/**
    The document section "Patch": every operator of the document and every cable
    between them.

    Operators form a tree: the root level and, inside each macro, its inner level;
    each level's OperatorList is also its stacking order. Operators are indexed by
    persistent id (from 1 upward, 0 standing for the root level) and by runtime
    serial (from a counter that is never reset). Cables are kept in module form,
    each with its route.

    The patch owns every operator it holds and every operator removed but not yet
    handed over with takeDeletedOperators(). Edits arrive through the undoable
    actions of PatchActions.h. Message thread only; the audio thread works on the
    snapshot the core builds from getAllOperators(), getCables() and the created
    and deleted sets.
*/
class Patch : public Section, public Broadcaster, public PatchLookup
{
public:
    /** Told about every operator and cable added or removed; default bodies do nothing. */
    class OpCollectionListener
    {
    public:
        virtual ~OpCollectionListener() = default;
        virtual void operatorAdded(Operator*) {}
        virtual void operatorRemoved(Operator*) {}
        virtual void cableAdded(const patch::CableId&) {}
        virtual void cableRemoved(const patch::CableId&) {}
    };

    /** Deepest macro nesting a load accepts; the root level is depth 0. */
    static constexpr int maxNestingDepth = 64;

    /** Either pointer may be null (no controller mappings, no event queue). */
    Patch(controller::ProviderRegistry* providers, events::InnerEventQueue* eventQueue);
    /** Destroys every operator, inner ones before their macros. */
    ~Patch() override;

    /** Set once, before the first operator is made; not owned. */
    void setFactory(OperatorFactory* factoryToUse) noexcept { factory = factoryToUse; }

    //==============================================================================
    Operator* findOperator(int id) const noexcept;
    Operator* getOperator(int id) const noexcept { return findOperator(id); }
    bool hasOperator(int id) const noexcept { return findOperator(id) != nullptr; }
    Operator* findOperatorBySerial(int serial) const noexcept;

    /** The root list for 0, else the inner list of that macro, which must exist. */
    OperatorList& getOperatorsIn(int parentId);
    OperatorList& getRootOperators() noexcept { return rootOperators; }

    /** Every operator depth first: each level in list order, a macro followed by its inner operators. */
    std::vector<Operator*> getAllOperators() const;
    /** The same walk, entering only operators of the type (so macros only when asking for macros). */
    std::vector<Operator*> getAllOperatorsOfType(operators::TypeId type) const;

    const std::set<patch::CableId>& getCables() const noexcept { return cables; }
    /** The route of a cable the patch holds, looked up in module form. */
    patch::CableConfig& getCableConfig(const patch::CableId& cable);
    const patch::CableConfig& getCableConfig(const patch::CableId& cable) const;
    /** The parent id of the cable's source operator, which must exist. */
    int getSourceParentId(const patch::CableId& cable) const;

    Broadcaster& getZOrderBroadcaster() noexcept { return zOrderBroadcaster; }
    Disposer<patch::CableId*>& getCableDisposer() noexcept { return cableDisposer; }

    /** The graph's scroll position of a level: 0 for the root, else a macro's id; (0, 0) for other ids. */
    juce::Point<int> getViewPosition(int levelId) const;
    void setViewPosition(int levelId, juce::Point<int> position);

    //==============================================================================
    /** The smallest id in use by nobody and not below the lower bound, which then moves past it. */
    int nextFreeId();
    /** A serial never handed out before. */
    int nextSerial() noexcept { return serialCounter.fetch_add(1); }

    /**
        Makes an operator and admits it to the patch. Null, with nothing changed and
        nobody told, when the id is taken or not positive, the parent is missing or
        not a macro, the factory makes no such type, or the initialiser refuses. An
        exception from the initialiser destroys the operator and passes on.
    */
    Operator* createOperator(int id, int serial, operators::TypeId type, int parentId, int index, int dx,
                             int dy, std::shared_ptr<const module::Initialiser> initialiser);
    /** createOperator(), then the operator's postCreate(). */
    Operator* createAndActivateOperator(int id, int serial, operators::TypeId type, int parentId, int index,
                                        int dx, int dy,
                                        std::shared_ptr<const module::Initialiser> initialiser);
    /** Detaches the operator from its level, its listeners and the provider registries, moves it to
        the deleted set (the patch owns it until takeDeletedOperators) and forgets its id and serial;
        a macro takes everything inside it along, inner operators first. Cables are left as they are:
        whoever deletes removes them first. Nothing for an id not in use. */
    void deleteOperator(int id);

    /** The operators made since the last call (still owned by the patch). */
    std::set<Operator*> takeCreatedOperators();
    /** Runs release() on each removed operator and hands them over; the caller destroys them. */
    std::vector<std::unique_ptr<Operator>> takeDeletedOperators();

    //==============================================================================
    /** Whether both ends exist on one level and the pins exist with the cable's kind. Changes nothing. */
    bool isCableValid(const patch::CableId& cable) const;
    /** False for a duplicate (in either form) or invalid cable; otherwise stores it in module form
        (default route when none) and tells listeners, giving them the module form. */
    bool addCable(const patch::CableId& cable, std::optional<patch::CableConfig> config = std::nullopt);
    /** Tells listeners and the disposer (both given the module form), then forgets the cable and its
        route. Either form names the cable. */
    void removeCable(const patch::CableId& cable);
    /** Removes every cable, then every operator (to the deleted set). Does not broadcast. */
    void clear();

    /** The cable with a macro end replaced by the macro's inner pin module and key 0. */
    patch::CableId toModuleForm(const patch::CableId& cable) const;
    /** The cable with an inner pin module end replaced by its macro and the module's id as key. */
    patch::CableId toMacroForm(const patch::CableId& cable) const;

    //==============================================================================
    void addOpCollectionListener(OpCollectionListener* listener) { collectionListeners.add(listener); }
    /** Removes every entry, also from inside a notification. */
    void removeOpCollectionListener(OpCollectionListener* listener);

    //==============================================================================
    // What attribute accessors look up.
    AttributeOwner* findAttributeOwner(int operatorId) const override;
    std::vector<PinEnd> getCableDestinations(int sourceOperatorId) const override;
    bool hasCableInto(int operatorId, int inletKey) const override;
    bool hasCableFrom(int operatorId, int outletKey) const override;
    std::optional<juce::String> findArgumentName(int operatorId, int inletKey) const override;
    int getTypeId(int operatorId) const override;

    /** What the last load refused: which module or cable, and why. */
    juce::String getRefusalReason() const override { return refusalReason; }

private:
    bool doSave(juce::XmlElement& element) override;
    bool doLoad(const juce::XmlElement& element) override;
    void doSetDefault() override;
    void doClear() override;

    /** Detaches the operator from its level and listeners and leaves its ownership to the caller:
        only the patch's own deleting and destroying may use it. */
    void removeOperator(Operator* op);

    void collectOperators(const OperatorList& level, std::vector<Operator*>& result) const;
    void collectOperatorsOfType(const OperatorList& level, operators::TypeId type,
                                std::vector<Operator*>& result) const;
    bool isMacro(const Operator* op) const;
    void destroyOperators();

    friend class PatchLoader;

    Disposer<patch::CableId*> cableDisposer;
    controller::ProviderRegistry* providers;
    Broadcaster zOrderBroadcaster;
    ListenerList<OpCollectionListener> collectionListeners;
    std::map<int, Operator*> operatorsById;
    std::map<int, Operator*> operatorsBySerial;
    events::InnerEventQueue* eventQueue;
    OperatorFactory* factory = nullptr;
    std::set<patch::CableId> cables;
    std::map<patch::CableId, patch::CableConfig> routes;
    OperatorList rootOperators;
    std::set<Operator*> createdOperators;
    std::set<Operator*> deletedOperators;
    std::atomic<int> nextId{1};
    std::atomic<int> serialCounter{1};
    juce::Point<int> rootViewPosition;
    juce::String refusalReason;
};

namespace patch
{
/** Patch::nextFreeId for code that only has the patch. */
inline int allocateOperatorId(Patch& patch)
{
    return patch.nextFreeId();
}
} // namespace patch
