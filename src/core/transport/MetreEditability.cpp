/*
 * Both answers combine the wrapper type with the map's size; an empty map fails too, since exactly
 * one entry is required.
 */
#include "core/transport/MetreEditability.h"

#include "core/WrapperType.h"
#include "timing/time/Metre.h"

bool isTempoEditableInApp(const Metre& metre)
{
    return isStandaloneWrapper() && metre.getTempos().size() == 1;
}

bool isMetreEditableInApp(const Metre& metre, bool internalSync)
{
    return (isStandaloneWrapper() || internalSync) && metre.getTimeSignatures().size() == 1;
}
