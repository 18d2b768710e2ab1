/*
 * Provides the factory with a creator for each step sequencer kind and for the arpeggiator.
 * Registration stores plain functions under type ids; when one is called, it copies the service
 * pointers its operator needs out of the shared OperatorServices and builds the operator with
 * them. A creator answers null when there is no random generator.
 */
#include "sequencers/SequencerOperators.h"

#include "patch/operators/OperatorFactoryImpl.h"
#include "sequencers/ArpeggiatorOperator.h"
#include "sequencers/AuxStepSequencerOperator.h"
#include "sequencers/GridStepSequencerOperator.h"
#include "sequencers/MonoStepSequencerOperator.h"
#include "sequencers/PolyStepSequencerOperator.h"

namespace sequencers
{

namespace
{
// One template serves the four step sequencers because they share StepSequencerOperator::Services.
// The test for a generator must stay ahead of make_unique, since the base constructor dereferences
// s.random to bind its reference.
template <class Kind>
std::unique_ptr<Operator> create(int id, int serial, operators::TypeId type, Operator* parent,
                                 const CommonOpObjs& common, const OperatorServices& services)
{
    StepSequencerOperator::Services s;
    s.refresh = services.core.refresh;
    s.jobs = services.core.jobs;
    s.signature = services.realTime.signature;
    s.playlist = services.document.playlist;
    s.random = services.realTime.random;
    s.scales = services.document.scales;
    s.patch = services.document.patch;

    // Every sequencer draws from the core's generator; without one there is no sequencer.
    if (s.random == nullptr)
        return nullptr;

    return std::make_unique<Kind>(id, serial, type, parent, common, s);
}

// Stands apart from the template because ArpeggiatorOperator has a Services struct of its own,
// filled here with four pointers instead of seven.
std::unique_ptr<Operator> createArpeggiator(int id, int serial, operators::TypeId type, Operator* parent,
                                            const CommonOpObjs& common, const OperatorServices& services)
{
    ArpeggiatorOperator::Services s;
    s.refresh = services.core.refresh;
    s.scales = services.document.scales;
    s.random = services.realTime.random;
    s.patch = services.document.patch;

    if (s.random == nullptr)
        return nullptr;

    return std::make_unique<ArpeggiatorOperator>(id, serial, type, parent, common, s);
}
} // namespace

void registerSequencerOperators(OperatorFactoryImpl& factory)
{
    factory.setCreator(MonoStepSequencerOperator::typeId, create<MonoStepSequencerOperator>);
    factory.setCreator(AuxStepSequencerOperator::typeId, create<AuxStepSequencerOperator>);
    factory.setCreator(PolyStepSequencerOperator::typeId, create<PolyStepSequencerOperator>);
    factory.setCreator(GridStepSequencerOperator::typeId, create<GridStepSequencerOperator>);
    factory.setCreator(ArpeggiatorOperator::typeId, createArpeggiator);
}

} // namespace sequencers
