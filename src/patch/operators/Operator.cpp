/*
 * Carries the work that operators share: keeping and saving named attributes, holding outlets,
 * checking incoming values, counting ticks and marking errors. A value goes straight from the
 * inline receive to doReceive() unless its inlet's bit in checkedInlets is set; then
 * receiveChecked() tests its type and marks the operator active first. Receives use up the depth
 * and ticks and resets the calls of a CallState, and passing either limit ends in raiseError(),
 * which marks the operator and its enclosing macros. initialiseRuntime() and resetRuntime()
 * prepare the run state that cleanRunState() gives up.
 */
#include "patch/operators/Operator.h"

#include "foundation/logging/PrintBuffer.h"
#include "foundation/memory/MemoryPool.h"
#include "foundation/memory/PoolString.h"
#include "foundation/text/TextHelpers.h"
#include "patch/Patch.h"
#include "patch/cables/Connection.h"
#include "patch/cables/Outlet.h"
#include "patch/dataflow/CallState.h"
#include "patch/dataflow/DataflowErrors.h"
#include "patch/descriptors/ModuleTypeInfo.h"
#include "patch/operators/OperatorList.h"
#include "patch/operators/OperatorMemory.h"
#include "patch/operators/SubComponentFactory.h"
#include "patch/pins/Arguments.h"
#include "patch/pins/Pins.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/AttributeWriter.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"
#include "values/types/TypeMatcher.h"

#include <algorithm>
#include <boost/ptr_container/exception.hpp>

#include <cstring>

void console::OpErrorRaiser::raiseError(const char* message, int level)
{
    owner.raiseError(message, level);
}

//==============================================================================
/** Saves and loads every registered attribute, in registration order. */
class Operator::AttrPersistable : public Operator::Persistable
{
public:
    explicit AttrPersistable(Operator& owner) : owner(owner) {}

    void save(juce::XmlElement& element, bool) override
    {
        for (auto& name : owner.attributeNames)
        {
            auto& record = owner.attributes.at(name);
            auto child = std::make_unique<juce::XmlElement>(text::toCamelCase(name));

            if (record.writer != nullptr)
            {
                // An inactive attribute leaves no child element at all; load() then finds nothing
                // under that name and leaves the attribute's value as it is.
                if (!record.writer->isActive(*record.attribute))
                    continue;

                record.writer->write(*record.attribute, *child);
            }
            else
            {
                record.attribute->saveToXml(*child);
            }

            element.addChildElement(child.release());
        }
    }

    // Reads through the attribute itself even when a writer saved it, so whatever a writer puts
    // into the element must be something the attribute's loadFromXml() understands. A refusal
    // stops the loop, and attributes loaded before it keep their new values.
    bool load(const juce::XmlElement& element, bool) override
    {
        for (auto& name : owner.attributeNames)
            if (auto* child = element.getChildByName(text::toCamelCase(name)))
                if (!owner.attributes.at(name).attribute->loadFromXml(*child))
                    return false;

        return true;
    }

private:
    Operator& owner;
};

//==============================================================================
Operator::Operator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
    : factory(common.factory), id(id), serial(serial), type(type), parent(parent), pool(common.pool),
      consoleBuffer(common.console), inlets(std::make_unique<Pins>()), outletPins(std::make_unique<Pins>()),
      heldValue(*common.factory)
{
    arguments = std::make_unique<dataflow::Arguments>(common.argumentsPending, factory, errorRaiser, *this);

    nameAttribute = addPersistable("name", std::make_unique<AttrString>(operators::getShortName(type)));
    infoAttribute = addPersistable("info", std::make_unique<AttrString>());
    auto size = operators::getDefaultGraphSize(type);
    graphBounds = addPersistable(
        "graphBounds", std::make_unique<AreaAttribute>(juce::Rectangle<int>(0, 0, size.width, size.height)));
    propertiesSettings = addPersistable("openProperties", std::make_unique<PropertiesSettings>());
    propertiesSettings->addDefaultOpenGroup("General");

    nameAttribute->addNotifier(std::make_unique<SyncNotifier>());
    infoAttribute->addNotifier(std::make_unique<SyncNotifier>());
    graphBounds->addNotifier(std::make_unique<SyncNotifier>());

    // The registry is the first part, so parts that derived constructors add later are loaded when
    // the attributes already have their saved values.
    persistables.insert(persistables.begin(), std::make_unique<AttrPersistable>(*this));
}

