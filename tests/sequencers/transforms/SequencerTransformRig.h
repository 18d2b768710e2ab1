/*
 * Sets up a patch with working sequencer operators so that transform tests can edit patterns and
 * undo the edits. The constructor connects scales, services, factory and patch; after that, add
 * and addArpeggiator create operators in the patch, and applyByName runs a transform from such an
 * operator's own list on a selection.
 */
#pragma once

#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/Patch.h"
#include "patterns/Patterns.h"
#include "sequencers/ArpeggiatorOperator.h"
#include "sequencers/RowIds.h"
#include "sequencers/SequencerOperators.h"
#include "sequencers/StepSequencerOperator.h"
#include "sequencers/transforms/Transform.h"
#include "sequencers/transforms/TransformsImpl.h"
#include "support/OperatorEngine.h"
#include "timing/scales/Scales.h"
#include "timing/scales/ScalesConduit.h"

#include <memory>
#include <random>

namespace transformtest
{

/** Real step sequencers of every kind in a patch, so that undo actions find them by id. */
struct SequencerTransformRig
{
    // The order matters: the scales are filled before the conduit takes them, and the services get
    // the patch and the conduit before the factory is built from them. The patch receives its
    // factory last, once the operator types are registered.
    SequencerTransformRig()
    {
        scales.addBuiltInScales();
        conduit = std::make_unique<scale::ScalesConduit>(scales);
        conduit->takeNewest();

        auto services = engine.services(random);
        services.document.patch = &patch;
        services.document.scales = conduit.get();
        factory = std::make_unique<OperatorFactoryImpl>(services);
        sequencers::registerSequencerOperators(*factory);
        patch.setFactory(factory.get());
    }

    // Null when the type does not create a step sequencer, so callers check the result. The id
    // must be new within this patch.
    StepSequencerOperator* add(operators::TypeId type, int id)
    {
        return dynamic_cast<StepSequencerOperator*>(
            patch.createAndActivateOperator(id, patch.nextSerial(), type, 0, -1, 0, 0, nullptr));
    }

    ArpeggiatorOperator* addArpeggiator(int id)
    {
        return dynamic_cast<ArpeggiatorOperator*>(patch.createAndActivateOperator(
            id, patch.nextSerial(), operators::types::arpeggiator, 0, -1, 0, 0, nullptr));
    }

    testsupport::OperatorEngine engine;
    // A fixed seed keeps runs repeatable.
    std::mt19937 random{1};
    scale::Scales scales;
    std::unique_ptr<scale::ScalesConduit> conduit;
    // The patch goes before its factory.
    std::unique_ptr<OperatorFactoryImpl> factory;
    // Built without a factory, because the factory's services need the patch's address first.
    Patch patch{nullptr, nullptr};
};

/** Applies a transform of the sequencer by name as the editor does; empty when there is nothing to do. */
template <class Op>
std::optional<transform::TransformOutcome>
applyByName(Op& op, const juce::String& name, const CellRegionList& cells, int numSteps, int editScope,
            int insertMode, juce::String& clipboard, const juce::XmlElement* settings = nullptr)
{
    // The name must match a menu entry exactly, as create answers null otherwise and the next
    // statement dereferences it. The variable may share its name with the namespace, since a
    // lookup before :: ignores variables.
    const auto transform = op.getTransforms().create(name);
    return transform::applyTransform(*transform, op.getTransformItemSource(),
                                     CellRegionList::clipToSteps(cells, numSteps), numSteps, editScope,
                                     insertMode, clipboard, settings);
}

} // namespace transformtest
