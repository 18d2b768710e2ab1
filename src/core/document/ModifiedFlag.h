#pragma once

#include "foundation/undo/UndoHistory.h"

#include <juce_core/juce_core.h>

#include <atomic>

class AsyncCallback;

/**
    Whether the document differs from its file. Any thread may write it (the
    audio thread does through host-parameter changes): the value is one atomic
    byte, sequentially consistent, never behind a lock. A change raises the
    owner's pending flag, whose listeners then run on the message thread.
*/
class ModifiedFlag : public UndoHistory::ModifiedFlag
{
public:
    /** The owner is not owned and may be null (nobody is told). */
    explicit ModifiedFlag(AsyncCallback* owner);

    bool isSet() const override;

    /** Does nothing when the value is unchanged. */
    void set(bool modified) override;

private:
    AsyncCallback* owner;
    std::atomic<bool> value{false};

    JUCE_DECLARE_NON_COPYABLE(ModifiedFlag)
};
