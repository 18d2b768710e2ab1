/*
 * Plays steps that carry aux values and no notes: playStep adds the operator's modifier to the
 * pattern's probability row, and emitAuxValues runs when the sum passes. The constructor creates
 * the attributes, hands the pattern collection to the base class and registers the two probability
 * inlets. Values arriving there go through doReceive, which sets the modifier on the operator or
 * writes the row of the currently resolved pattern, the two places playStep reads from.
 */
#include "sequencers/AuxStepSequencerOperator.h"

#include "patch/operators/OperatorVisitor.h"
#include "patch/pins/Pins.h"
#include "patterns/PatternKinds.h"
#include "patterns/Patterns.h"
#include "sequencers/InletTable.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"
#include "values/grids/RowAttr.h"
#include "values/heap/Object.h"
#include "values/heap/ValueFunctions.h"
#include "values/pins/OptionalPinCategories.h"

#include <algorithm>

AuxStepSequencerOperator::AuxStepSequencerOperator(int id, int serial, operators::TypeId type,
                                                   Operator* parent, const CommonOpObjs& common,
                                                   const Services& services)
    : StepSequencerOperator(id, serial, type, parent, common, services)
{
    // addPersistable takes the unique_ptr and returns a plain pointer, so the members do not own
    // their attributes.
    probabilityModAttr = addPersistable("probabilityMod", std::make_unique<CnAttrInt>(0, -100, 100));
    selectedCvAttr = addPersistable("selectedCv", std::make_unique<AttrInt>(0));

    auto kindPatterns = std::make_unique<AuxStepSequencerPatterns>(id, services.refresh, getPatternRanges());

    getPropertiesSettings()->addDefaultOpenGroup("Aux 1");
    selectedCvAttr->addNotifier(std::make_unique<SyncNotifier>());
    applyOptionalPins();
    // The move leaves kindPatterns empty, so later code reaches the collection through
    // getPatterns(), as setupControllerSinks does below.
    attachPatterns(std::move(kindPatterns));

    auto& pins = optionalPins();
    pins.addCategory("Probability Row", false)
        .addPin(probabilityRowInlet, true, "probability row", Pins::data, 0);
    addChangesInlet(probabilityRowInlet, "probability row", 0);
    pins.addCategory("+Probability", false).addPin(probabilityModInlet, true, "+probability", Pins::data, 0);
    addIntegerInlet(probabilityModInlet, "+probability");
    insertInletsBefore(aux1RowInlet, {probabilityRowInlet});
    insertInletsBefore(playStepInlet, {probabilityModInlet});

    probabilityModAttr->addNotifier(std::make_unique<AsyncNotifier>(services.refresh));
    setupControllerSinks(*getPatterns());
}

void AuxStepSequencerOperator::playStep(std::int64_t, const StepEvent& event, Pattern& pattern,
                                        dataflow::CallState* state)
{
    auto* aux = dynamic_cast<AuxStepSequencerPattern*>(&pattern);
    if (aux == nullptr)
        return;

    // The modifier shifts the row value before the test: a row value of 70 with a modifier of -20
    // is tested as 50.
    if (passesProbability(aux->probabilityRow()->getValue(event.step) + probabilityModAttr->getValue()))
        emitAuxValues(pattern, event.step, state);
}

bool AuxStepSequencerOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    if (inlet == probabilityModInlet)
    {
        sequencers::setIfChanged(*probabilityModAttr, sequencers::inletInt(value));
        return true;
    }

    if (inlet == probabilityRowInlet)
    {
        // Rows belong to the pattern, so the write goes to whichever one the resolver returns now.
        // When that is no aux pattern the value is dropped and still counts as handled; otherwise
        // the result of writeRow decides.
        auto* aux = dynamic_cast<AuxStepSequencerPattern*>(getResolver().resolve());
        return aux == nullptr || writeRow(aux->probabilityRow(), "probability row", value);
    }

    return StepSequencerOperator::doReceive(inlet, value, state);
}

AuxStepSequencerPatterns& AuxStepSequencerOperator::getKindPatterns()
{
    // attachPatterns() took the kind's own collection in the constructor.
    return static_cast<AuxStepSequencerPatterns&>(*getPatterns());
}

int AuxStepSequencerOperator::accept(OperatorVisitor& visitor)
{
    return visitor.visitSequencer(*this);
}
