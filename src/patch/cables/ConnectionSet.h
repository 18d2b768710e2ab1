#pragma once

#include "patch/cables/CableId.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class Connection;
class Patch;

/**
    The runtime records of the patch's cables: one Connection per cable that
    should carry values, kept across snapshot rebuilds while its cable stays
    (so that its held-note counts survive), retired when the cable goes and
    freed once the audio thread has marked it finished.

    Message thread only (the clean-up job frees under the message manager
    lock). The set owns every record, live or retired.
*/
class ConnectionSet
{
public:
    ConnectionSet() = default;
    /** Frees every live and retired record. */
    ~ConnectionSet();

    ConnectionSet(const ConnectionSet&) = delete;
    ConnectionSet& operator=(const ConnectionSet&) = delete;

    /**
        Makes the live records match the cables: records of cables no longer
        present are retired and returned (the caller posts them to the audio
        thread as one batch), present ones get their operators' current
        addresses, new ones are made. Every cable names two operators of the
        patch; a cable whose operators are missing is skipped.
    */
    std::vector<Connection*> update(const std::vector<patch::CableId>& cables, Patch& patch);

    /** Frees the retired records the audio thread has marked finished. */
    void freeFinished();

    /**
        The cables between send and receive modules of the same kind and the
        same "label" text on one level, which have no drawn cable.
    */
    std::vector<patch::CableId> findImplicitCables(Patch& patch) const;

    /** The live record of a cable, null when there is none. */
    Connection* find(const patch::CableId& cable) const;

    /** The live records, ordered by address. */
    const std::set<Connection*>& getLive() const noexcept { return live; }
    int getNumRetired() const noexcept { return static_cast<int>(retired.size()); }

private:
    std::set<Connection*> live;
    std::map<patch::CableId, Connection*> byCable;
    std::vector<Connection*> retired;
};
