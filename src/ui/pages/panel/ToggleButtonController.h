#pragma once

#include "ui/mappings/MappableComponent.h"
#include "ui/pages/panel/ControllerBase.h"
#include "ui/pages/panel/TavToggleButton.h"
#include "values/attributes/AttributeRelay.h"

class AttrBool;
class ToggleButtonOperator;

namespace panel
{

/**
    The toggle button (53): a MappableComponent<TavToggleButton> over the
    boolean "value" and eleven style attributes. Each click flips the value as
    a performed, signalling step; flips within the history's meld window meld
    into one. Message thread.
*/
class ToggleButtonController : public ControllerBase,
                               private AttributeRelay::Listener,
                               private mivo::ToggleButton::Listener
{
public:
    ToggleButtonController(const PanelServices& services, ToggleButtonOperator& op);
    ~ToggleButtonController() override;

    TavToggleButton& getButton() noexcept { return *button; }

private:
    void attributeChanged(PersistableAttribute& changed) override;
    void toggleStateChanged(mivo::ToggleButton*, bool on) override;
    void pushStyle();

    TavToggleButton* button;
    AttributeRelay relay{*this};
    std::shared_ptr<TypedAccessor<AttrBool>> valueAccessor;
    AttrBool& value;
};

} // namespace panel
