/*
 * Builds a real Patch whose four step sequencer types are made as stubs, so that pattern views can
 * be tested on real pattern containers without the sequencers' playback. SequencerPatch registers
 * one creator for each type with the factory; add() then has the patch create the operator through
 * it and returns the stub. The test sets the playing index and reads back the queue calls the stub
 * recorded.
 */
#pragma once

#include "mappings/base/Range.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/Patch.h"
#include "patch/descriptors/TypeId.h"
#include "patterns/PatternKinds.h"
#include "patterns/Patterns.h"
#include "support/OperatorEngine.h"
#include "support/SequencerDefaults.h"
#include "support/SequencerRanges.h"
#include "values/attributes/PodAttrBase.h"

#include <memory>

namespace testsupport
{

/**
    A step sequencer of type 1 to 4 as the patterns' views see it: an operator
    with its patterns of the type's kind, the aux kind's "Aux1Range", the
    pattern conduct and the playing and queued indices a test sets.
*/
class StubSequencer : public Operator, public SequencerDefaults
{
public:
    StubSequencer(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
        : Operator(id, serial, type, parent, common)
    {
        // The ranges come from a static set shared by all stubs, so the pointers handed to the
        // containers stay valid however long a stub lives.
        const auto r = SequencerRanges::get().ranges();

        switch (type)
        {
        case operators::types::monoStepSequencer:
            container = std::make_unique<MonoStepSequencerPatterns>(id, nullptr, r);
            break;
        case operators::types::auxStepSequencer:
            container = std::make_unique<AuxStepSequencerPatterns>(id, nullptr, r);
            // Only the aux type gets this attribute; auxRange stays null for the other three.
            auxRange = addPersistable("Aux1Range", std::make_unique<controller::Range>(0, 100, 1));
            break;
        case operators::types::polyStepSequencer:
            container = std::make_unique<PolyStepSequencerPatterns>(id, nullptr, r);
            break;
        default:
            container = std::make_unique<GridStepSequencerPatterns>(id, nullptr, r);
            break;
        }

        // Sets the base class's pointer, so getPatterns() returns this container instead of null;
        // ownership stays with the stub.
        patterns = container.get();
        enabled = addPersistable("enabled", std::make_unique<AttrBool>(true));
    }

    // Queueing only records the index. The playing index does not follow, so a test that wants the
    // change to take effect sets it itself.
    void queuePatternChange(int index) override { changes.push_back(index); }
    void queuePatternStart(int index) override { starts.push_back(index); }
    int currentPatternIndex() const override { return playing; }

    Patterns& getContainer() { return *container; }

    int playing = -1;
    std::vector<int> changes, starts;
    controller::Range* auxRange = nullptr;
    AttrBool* enabled = nullptr;

private:
    std::unique_ptr<Patterns> container;
};

/** A patch whose factory makes stub step sequencers of the four types. */
struct SequencerPatch
{
    // Fills in the same real-time parts as OperatorEngine::services() except the random generator,
    // and does so before the factory is built from them.
    SequencerPatch()
    {
        services.realTime.pool = &engine.pool;
        services.realTime.values = &engine.factory;
        services.realTime.console = &engine.console;
        services.realTime.argumentsPending = &engine.argumentsPending;
        factory = std::make_unique<OperatorFactoryImpl>(services);

        // Relies on the four type ids being consecutive, from the mono sequencer's to the grid
        // sequencer's.
        for (int type = operators::types::monoStepSequencer; type <= operators::types::gridStepSequencer;
             ++type)
            factory->setCreator(type, create);

        patch.setFactory(factory.get());
    }

    // The serial comes from the patch itself. The result is null if the patch returns no operator
    // or one that is not a StubSequencer.
    StubSequencer* add(operators::TypeId type, int id)
    {
        return dynamic_cast<StubSequencer*>(
            patch.createAndActivateOperator(id, patch.nextSerial(), type, 0, -1, 0, 0, nullptr));
    }

    static std::unique_ptr<Operator> create(int id, int serial, operators::TypeId type, Operator* parent,
                                            const CommonOpObjs& common, const OperatorServices&)
    {
        return std::make_unique<StubSequencer>(id, serial, type, parent, common);
    }

    // Members are destroyed in reverse order: the patch with its operators goes first, then the
    // factory it points to, and last the engine whose pool and value factory they were given.
    OperatorEngine engine;
    OperatorServices services;
    std::unique_ptr<OperatorFactoryImpl> factory;
    Patch patch{nullptr, nullptr};
};

} // namespace testsupport
