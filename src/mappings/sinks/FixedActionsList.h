#pragma once

#include "mappings/base/Actions.h"

namespace controller
{

/**
    A list of named actions fixed when its sink is made: the sink holds it by
    value and hands it out by const reference, so it lives exactly as long as the
    sink. Immutable, so any thread may read it.

    The defaults are not checked against the number of names.
*/
class FixedActionsList : public Actions
{
public:
    FixedActionsList(const juce::StringArray& names, int defaultRole0, int defaultRole1, int defaultRole2);

    int getNumActions() const override;

    /** An empty text for an index outside 0 to getNumActions() - 1. */
    juce::String getName(int index) const override;

    /** The stored default of role 0, 1 or 2; the role is not checked. */
    int getDefault(int role) const override;

private:
    juce::StringArray names;
    int defaults[3];
};

} // namespace controller
