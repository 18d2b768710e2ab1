/*
 * Looks up a sequencer's patterns in a patch by operator id on each call, giving null as soon as a
 * step fails.
 */
#include "patterns/PatternAccessors.h"

#include "patch/operators/Operator.h"
#include "patch/Patch.h"
#include "patterns/RtPlaylist.h"

namespace
{

Patterns* findPatterns(const Patch& patch, int operatorId)
{
    // A null operator casts to null, so one check covers both a missing and a wrong-typed
    // operator.
    auto* sequencer = dynamic_cast<pattern::RtPlaylist::Sequencer*>(patch.findOperator(operatorId));
    return sequencer != nullptr ? sequencer->getPatterns() : nullptr;
}

} // namespace

Patterns* PatternsAccessor::get() const
{
    return findPatterns(patch, operatorId);
}

Pattern* findPattern(const Patch* patch, int operatorId, int index)
{
    auto* patterns = patch != nullptr ? findPatterns(*patch, operatorId) : nullptr;
    return patterns != nullptr ? patterns->find(index) : nullptr;
}
