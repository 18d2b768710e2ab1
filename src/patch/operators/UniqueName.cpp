/*
 * Collects the name of every operator in the patch, then leaves the choice to the overload taking
 * a set.
 */
#include "patch/operators/UniqueName.h"

#include "patch/descriptors/ModuleTypeInfo.h"
#include "patch/operators/Operator.h"
#include "patch/Patch.h"

namespace operators
{

juce::String makeUniqueName(int type, const Patch& patch)
{
    std::set<juce::String> names;

    for (auto* op : patch.getAllOperators())
        names.insert(op->getName());

    return makeUniqueName(type, names);
}

} // namespace operators