void* Operator::operator new(std::size_t bytes)
{
    return patch::OperatorMemory::allocateObject(bytes);
}

// The destructor is virtual, so bytes is the size of the most derived object, the same size that
// operator new was asked for.
void Operator::operator delete(void* block, std::size_t bytes) noexcept
{
    patch::OperatorMemory::deallocateObject(block, bytes);
}

Operator::~Operator()
{
    // The argument store listens to attributes of the registry: it goes first.
    arguments.reset();
}

int Operator::getParentId() const noexcept
{
    return parent != nullptr ? parent->getId() : 0;
}

juce::String Operator::getName() const
{
    return nameAttribute->getValue();
}

std::unique_ptr<SubComponentController> Operator::createController(SubComponentFactory& factory)
{
    return factory.createFor(*this);
}

// Starts at (0, 0) and steps 10 right and 10 down for as long as a shown control of the same level
// has its top left corner exactly there. Controls that merely overlap the spot do not count.
juce::Point<int> Operator::findFreePanelPosition(Patch& patch)
{
    juce::Point<int> position;
    auto& level = patch.getOperatorsIn(getParentId());

    for (int i = 0; i < level.size();)
    {
        auto* other = level.get(i++);

        if (other == this || !other->isShownOnPanel())
            continue;

        if (auto* bounds = other->getPanelBounds();
            bounds != nullptr && bounds->getBounds().getPosition() == position)
        {
            position += juce::Point<int>(10, 10);
            // The scan starts again because a control already passed may sit on the new spot. With
            // others at (10, 10) and (0, 0), the second moves the position to (10, 10), and only
            // the new pass finds the first and moves on to (20, 20).
            i = 0;
        }
    }

    return position;
}

//==============================================================================
void Operator::registerAttribute(const juce::String& name, std::unique_ptr<PersistableAttribute> attribute,
                                 std::unique_ptr<AttributeWriter> writer)
{
    // A repeated name would replace the record and destroy the first attribute, while raw pointers
    // from addPersistable(), such as nameAttribute, still point to it.
    jassert(attributes.find(name) == attributes.end());
    attributeNames.push_back(name);
    attributes[name] = AttributeRecord{std::move(attribute), std::move(writer)};
}

PersistableAttribute* Operator::findPersistable(const juce::String& name) const
{
    auto found = attributes.find(name);
    return found != attributes.end() ? found->second.attribute.get() : nullptr;
}

bool Operator::hasPersistable(const juce::String& name) const
{
    return attributes.find(name) != attributes.end();
}

void Operator::addPersistablePart(std::unique_ptr<Persistable> part)
{
    persistables.push_back(std::move(part));
}

void Operator::savePersistables(juce::XmlElement& element, bool standAlone)
{
    for (auto& part : persistables)
        part->save(element, standAlone);
}

bool Operator::loadPersistables(const juce::XmlElement& element, bool standAlone)
{
    for (auto& part : persistables)
        if (!part->load(element, standAlone))
            return false;

    // Only a free-height kind may be taller or shorter than a box; a file may say otherwise.
    if (graphBounds != nullptr && (kindFlags() & freeHeight) == 0)
        if (auto bounds = graphBounds->getBounds(); bounds.getHeight() != fixedGraphHeight)
            graphBounds->setBounds(bounds.withHeight(fixedGraphHeight));

    return true;
}

//==============================================================================
void Operator::addListener(Listener* listener)
{
    listeners.add(listener);
}

void Operator::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

void Operator::notifyRemoved()
{
    listeners.call([this](Listener& listener) { listener.operatorRemoved(this); });
}

