#pragma once

#include "foundation/queues/RtCommand.h"

#include <atomic>
#include <memory>
#include <vector>

class Operator;

/**
    Disposes of operators removed from the patch. Made by the core when it
    rebuilds the runtime snapshot with the operators Patch::takeDeletedOperators()
    handed over. The audio thread empties them (held value, outlet lists,
    arguments, run state) once it has moved past the last snapshot that used
    them; the message thread then destroys them. A command destroyed without its
    completion still destroys them, and one destroyed without being performed (by
    a queue whose audio thread has stopped) empties them first.
*/
class CleanOperatorRtCommand : public rt::Command
{
public:
    /** Message thread; takes the operators. */
    explicit CleanOperatorRtCommand(std::vector<std::unique_ptr<Operator>> removed);
    ~CleanOperatorRtCommand() override;

    /** Audio thread: releases what the operators hold on the real-time pool and the value heap. */
    void perform() override;
    /** Message thread: destroys the operators, once. */
    void complete() override;

private:
    std::vector<std::unique_ptr<Operator>> operators;
    bool done = false;
    std::atomic<bool> performed{false};
};
