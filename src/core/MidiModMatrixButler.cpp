/*
 * Binds MIDI controllers to parameter indices by learning. While learning is on, an incoming
 * controller's number is kept in an atomic, and an async callback later assigns it to the selected
 * index in the map. State is changed before listeners are told, so they read the new one. The
 * selection and the listener list are plain members without a lock, so the calls that use them
 * belong on one thread.
 */
#include "core/MidiModMatrixButler.h"

#include "core/MidiControlMap.h"

#include <algorithm>

MidiModMatrixButler::MidiModMatrixButler(MidiControlMap& mapToUse)
    : AsyncCallback(intervalMilliseconds), map(mapToUse)
{
}

MidiModMatrixButler::~MidiModMatrixButler() = default;

void MidiModMatrixButler::onController(MidiControlId id) noexcept
{
    if (!learning.load())
        return;

    // Stored before the trigger so that the callback finds it. Controllers that arrive before the
    // callback runs overwrite one another, and the last one wins.
    learnedNumber.store(id.number);
    triggerAsync();
}

template <typename Call>
void MidiModMatrixButler::notify(Call&& call)
{
    ++notifyDepth;

    // Listeners added meanwhile wait for the next notification; removed ones
    // leave an empty entry, so the indices of the others stay put.
    const auto count = listeners.size();
    for (size_t i = 0; i < count; ++i)
        if (auto* listener = listeners[i])
            call(*listener);

    // A listener may cause another notification from its callback. Only the outermost one
    // compacts, because an inner erase would shift entries under the outer loop.
    if (--notifyDepth == 0 && compactionNeeded)
    {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), nullptr), listeners.end());
        compactionNeeded = false;
    }
}

void MidiModMatrixButler::addListener(Listener* listener)
{
    listeners.push_back(listener);
}

void MidiModMatrixButler::removeListener(Listener* listener)
{
    if (notifyDepth > 0)
    {
        for (auto& entry : listeners)
            if (entry == listener)
            {
                entry = nullptr;
                compactionNeeded = true;
            }
    }
    else
    {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    }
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
        notify([](Listener& l) { l.learningStarted(); });
    else
        notify([](Listener& l) { l.learningStopped(); });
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
        notify([index](Listener& l) { l.selectionChanged(index); });
    }

    // Runs even when the selection did not change: with learning on, selecting index 3 again drops
    // its controller and leaves it free for the next one.
    if (learning.load() && map.has(selected))
    {
        // A listener may select another index during the notification, so the index is held in a
        // local.
        const auto cleared = selected;
        map.remove(cleared);
        notify([cleared](Listener& l) { l.assignmentRemoved(cleared); });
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
    // A moving controller triggers this repeatedly with the same number; without this test each
    // callback would assign and notify again.
    if (map.has(selected) && map.get(selected) == id)
        return;

    const auto index = selected;
    map.assign(id, index);
    notify([id, index](Listener& l) { l.assignmentChanged(id, index); });
}
