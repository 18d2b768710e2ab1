#include "patch/dataflow/CleanOperatorRtCommand.h"

#include "patch/operators/Operator.h"

CleanOperatorRtCommand::CleanOperatorRtCommand(std::vector<std::unique_ptr<Operator>> removed)
    : operators(std::move(removed))
{
}

CleanOperatorRtCommand::~CleanOperatorRtCommand()
{
    // Only a queue whose audio thread has stopped for good deletes a command it never ran. The
    // operators' pins on the value heap point into them: left behind, the heap's last collection
    // would write its marks into freed memory.
    if (!performed.load(std::memory_order_acquire))
        for (auto& op : operators)
            op->cleanRunState();
}

void CleanOperatorRtCommand::perform()
{
    performed.store(true, std::memory_order_release);

    for (auto& op : operators)
        op->cleanRunState();
}

void CleanOperatorRtCommand::complete()
{
    if (done)
        return;

    done = true;
    operators.clear();
}