//==============================================================================
void Operator::addInletMatcher(int inlet, const std::string& label, std::unique_ptr<vm::TypeMatcher> matcher)
{
    // An entry without a matcher also holds its place: once an inlet is registered with a label
    // alone, a matcher given for it later is dropped.
    if (inletTypes.find(inlet) != inletTypes.end())
        return;

    // Noted before the move below, which leaves matcher null.
    const bool checked = matcher != nullptr;
    inletTypes[inlet] = InletType{label, std::move(matcher)};

    if (checked)
    {
        // Inlet 3 sets bit 3, the value 8. Inlet 70 has no bit of its own and sets
        // matchersBeyondMask, which sends every receive through receiveChecked(). The unsigned
        // cast puts a negative inlet there too, so the shift stays within 0 to 63.
        if (static_cast<unsigned>(inlet) < maskedInlets)
            matcherMask |= std::uint64_t(1) << inlet;
        else
            matchersBeyondMask = true;

        refreshCheckedInlets();
    }
}

const vm::TypeMatcher* Operator::getInletMatcher(int inlet) const
{
    auto found = inletTypes.find(inlet);
    return found != inletTypes.end() ? found->second.matcher.get() : nullptr;
}

const char* Operator::getInletLabel(int inlet) const
{
    // A pointer into the stored label, so the audio thread's error texts need no copy.
    auto found = inletTypes.find(inlet);
    // The pointer stays good for the operator's life: map nodes do not move, and entries are
    // neither replaced nor removed once made.
    return found != inletTypes.end() ? found->second.label.c_str() : "";
}

Outlet* Operator::createOutlet(int index)
{
    madeOutlets.push_back(std::make_unique<Outlet>(factory, this, index));
    outlets.push_back(madeOutlets.back().get());
    return outlets.back();
}

Outlet* Operator::addHeldOutlet(Outlet& held)
{
    jassert(held.getOwner() == this);
    outlets.push_back(&held);
    return &held;
}

Outlet* Operator::getOutlet(int position) const
{
    // The position counts outlets in the order they were added. It is not the outlet index that
    // cables carry, by which installConnections() and removeConnection() find their outlet.
    if (position < 0 || position >= (int)outlets.size())
        throw boost::bad_index("'at()' out of bounds");

    return outlets[(size_t)position];
}

void Operator::setAnyOutletConnected(bool connected) noexcept
{
    anyOutletConnected.store(connected, std::memory_order_seq_cst);
}

void Operator::installConnections(const std::map<int, std::vector<Connection*>>& connectionsByOutlet)
{
    bool anyConnected = false;

    for (auto& outlet : outlets)
    {
        auto found = connectionsByOutlet.find(outlet->getIndex());

        if (found != connectionsByOutlet.end())
            outlet->setConnections(found->second);
        else
            outlet->disconnectAll();

        anyConnected = anyConnected || outlet->isConnected();
    }

    // Stored before the hook runs, so that an override of outletsConnected() already reads the new
    // state from isAnyOutletConnected().
    setAnyOutletConnected(anyConnected);
    outletsConnected();
}

void Operator::removeConnection(Connection* connection, dataflow::CallState& state)
{
    if (connection == nullptr)
        return;

    const auto cable = connection->getCable();

    for (auto& outlet : outlets)
    {
        // The first outlet with the cable's index ends the search. Without a match nothing is
        // flushed either.
        if (outlet->getIndex() != cable.getOutlet())
            continue;

        // A full pool may stop the note-offs half way; the record must leave the
        // outlet all the same, because it is marked finished and freed next.
        try
        {
            connection->flushHeldNotes(state, *factory);
        }
        catch (...)
        {
            outlet->removeConnectionTo(cable.getDestinationId(), cable.getInlet());
            throw;
        }

        outlet->removeConnectionTo(cable.getDestinationId(), cable.getInlet());
        return;
    }
}

