#pragma once

#include "ui/mappings/MappableComponent.h"
#include "ui/pages/panel/CheckboxComp.h"
#include "ui/pages/panel/ControllerBase.h"
#include "values/attributes/AttributeRelay.h"

class AttrBool;
class CheckboxOperator;
class ColourProperty;

namespace panel
{

/**
    The checkbox (19): a MappableComponent<CheckboxComp> over the boolean
    "value" and three colours. Every click is a performed, signalling undo
    step of its own. Message thread.
*/
class CheckboxController : public ControllerBase,
                           private AttributeRelay::Listener,
                           private CheckboxComp::Listener
{
public:
    CheckboxController(const PanelServices& services, CheckboxOperator& op);
    ~CheckboxController() override;

    CheckboxComp& getCheckbox() noexcept { return *checkbox; }

private:
    void attributeChanged(PersistableAttribute& changed) override;
    void checkboxChanged(CheckboxComp&, bool checked) override;
    void pushColours();

    CheckboxComp* checkbox;
    AttrBool& value;
    AttributeRelay relay{*this};
    ColourProperty& onBackground;
    ColourProperty& onTick;
    ColourProperty& offBackground;
};

} // namespace panel
