#pragma once

#include "patch/clips/Arrangement.h"
#include "foundation/undo/Accessor.h"
#include "patch/Patch.h"
#include "patterns/Patterns.h"
#include "patterns/RtPlaylist.h"
#include "sequencers/SeqObjectSelectionsOwner.h"

/**
    How undo actions and editors reach a step sequencer's timeline clips and
    its editor selections: by (patch, operator id), looked up on every use, so
    that they follow a sequencer deleted and brought back by undo. Null when no
    operator has the id (or, for the selections, when it owns none). Message thread.
*/
class ArrangementAccessor : public Accessor<arrange::Arrangement>
{
public:
    ArrangementAccessor(Patch& p, int id) noexcept : patch(p), operatorId(id) {}

    arrange::Arrangement* get() const override
    {
        auto* sequencer = dynamic_cast<pattern::RtPlaylist::Sequencer*>(patch.findOperator(operatorId));
        auto* patterns = sequencer != nullptr ? sequencer->getPatterns() : nullptr;
        return patterns != nullptr ? &patterns->getArrangement() : nullptr;
    }

private:
    Patch& patch;
    int operatorId;
};

namespace seq
{

class SeqObjectSelectionsOwnerAccessor : public Accessor<SeqObjectSelectionsOwner>
{
public:
    SeqObjectSelectionsOwnerAccessor(int id, Patch& p) noexcept : operatorId(id), patch(p) {}

    SeqObjectSelectionsOwner* get() const override
    {
        return dynamic_cast<SeqObjectSelectionsOwner*>(patch.findOperator(operatorId));
    }

private:
    int operatorId;
    Patch& patch;
};

} // namespace seq
