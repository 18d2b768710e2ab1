#include "patch/dataflow/CleanOperatorRtCommand.h"

#include "patch/operators/Operator.h"

CleanOperatorRtCommand::CleanOperatorRtCommand(std::vector<std::unique_ptr<Operator>> removed)
    : operators(std::move(removed))
{
}

CleanOperatorRtCommand::~CleanOperatorRtCommand() = default;

void CleanOperatorRtCommand::perform()
{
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
