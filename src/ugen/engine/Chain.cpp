/*
 * Keeps the modules of a chain, works out the order in which they render and runs them in it.
 * Activation changes make the order dirty, updateOrder rebuilds it from the input wiring, and
 * prepare, recheck and render then walk the resulting table. The table holds raw pointers and
 * vector indices, so it must never outlive a change to the modules vector that moves or destroys
 * entries. The graph searches share the modules' stack flags and markStack, which clearMarks must
 * reset before each new search.
 */
#include "ugen/engine/Chain.h"

#include "ugen/engine/Module.h"
#include "ugen/engine/UgEngineImpl.h"

// The reserves keep updateOrder from allocating: canAdd caps the chain at maxModules, and the
// stack flag lets a module enter markStack only once per search.
Chain::Chain(int chainIndex, UgEngine::Impl* e) : index(chainIndex), engine(e), idTable(maxModules, nullptr)
{
    markStack.reserve(maxModules);
    modules.reserve(maxModules);
    upstream.reserve(maxModules);
    orderList.reserve(maxModules);
}

Chain::~Chain()
{
    for (auto& entry : modules)
        entry.module.reset();
}

Module* Chain::findModule(int id) const noexcept
{
    if (id < 0 || id >= maxModules)
        return nullptr;

    return idTable[static_cast<std::size_t>(id)];
}

bool Chain::canAdd(int id) const noexcept
{
    return id >= 0 && id < maxModules && idTable[static_cast<std::size_t>(id)] == nullptr &&
           modules.size() < static_cast<std::size_t>(maxModules);
}

bool Chain::addModule(std::unique_ptr<Module> module, int id)
{
    if (module == nullptr || !canAdd(id))
        return false;

    // The raw pointer survives growth of the vector because the module itself stays where it is on
    // the heap. The order is left alone here; it becomes dirty when markReachable activates the
    // module.
    idTable[static_cast<std::size_t>(id)] = module.get();
    modules.push_back({std::move(module), id});
    return true;
}

bool Chain::removeModule(int id)
{
    auto* module = findModule(id);

    if (module == nullptr)
        return false;

    idTable[static_cast<std::size_t>(id)] = nullptr;

    for (auto it = modules.begin(); it != modules.end(); ++it)
    {
        if (it->module.get() == module)
        {
            modules.erase(it);
            break;
        }
    }

    // The order table holds indices into the modules vector, which just moved.
    orderCount = 0;
    orderDirty = true;
    return true;
}

void Chain::setActive(bool shouldBeActive)
{
    if (active == shouldBeActive)
        return;

    active = shouldBeActive;

    if (!active)
    {
        for (auto& entry : modules)
        {
            entry.module->invalidatePreparation();
            entry.module->reset();
            entry.module->release();
        }
    }

    // InputPortTable::chooseBinder treats modules of an inactive chain as unconnected, so a choice
    // made before this switch no longer fits.
    engine->invalidateOutputChainInputs();
}

bool Chain::isFinished() const noexcept
{
    // An empty chain, or one whose modules cannot finish, counts as finished.
    for (auto& entry : modules)
    {
        auto& m = *entry.module;

        if (m.isActive() && m.canFinish() && !m.isFinished())
            return false;
    }

    return true;
}

void Chain::reset()
{
    for (auto& entry : modules)
    {
        entry.module->invalidatePreparation();
        entry.module->reset();
    }
}

void Chain::invalidateInputs() noexcept
{
    for (auto& entry : modules)
        entry.module->invalidateInputs();
}

// A reachability pass clears, then marks, then calls applyReachability. A module that is cleared
// and marked again ends as it began, so updateActivation does not reset it.
void Chain::clearReachable() noexcept
{
    for (auto& entry : modules)
        entry.module->clearReachable();
}

void Chain::markReachable(int id) noexcept
{
    if (auto* m = findModule(id))
        if (!m->isActive())
            m->markReachable();
}

void Chain::applyReachability() noexcept
{
    for (auto& entry : modules)
        entry.module->updateActivation();
}

void Chain::disconnectReaders(int sourceChain, int sourceId) noexcept
{
    for (auto& entry : modules)
    {
        auto& m = *entry.module;

        for (int i = 0; i < m.getNumInputs(); ++i)
        {
            int c = 0, id = 0, port = 0;
            m.getInputSource(i, c, id, port);

            if (c == sourceChain && id == sourceId)
                m.connectInput(i, -999, 0, 0);
        }
    }
}

void Chain::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::activateChain)
    {
        setActive(event.getBool());
        return;
    }

    auto* module = findModule(event.getTargetModule());

    if (module == nullptr)
        return;

    // An event may change what prepare reads, so a unit that reuses its preparation must prepare
    // again even if its inputs read as before.
    module->invalidatePreparation();

    if (event.getType() == UgEvent::clearOutputs)
        module->clearOutputs();
    else
        module->handleEvent(event);
}

bool Chain::lookupInChain(Module& m, int input, Module*& source) const noexcept
{
    int c = 0, id = 0, port = 0;
    m.getInputSource(input, c, id, port);

    if (c != index)
        return false;

    source = findModule(id);
    return source != nullptr;
}

void Chain::clearMarks() noexcept
{
    for (auto* m : markStack)
        m->setOnStack(false);

    markStack.clear();
}

