#pragma once

#include "ugen/engine/UgEngine.h"
#include "ugen/engine/UgEvent.h"

#include <memory>
#include <vector>

class Module;

/**
    The modules of one part of the engine's graph, under their ids (0 to 255),
    rendered in an order in which every module comes after the modules of the
    same chain that it reads from. Modules on a cycle are rendered one sample at
    a time, each reading the others' previous sample.

    The engine has an input chain (-2, rendered first), an output chain (-1,
    rendered last) and one chain per voice (0 and up). Linked chains mirror
    this one: creation, wiring and parameters reach them too, and they copy a
    current order instead of computing their own.

    Setup calls (addModule, removeModule, linkChain) run before the engine is
    enabled; everything else runs on the audio thread and never allocates while
    the chain holds at most 256 modules.
*/
class Chain
{
public:
    static constexpr int maxModules = 256;

    struct OrderEntry
    {
        int moduleIndex = 0;
        bool prepared = false;
        Module* module = nullptr;
    };

    Chain(int index, UgEngine::Impl* engine);
    ~Chain();

    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;

    int getIndex() const noexcept { return index; }

    /** The module of that id, or null (also for ids outside 0 to 255). */
    Module* findModule(int id) const noexcept;

    /** True when a module of that id could be added (id in range, free, room left). */
    bool canAdd(int id) const noexcept;

    /** Takes ownership; false (and the module destroyed) when canAdd is false. */
    bool addModule(std::unique_ptr<Module> module, int id);

    /** Destroys the module of that id; false when there is none. */
    bool removeModule(int id);

    void setActive(bool shouldBeActive);
    bool isActive() const noexcept { return active; }
    void setVoiceTag(int tag) noexcept { voiceTag = tag; }
    int getVoiceTag() const noexcept { return voiceTag; }

    /** False while some active module that can finish has not finished. */
    bool isFinished() const noexcept;

    void reset();
    void invalidateInputs() noexcept;
    void clearReachable() noexcept;
    void markReachable(int id) noexcept;
    void applyReachability() noexcept;

    void linkChain(int chain) { linked.push_back(chain); }
    const std::vector<int>& getLinkedChains() const noexcept { return linked; }

    /** Every input reading from (sourceChain, sourceId) is disconnected. */
    void disconnectReaders(int sourceChain, int sourceId) noexcept;

    /** Type 2 activates or deactivates, type 26 clears a module's outputs, others go to the module. */
    void handleEvent(const UgEvent& event);

    void markOrderDirty() noexcept { orderDirty = true; }
    bool isOrderValid() const noexcept { return !orderDirty; }
    bool hasFeedbackModules() const noexcept { return hasFeedback; }

    /** Rebuilds the order if dirty; true when it did. */
    bool updateOrder() noexcept;
    void prepare() noexcept;
    void recheck() noexcept;
    void render(int numSamples) noexcept;

    /** The order as module indices in the modules vector with their feedback marks. */
    int getOrderCount() const noexcept { return orderCount; }
    const OrderEntry& getOrderEntry(int k) const noexcept { return order[k]; }

    int getNumModules() const noexcept { return static_cast<int>(modules.size()); }
    Module* getModule(int index) const noexcept
    {
        return modules[static_cast<std::size_t>(index)].module.get();
    }

private:
    struct Entry
    {
        std::unique_ptr<Module> module;
        int id;
    };

    bool lookupInChain(Module& m, int input, Module*& source) const noexcept;
    bool onCycle(Module& start, Module& current) noexcept;
    void collectUpstream(Module& m) noexcept;
    void clearMarks() noexcept;
    bool copyLinkedOrder() noexcept;

    int index;
    UgEngine::Impl* engine;
    int orderCount = 0;
    OrderEntry order[maxModules];
    bool active = false;
    int voiceTag = 0;
    bool orderDirty = false;
    std::vector<Module*> markStack;
    std::vector<Entry> modules;
    std::vector<Module*> upstream;
    std::vector<int> linked;
    std::vector<int> orderList;
    std::vector<Module*> idTable;
    bool hasFeedback = false;
};
