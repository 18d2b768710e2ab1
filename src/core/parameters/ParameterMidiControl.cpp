/*
 * Connects incoming controller messages to host parameters: each goes to the learning butler and
 * then to the control map, which sets parameters through the changer. Stored assignments are tied
 * to parameter names, so names have to be configured before load and still be there at save.
 */
#include "core/parameters/ParameterMidiControl.h"

#include "core/parameters/ParameterManager.h"
#include "foundation/parameters/ParameterChanger.h"

ParameterMidiControl::ParameterMidiControl(ParameterChanger& changer)
{
    map.setApply([&changer](int index, int samplePosition, float value)
                 { changer.changeParameter(index, samplePosition, value); });
}

juce::StringArray ParameterMidiControl::namesOf(const ParameterManager& manager)
{
    juce::StringArray names;
    for (int i = 0; i < manager.getCount(); ++i)
        names.add(manager.getName(i));
    return names;
}

void ParameterMidiControl::load(const juce::PropertySet* settings, const ParameterManager& manager)
{
    map.replaceAll(MidiControlMap::loadAssignments(settings, namesOf(manager)));
}

void ParameterMidiControl::save(juce::PropertySet* settings, const ParameterManager& manager) const
{
    map.saveAssignments(namesOf(manager), settings);
}

void ParameterMidiControl::handleController(int samplePosition, int number, int value) noexcept
{
    const auto id = MidiControlId::controller(number);
    butler.onController(id);
    // The full controller range maps onto 0..1: 127 gives 1 and 0 gives 0.
    map.dispatch(samplePosition, id, static_cast<float>(value) / 127.0f);
}
