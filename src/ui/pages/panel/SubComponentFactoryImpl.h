#pragma once

#include "patch/operators/SubComponentFactory.h"
#include "ui/pages/panel/PanelServices.h"

class DashboardSettings;
class RackSettings;

namespace panel
{

/**
    The one SubComponentFactory: every create operation builds a fresh
    controller over the editor's services. The graph texts follow the graph's
    RackSettings edit mode, the panel texts and macros the DashboardSettings'
    one. It keeps nothing but these references; the controllers it made hold
    their own copies of the services, so they may outlive it. Message thread.
*/
class SubComponentFactoryImpl : public SubComponentFactory
{
public:
    SubComponentFactoryImpl(const PanelServices& services, RackSettings& rackSettings,
                            DashboardSettings& dashboardSettings);

    std::unique_ptr<SubComponentController> createSequencerController(Operator& op) override;
    std::unique_ptr<SubComponentController> createArpeggiatorController(Operator& op) override;
    std::unique_ptr<SubComponentController> createXyPadController(XyPad1Operator& op) override;
    std::unique_ptr<SubComponentController> createSliderController(SliderOperator& op) override;
    std::unique_ptr<SubComponentController> createComboController(ComboOperator& op) override;
    std::unique_ptr<SubComponentController> createGridController(GridOperator& op) override;
    std::unique_ptr<SubComponentController> createMacroController(MacroOperator& op) override;
    std::unique_ptr<SubComponentController> createKeyboardController(MidiKeyboardOperator& op) override;
    std::unique_ptr<SubComponentController> createDataController(ConstantTypeOperator& op) override;
    std::unique_ptr<SubComponentController> createTemplateController(TemplateOperator& op) override;
    std::unique_ptr<SubComponentController> createGraphTextController(GraphMultiLineText& op) override;
    std::unique_ptr<SubComponentController> createGraphLabelController(GraphSingleLineText& op) override;
    std::unique_ptr<SubComponentController> createPanelTextController(PanelMultiLineText& op) override;
    std::unique_ptr<SubComponentController> createPanelLabelController(PanelSingleLineText& op) override;
    std::unique_ptr<SubComponentController> createToggleButtonController(ToggleButtonOperator& op) override;
    std::unique_ptr<SubComponentController> createTriggerButtonController(SignalButtonOperator& op) override;
    std::unique_ptr<SubComponentController> createRotaryController(RotaryOperator& op) override;
    std::unique_ptr<SubComponentController> createNumericValueController(NumericValueOperator& op) override;
    std::unique_ptr<SubComponentController> createTableController(TableOperator& op) override;
    std::unique_ptr<SubComponentController> createUiRectController(UiRect& op) override;
    std::unique_ptr<SubComponentController> createLedModuleController(LedModule& op) override;
    std::unique_ptr<SubComponentController> createCheckboxController(CheckboxOperator& op) override;

private:
    const PanelServices services;
    RackSettings& rackSettings;
    DashboardSettings& dashboardSettings;
};

/** A new SubComponentFactoryImpl over the services and the two settings sections. */
std::unique_ptr<SubComponentFactory> makeSubComponentFactory(const PanelServices& services,
                                                             RackSettings& rackSettings,
                                                             DashboardSettings& dashboardSettings);

} // namespace panel
