#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/pages/panel/ControllerBase.h"
#include "values/attributes/AttributeRelay.h"

class AttrBool;
class CnAttrInt;
class ColourProperty;
class DashboardSettings;
class MacroOperator;

namespace panel
{

/**
    The rectangle inside which the panel places a macro's inner controls:
    filled and outlined as the macro says, and, while the panel is in edit
    mode, with a dashed outline over its children so that an empty macro can
    still be found. Message thread.
*/
class MacroUi : public juce::Component, private AttributeRelay::Listener, private Broadcaster::Listener
{
public:
    MacroUi(Operator& op, DashboardSettings& settings);
    ~MacroUi() override;

    bool isInEditMode() const noexcept { return editFlag; }
    /** How often a settings broadcast repainted it: only edit-mode changes do. */
    int getEditRepaints() const noexcept { return editRepaints; }

    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;

private:
    void attributeChanged(PersistableAttribute&) override { repaint(); }
    void broadcasterChanged(Broadcaster&) override;

    AttrBool& isFilled;
    ColourProperty& fillColour;
    AttrBool& isStroked;
    ColourProperty& strokeColour;
    CnAttrInt& strokeThickness;
    AttributeRelay relay{*this};
    DashboardSettings& settings;
    bool editFlag;
    int editRepaints = 0;
};

/** The macro (14): a MacroUi; it commits nothing. */
class MacroController : public ControllerBase
{
public:
    MacroController(const PanelServices& services, MacroOperator& op, DashboardSettings& settings);

    MacroUi& getMacro() noexcept { return *macro; }

private:
    MacroUi* macro;
};

} // namespace panel