//==============================================================================
bool Operator::inletAccepts(int inlet, const vm::Object* value)
{
    // An inlet without an entry or without a matcher accepts everything. For a label "velocity"
    // and a description "number", a refusal reads: unexpected type at 'velocity': expected number.
    auto found = inletTypes.find(inlet);

    if (found == inletTypes.end() || found->second.matcher == nullptr ||
        found->second.matcher->matches(value))
        return true;

    // Built on the real-time pool: the audio thread never touches the general heap.
    char* description = found->second.matcher->describe(*pool);
    {
        PoolString text(*pool);
        text.append("unexpected type at '");
        text.append(found->second.label.c_str());
        text.append("': expected ");
        text.append(description);
        pool->deallocate(description);
        errorRaiser.raiseError(text.c_str(), 0);
    }
    return false;
}

// Runs for every inlet while the operator is inactive, and afterwards for those whose bit stays
// set. The type test comes first, so a refused value neither raises the depth nor marks the
// operator active.
bool Operator::receiveChecked(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    if (hasMatcherAt(inlet) && !inletAccepts(inlet, value))
        return false;

    if (++state.depth > state.depthLimit)
        return depthExceeded(state);

    // This also refreshes checkedInlets. If only inlet 3 has a matcher, the bits go from all ones
    // to 8, and the next value at inlet 0 takes the inline path.
    if (!active.load(std::memory_order_relaxed))
        setActive(true);

    return doReceive(inlet, value, state);
}

bool Operator::depthExceeded(dataflow::CallState& state)
{
    // Takes back the count of the receive that was refused, since this value goes no further: with
    // a limit of 100, the depth goes from 101 back to 100.
    --state.depth;
    raiseError(dataflow::errorText(dataflow::Error::recursionDepthExceeded), 0);
    return false;
}

void Operator::callLimitExceeded()
{
    raiseError(dataflow::errorText(dataflow::Error::callCountExceeded), 0);
}

void Operator::runTicks(Operator* const* first, Operator* const* last, dataflow::CallState& state)
{
    // Operators lie apart in memory: asking for a later operator's first word while this one
    // ticks overlaps the misses of a long list of idle ones.
    constexpr std::ptrdiff_t prefetchDistance = 4;
    // Keeps op[prefetchDistance] inside the list. With ten operators the first loop visits 0 to 5
    // and prefetches 4 to 9, then the second visits 6 to 9. With four or fewer the first loop does
    // nothing.
    auto* const* const lastPrefetching = last - std::min(prefetchDistance, last - first);
    // The number of idle operators directly before the current one whose calls are not yet in
    // state.calls.
    int idle = 0;

    const auto visit = [&idle, &state](Operator* const* op)
    {
        // A patch may tick hundreds of idle operators: skipping them reads one word of each.
        if (state.sampleOffset < (*op)->idleUntil)
        {
            ++idle;
            return;
        }

        // The idle ones' calls and this one's at once, while they all stay within the limit.
        if (const auto calls = static_cast<std::int64_t>(state.calls) + idle + 1; calls <= state.callLimit)
        {
            // With 5 calls so far and three idle operators waiting, this writes 9, as four
            // separate runTick() calls would. It must happen before onTick(), which receives the
            // state and has to find the full count there.
            state.calls = static_cast<std::int32_t>(calls);
            idle = 0;
            (*op)->onTick(state);
            return;
        }

        // The waiting operators are neighbours, so the first of them lies idle places back. With 8
        // calls, a limit of 10 and two waiting, they bring the count to 10, and runTick() below
        // makes it 11 and raises the error for this operator.
        countIdleTicks(op - idle, idle, state);
        idle = 0;
        (*op)->runTick(state);
    };

    auto* const* op = first;
    for (; op < lastPrefetching; ++op)
    {
        op[prefetchDistance]->prefetchForTick();
        visit(op);
    }

    for (; op < last; ++op)
        visit(op);

    // A list that ends in idle operators has no working one after them to take their calls along.
    if (idle != 0)
        countIdleTicks(last - idle, idle, state);
}

void Operator::countIdleTicks(Operator* const* first, int count, dataflow::CallState& state)
{
    // Summed in 64 bits, so that a count near the top of the 32-bit range cannot overflow before
    // it is compared.
    if (static_cast<std::int64_t>(state.calls) + count <= state.callLimit)
    {
        state.calls += count;
        return;
    }

    // Past the limit each one raises the error, as its own runTick() would; still idle, none ticks.
    for (int i = 0; i < count; ++i)
        first[i]->runTick(state);
}

