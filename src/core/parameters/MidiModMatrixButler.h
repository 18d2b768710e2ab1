#pragma once

#include "core/parameters/MidiControlConfig.h"
#include "foundation/notification/AsyncCallback.h"
#include "foundation/notification/ListenerList.h"

#include <atomic>

class MidiControlMap;

/**
    Runs controller learning over a MidiControlMap and offers it to the
    editor's widgets as a MidiControlConfig.

    The audio thread reports every controller it sees through onController();
    while learning is on, the last controller number is kept and, within about
    30 ms, assigned on the message thread to the selected parameter. Learning
    stays on until switched off; controllers seen while it is off change no
    assignment.

    Built, used and destroyed on the message thread, except onController().
*/
class MidiModMatrixButler : public AsyncCallback, public MidiControlConfig
{
public:
    static constexpr int intervalMilliseconds = 30;

    /** The map is not owned and must outlive the butler. */
    explicit MidiModMatrixButler(MidiControlMap& map);
    ~MidiModMatrixButler() override;

    /** Audio thread: no allocation, no lock. */
    void onController(MidiControlId id) noexcept;

    // MidiControlConfig
    void addListener(Listener* listener) override;
    void removeListener(Listener* listener) override;
    MidiControlId getAssignment(int index) const override;
    void setLearning(bool shouldLearn) override;
    bool isLearning() const override;
    void select(int index) override;
    int getSelected() const override;

private:
    /** Message thread: assigns the controller last seen while learning to the
        selected parameter; the timer calls it when the audio thread raised the flag.
    */
    void handleAsyncCallback() override;

    ListenerList<Listener> listeners;
    MidiControlMap& map;
    std::atomic<int> learnedNumber{-1};
    int selected = -1;
    std::atomic<bool> learning{false};

    JUCE_DECLARE_NON_COPYABLE(MidiModMatrixButler)
};
