/*
 * Connects controllers seen on the audio thread with the parameter selected in the editor.
 * onController() leaves a number in an atomic and triggers the callback; handleAsyncCallback()
 * later assigns that number through the map and tells the listeners. The selection is touched on
 * the message thread alone, so it needs no atomic.
 */
#include "core/parameters/MidiModMatrixButler.h"

#include "core/parameters/MidiControlMap.h"

MidiModMatrixButler::MidiModMatrixButler(MidiControlMap& mapToUse)
    : AsyncCallback(intervalMilliseconds), map(mapToUse)
{
}

MidiModMatrixButler::~MidiModMatrixButler() = default;

void MidiModMatrixButler::onController(MidiControlId id) noexcept
{
    if (!learning.load())
        return;

    // Stored before the trigger, so the callback finds this number or a newer one; of several
    // controllers within one interval, the last wins.
    learnedNumber.store(id.number);
    triggerAsync();
}

void MidiModMatrixButler::addListener(Listener* listener)
{
    listeners.add(listener);
}

void MidiModMatrixButler::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

MidiControlId MidiModMatrixButler::getAssignment(int index) const
{
    return map.get(index);
}

void MidiModMatrixButler::setLearning(bool shouldLearn)
{
    if (learning.load() == shouldLearn)
        return;

    learning.store(shouldLearn);

    if (shouldLearn)
        listeners.call([](Listener& l) { l.learningStarted(); });
    else
        listeners.call([](Listener& l) { l.learningStopped(); });
}

bool MidiModMatrixButler::isLearning() const
{
    return learning.load();
}

void MidiModMatrixButler::select(int index)
{
    if (index != selected)
    {
        selected = index;
        listeners.call([index](Listener& l) { l.selectionChanged(index); });
    }

    // Outside the check above, so selecting the same parameter again while learning clears its
    // controller too.
    if (learning.load() && map.has(selected))
    {
        // The copy gives every listener the same index even if one of them selects another
        // parameter.
        const auto cleared = selected;
        map.remove(cleared);
        listeners.call([cleared](Listener& l) { l.assignmentRemoved(cleared); });
    }
}

int MidiModMatrixButler::getSelected() const
{
    return selected;
}

void MidiModMatrixButler::handleAsyncCallback()
{
    const auto number = learnedNumber.load();
    if (selected < 0 || number == -1)
        return;

    const auto id = MidiControlId::controller(number);
    // Turning one knob sends many messages; only the first makes an assignment, the rest end here
    // without publishing a new copy.
    if (map.has(selected) && map.get(selected) == id)
        return;

    const auto index = selected;
    map.assign(id, index);
    listeners.call([id, index](Listener& l) { l.assignmentChanged(id, index); });
}
