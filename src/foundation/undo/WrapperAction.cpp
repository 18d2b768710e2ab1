/*
 * Passes the inner action's result through signalIf(), which signals on success and returns the
 * result unchanged, so that perform() and undo() follow one rule.
 */
#include "foundation/undo/WrapperAction.h"

WrapperAction::WrapperAction(std::shared_ptr<AbstractAction> innerAction,
                             std::shared_ptr<Accessor<signals::SignalReceiver>> receiverAccessor)
    : inner(std::move(innerAction)), receiver(std::move(receiverAccessor))
{
}

bool WrapperAction::perform()
{
    return signalIf(inner->perform());
}

bool WrapperAction::undo()
{
    return signalIf(inner->undo());
}

bool WrapperAction::signalIf(bool succeeded)
{
    // The lookup comes after the inner action has run, so a receiver that this action has just
    // re-created is found.
    if (succeeded)
        receiver->get()->receiveSignal();

    return succeeded;
}

bool WrapperAction::canMeldWith(const MeldableAction* later) const
{
    auto* other = dynamic_cast<const WrapperAction*>(later);

    if (other == nullptr)
        return false;

    // The live objects are compared, not the accessors, so two accessors for one receiver can
    // still meld. get() throws for a receiver that is gone, which UndoHistory counts as no meld.
    if (receiver->get() != other->receiver->get())
        return false;

    const auto* mine = inner->asMeldable();
    const auto* theirs = other->inner->asMeldable();

    return mine != nullptr && theirs != nullptr && mine->canMeldWith(theirs);
}

void WrapperAction::meldWith(const MeldableAction* later)
{
    auto& other = dynamic_cast<const WrapperAction&>(*later);
    // Neither asMeldable() result is null here, because canMeldWith() has returned true before.
    inner->asMeldable()->meldWith(other.inner->asMeldable());
}

std::shared_ptr<AbstractAction>
makeSignallingAction(std::shared_ptr<AbstractAction> inner,
                     std::shared_ptr<Accessor<signals::SignalReceiver>> receiver)
{
    return std::make_shared<WrapperAction>(std::move(inner), std::move(receiver));
}
