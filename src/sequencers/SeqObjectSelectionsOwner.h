#pragma once

#include <vector>

namespace seq
{

class SeqObjectSelection;

/**
    What owns the cell selections of the open editor views of one sequencer:
    each view registers its selection while it lives, so that an undone
    selection change reaches every view. The selections are not owned.
    Message thread.
*/
class SeqObjectSelectionsOwner
{
public:
    virtual ~SeqObjectSelectionsOwner() = default;
    virtual const std::vector<SeqObjectSelection*>& getSelections() const = 0;
};

} // namespace seq