// Searches depth first up the inputs of current and returns true as soon as one leads back to
// start. The stack flag prevents a second visit, so the search also ends on a loop that does not
// contain start. Flags stay set on return until clearMarks lifts them.
bool Chain::onCycle(Module& start, Module& current) noexcept
{
    current.setOnStack(true);
    markStack.push_back(&current);

    for (int i = 0; i < current.getNumInputs(); ++i)
    {
        Module* source = nullptr;

        if (!lookupInChain(current, i, source))
            continue;

        if (source->getId() == start.getId())
            return true;

        if (!source->isOnStack() && onCycle(start, *source))
            return true;
    }

    return false;
}

void Chain::collectUpstream(Module& m) noexcept
{
    for (int i = 0; i < m.getNumInputs(); ++i)
    {
        Module* source = nullptr;

        if (!lookupInChain(m, i, source) || source->isOnStack())
            continue;

        source->setOnStack(true);
        markStack.push_back(source);
        upstream.push_back(source);
        collectUpstream(*source);
    }
}

bool Chain::copyLinkedOrder() noexcept
{
    for (auto linkedIndex : linked)
    {
        auto* other = engine->getChain(linkedIndex);

        if (other == nullptr || other == this || !other->isOrderValid())
            continue;

        int count = 0;

        // Linked chains hold matching modules at the same vector index, so the index carries over
        // while the pointer is this chain's own. Entries beyond this chain's modules are skipped,
        // and count keeps the positions without gaps.
        for (int k = 0; k < other->orderCount; ++k)
        {
            const auto& source = other->order[k];

            if (source.moduleIndex < 0 || source.moduleIndex >= getNumModules())
                continue;

            auto* module = getModule(source.moduleIndex);
            module->setOrderIndex(count);
            module->setFeedback(source.module->isInFeedbackLoop());
            module->invalidateInputs();
            order[count] = {source.moduleIndex, false, module};
            ++count;
        }

        orderCount = count;
        orderDirty = false;
        return true;
    }

    return false;
}

bool Chain::updateOrder() noexcept
{
    if (!orderDirty)
        return false;

    // Once the first chunk has run, an inactive chain keeps its dirty mark and is rebuilt only
    // when it is active again.
    if (!engine->isBeforeFirstChunk() && !active)
        return false;

    orderList.clear();

    if (linked.empty() || !copyLinkedOrder())
    {
        for (int i = 0; i < getNumModules(); ++i)
        {
            auto& m = *getModule(i);

            if (!m.isActive())
                continue;

            m.invalidateInputs();

            clearMarks();
            m.setFeedback(onCycle(m, m));

            if (orderList.empty())
            {
                orderList.push_back(i);
                continue;
            }

            upstream.clear();
            clearMarks();
            collectUpstream(m);

            // The module goes right after the last listed entry it depends on, directly or not, or
            // to the front when there is none. If module 0 reads 2 and 1 reads 0, the list grows
            // from 0 to 0, 1 and then to 2, 0, 1.
            auto insertAt = orderList.begin();

            for (auto k = orderList.size(); k > 0; --k)
            {
                if (getModule(orderList[k - 1])->isOnStack())
                {
                    insertAt = orderList.begin() + static_cast<std::ptrdiff_t>(k);
                    break;
                }
            }

            orderList.insert(insertAt, i);
        }

        // markStack must not keep pointers after the build: removeModule could destroy a module
        // that the next clearMarks would write to.
        clearMarks();

        orderCount = static_cast<int>(orderList.size());

        for (int k = 0; k < orderCount; ++k)
        {
            auto* module = getModule(orderList[static_cast<std::size_t>(k)]);
            order[k] = {orderList[static_cast<std::size_t>(k)], false, module};
            module->setOrderIndex(k);
        }

        orderDirty = false;
    }

    hasFeedback = false;

    for (int k = 0; k < orderCount; ++k)
        hasFeedback = hasFeedback || order[k].module->isInFeedbackLoop();

    return true;
}

void Chain::prepare() noexcept
{
    for (int k = 0; k < orderCount; ++k)
        order[k].module->resetOutputs();

    // Going in order lets a source set its output flags before a later reader copies them while
    // binding, so silence can travel down the chain in one pass.
    for (int k = 0; k < orderCount; ++k)
        order[k].prepared = order[k].module->prepareInChain();
}

void Chain::recheck() noexcept
{
    // A prepare may end the voice, and the modules after it are then left as they are.
    for (int k = 0; k < orderCount; ++k)
        order[k].prepared = !active || order[k].module->reprepare();
}

void Chain::render(int numSamples) noexcept
{
    int k = 0;

    while (k < orderCount)
    {
        auto& entry = order[k];
        auto* m = entry.module;

        if (!m->isInFeedbackLoop() || !entry.prepared)
        {
            if (entry.prepared)
                m->render(numSamples);
            else
                m->skipOutputs();

            ++k;
            continue;
        }

        // Neighbouring prepared loop modules form one run that advances together. The entry at k
        // qualifies, so end moves past k and the outer loop always makes progress.
        auto end = k;

        while (end < orderCount && order[end].prepared && order[end].module->isInFeedbackLoop())
            ++end;

        if (numSamples > 0)
            for (int j = k; j < end; ++j)
                order[j].module->renderOne();

        // From here the inputs that close a loop start at their source's sample 0, so at s = 1
        // they read what was written at s = 0, a delay of one sample.
        for (int j = k; j < end; ++j)
            order[j].module->rebindFeedbackInputs();

        for (int s = 1; s < numSamples; ++s)
            for (int j = k; j < end; ++j)
                order[j].module->renderOne();

        // The feedback binder takes lastValue for the first sample of a chunk, so it has to be
        // captured once the run is done.
        for (int j = k; j < end; ++j)
            order[j].module->captureLastValues();

        k = end;
    }
}
