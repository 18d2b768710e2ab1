#pragma once

#include "foundation/text/LexicalConverter.h"

namespace controller
{

/**
    What a processor tells the mappings about its parameters beyond their
    values: which are on/off switches and how values are shown as text. The
    mixer's built-in nodes implement it; hosted plug-ins do not.
*/
class ParameterKinds
{
public:
    virtual ~ParameterKinds() = default;

    /** True when the parameter is driven as an on/off switch. */
    virtual bool isParameterToggle(int index) const = 0;

    /** Shared and never freed; may be null. */
    virtual const LexicalConverter<double>* getParameterConverter(int index) const = 0;
};

} // namespace controller
