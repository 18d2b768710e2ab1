#pragma once

#include "foundation/undo/Accessor.h"
#include "foundation/undo/MeldableAction.h"
#include "foundation/notification/SignalReceiver.h"

#include <memory>

/**
    Wraps an action so that, after a successful perform or undo, a receiver (looked
    up through its accessor at that moment) gets receiveSignal(). A failed inner
    action leaves the receiver alone; exceptions of the inner action or the
    accessor pass on. Melds when both receivers resolve to one object and both inner
    actions meld.
*/
class WrapperAction : public MeldableAction
{
public:
    WrapperAction(std::shared_ptr<AbstractAction> inner,
                  std::shared_ptr<Accessor<signals::SignalReceiver>> receiver);

    bool perform() override;
    bool undo() override;

    bool canMeldWith(const MeldableAction* later) const override;
    void meldWith(const MeldableAction* later) override;

private:
    bool signalIf(bool succeeded);

    std::shared_ptr<AbstractAction> inner;
    std::shared_ptr<Accessor<signals::SignalReceiver>> receiver;
};

/** A new, unperformed WrapperAction. */
std::shared_ptr<AbstractAction>
makeSignallingAction(std::shared_ptr<AbstractAction> inner,
                     std::shared_ptr<Accessor<signals::SignalReceiver>> receiver);
