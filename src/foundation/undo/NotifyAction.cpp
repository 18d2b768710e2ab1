/*
 * Forwards perform, undo and melding to an inner action and broadcasts once after each of the
 * first two; melding itself sends nothing.
 */
#include "foundation/undo/NotifyAction.h"

NotifyAction::NotifyAction(Broadcaster& broadcasterToUse, std::shared_ptr<AbstractAction> innerAction)
    : broadcaster(broadcasterToUse), inner(std::move(innerAction))
{
}

bool NotifyAction::perform()
{
    // The result is kept until after the broadcast, so listeners that read the model see it as the
    // inner action left it.
    const auto result = inner->perform();
    broadcaster.broadcast();
    return result;
}

bool NotifyAction::undo()
{
    const auto result = inner->undo();
    broadcaster.broadcast();
    return result;
}

bool NotifyAction::canMeldWith(const MeldableAction* later) const
{
    auto* other = dynamic_cast<const NotifyAction*>(later);

    if (other == nullptr || other->inner == nullptr)
        return false;

    auto* mine = dynamic_cast<const MeldableAction*>(inner.get());
    auto* theirs = dynamic_cast<const MeldableAction*>(other->inner.get());

    return mine != nullptr && theirs != nullptr && mine->canMeldWith(theirs);
}

void NotifyAction::meldWith(const MeldableAction* later)
{
    // The later wrapper is only read: its inner action is absorbed into this one, whose
    // broadcaster stays in use.
    auto& other = dynamic_cast<const NotifyAction&>(*later);
    dynamic_cast<MeldableAction&>(*inner).meldWith(dynamic_cast<const MeldableAction*>(other.inner.get()));
}

std::unique_ptr<AbstractAction> makeNotifyAction(Broadcaster& broadcaster,
                                                 std::shared_ptr<AbstractAction> inner)
{
    return std::make_unique<NotifyAction>(broadcaster, std::move(inner));
}
