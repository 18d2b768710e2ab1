#pragma once

namespace signals
{

/** Something that must hear at once that one of its edits was performed or undone. */
class SignalReceiver
{
public:
    virtual ~SignalReceiver() = default;

    /** Message thread; implementations hand the signal on without blocking (an AtomicFlag). */
    virtual void receiveSignal() = 0;
};

} // namespace signals
