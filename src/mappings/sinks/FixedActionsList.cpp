/*
 * Keeps its own copy of the names and three default action indices, and answers the queries from
 * them.
 */
#include "mappings/sinks/FixedActionsList.h"

namespace controller
{

FixedActionsList::FixedActionsList(const juce::StringArray& actionNames, int defaultRole0, int defaultRole1,
                                   int defaultRole2)
    : names(actionNames), defaults{defaultRole0, defaultRole1, defaultRole2}
{
}

int FixedActionsList::getNumActions() const
{
    return names.size();
}

juce::String FixedActionsList::getName(int index) const
{
    // juce::StringArray checks the range in this operator, so no test is needed here.
    return names[index];
}

int FixedActionsList::getDefault(int role) const
{
    return defaults[role];
}

} // namespace controller
