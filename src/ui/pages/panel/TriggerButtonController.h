#pragma once

#include "ui/mappings/MappableComponent.h"
#include "ui/pages/panel/ControllerBase.h"
#include "ui/pages/panel/TavPushButton.h"
#include "values/attributes/AttributeRelay.h"

class SignalButtonOperator;

namespace panel
{

/**
    The momentary button (147): a MappableComponent<TavPushButton> whose press
    and release go straight to the operator, which sends them on its next
    tick. Nothing is recorded for undo. Message thread.
*/
class TriggerButtonController : public ControllerBase,
                                private mivo::PushButton::Listener,
                                private AttributeRelay::Listener
{
public:
    TriggerButtonController(const PanelServices& services, SignalButtonOperator& op);
    ~TriggerButtonController() override;

    TavPushButton& getButton() noexcept { return *button; }

private:
    void pushButtonDown(mivo::PushButton*) override;
    void pushButtonUp(mivo::PushButton*) override;
    void attributeChanged(PersistableAttribute&) override { pushStyle(); }
    void pushStyle();

    TavPushButton* button;
    SignalButtonOperator& buttonOp;
    AttributeRelay relay{*this};
};

} // namespace panel