void Operator::runReset(dataflow::CallState& state)
{
    // Resets draw on the same call count as ticks. Past the limit the operator is neither reset
    // nor marked active.
    if (++state.calls > state.callLimit)
    {
        raiseError(dataflow::errorText(dataflow::Error::callCountExceeded), 0);
        return;
    }

    onReset(state);
    setActive(true);
}

//==============================================================================
int Operator::raiseError(const char* message, int level)
{
    // The mark comes first and does not depend on the console: without one the error still shows
    // in hasError(), and the result is 0.
    markError(level);

    if (consoleBuffer == nullptr)
        return 0;

    return consoleBuffer->print(message, (int)std::strlen(message), serial);
}

void Operator::markError(int level) noexcept
{
    // Climbs to the root, so every enclosing macro shows that something inside it failed.
    for (auto* node = this; node != nullptr; node = node->parent)
        node->markErrorLocked(level);
}

void Operator::markErrorLocked(int level) noexcept
{
    if (!errorMarked.load(std::memory_order_acquire))
    {
        // The level is stored before the flag, so a thread that sees the flag set also sees a
        // level that belongs to it. While the mark stands the level can only rise: 0 then 2 gives
        // 2, and a later 1 changes nothing.
        errorLevel.store(level, std::memory_order_release);
        errorMarked.store(true, std::memory_order_seq_cst);
    }
    else if (errorLevel.load(std::memory_order_acquire) < level)
    {
        errorLevel.store(level, std::memory_order_seq_cst);
    }
}

void Operator::clearErrorFlags(int level) noexcept
{
    for (auto* node = this; node != nullptr; node = node->parent)
    {
        // Stops the whole climb, not just this step, at a node that is unmarked or whose error is
        // graver than the given level. Level 0 therefore leaves a mark of level 1 in place, and
        // the marks above it too.
        if (!node->errorMarked.load(std::memory_order_acquire) ||
            level < node->errorLevel.load(std::memory_order_acquire))
            return;

        // A macro stays marked while any direct child is. With two failed children, clearing the
        // first leaves the macro marked, and clearing the second releases it.
        if (auto* children = node->getChildren())
            for (int i = 0; i < children->size(); ++i)
                if (children->get(i)->hasError())
                    return;

        // The old level may stay behind, because markErrorLocked() overwrites it whenever the flag
        // is not set.
        node->errorMarked.store(false, std::memory_order_seq_cst);
    }
}

//==============================================================================
void Operator::setInitialised(bool isInitialised) noexcept
{
    initialised.store(isInitialised, std::memory_order_seq_cst);
}

void Operator::initialiseRuntime()
{
    arguments->pin();
    arguments->resetToConfigured();
    resetRunState();
    setInitialised(true);
    // Sets every bit of checkedInlets again, so the next value at whichever inlet passes through
    // receiveChecked(), which marks the operator active.
    setActive(false);
}

void Operator::resetRuntime()
{
    activate();

    for (auto& outlet : outlets)
        outlet->clearHeldNotes();

    // Only a mark of level 0 or below goes away here; a graver one outlasts the reset.
    clearErrorFlags(0);
    arguments->pin();
    arguments->resetToConfigured();
    resetRunState();
    setInitialised(true);
    setActive(false);
}

void Operator::applyPendingArguments()
{
    // The hook runs only when the store reports that it applied something, so an override of
    // argumentsChanged() need not expect idle calls from here.
    if (arguments->applyPending())
        argumentsChanged();
}

void Operator::cleanRunState()
{
    heldValue.set(nullptr);

    for (auto& outlet : outlets)
        outlet->disconnectAll();

    // Undoes the pin() of initialiseRuntime() and resetRuntime(), one of which has to run again
    // before the arguments are pinned once more. The derived operator's own hook comes last, after
    // the held value and connections are gone.
    arguments->unpin();
    releaseRunState();
}
