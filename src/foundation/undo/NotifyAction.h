#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/undo/MeldableAction.h"

#include <memory>

/**
    Wraps an action so that a broadcaster broadcasts after each perform and undo,
    whatever the inner result was (an exception from the inner action passes on
    without a broadcast). Melds when both inner actions meld; the broadcasters are
    not compared. Around an action that is not meldable it never melds.
*/
class NotifyAction : public MeldableAction
{
public:
    /** The broadcaster is not owned and must outlive the action. */
    NotifyAction(Broadcaster& broadcaster, std::shared_ptr<AbstractAction> inner);

    bool perform() override;
    bool undo() override;

    bool canMeldWith(const MeldableAction* later) const override;
    void meldWith(const MeldableAction* later) override;

private:
    Broadcaster& broadcaster;
    std::shared_ptr<AbstractAction> inner;
};

/** A new, unperformed NotifyAction. */
std::unique_ptr<AbstractAction> makeNotifyAction(Broadcaster& broadcaster,
                                                 std::shared_ptr<AbstractAction> inner);
