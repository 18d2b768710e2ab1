/*
 * Picks the controller that goes with an operator on a panel. Slider, combo, toggle button,
 * trigger button, rotary, numeric value and checkbox get a new controller, built from the shared
 * services and the operator. The other kinds get a null pointer, so a caller has to test the
 * result before using it. The methods keep no record of what they made: ownership passes to the
 * caller, and a second call for the same operator builds a second controller.
 */
#include "panel/SubComponentFactoryImpl.h"

#include "operators/panel/ButtonOperators.h"
#include "operators/panel/RotaryOperators.h"
#include "panel/CheckboxController.h"
#include "panel/ComboController.h"
#include "panel/NumericValueController.h"
#include "panel/RotaryController.h"
#include "panel/SliderController.h"
#include "panel/ToggleButtonController.h"
#include "panel/TriggerButtonController.h"

namespace panel
{

// Parameters and members share their names: in services(services) the outer name is the member and
// the inner one the parameter. The body of a method sees the member.
SubComponentFactoryImpl::SubComponentFactoryImpl(const PanelServices& services, RackSettings& rackSettings,
                                                 DashboardSettings& dashboardSettings)
    : services(services), rackSettings(rackSettings), dashboardSettings(dashboardSettings)
{
}

// Null is an ordinary result here, not an error: nothing is thrown or reported, and the unnamed
// parameter shows that the operator is not touched.
std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createSequencerController(Operator&)
{
    return nullptr;
}

std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createArpeggiatorController(Operator&)
{
    return nullptr;
}

std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createXyPadController(XyPad1Operator&)
{
    return nullptr;
}

// The controller is complete on return: its constructor has already looked up the attributes,
// filled the widget and registered its listeners. It keeps references to the operator's
// attributes, so it has to be destroyed before they are.
std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createSliderController(SliderOperator& op)
{
    return std::make_unique<SliderController>(services, op);
}

std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createComboController(ComboOperator& op)
{
    return std::make_unique<ComboController>(services, op);
}

std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createGridController(GridOperator&)
{
    return nullptr;
}

std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createMacroController(MacroOperator&)
{
    return nullptr;
}

std::unique_ptr<SubComponentController>
SubComponentFactoryImpl::createKeyboardController(MidiKeyboardOperator&)
{
    return nullptr;
}

std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createDataController(ConstantTypeOperator&)
{
    return nullptr;
}

std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createTemplateController(TemplateOperator&)
{
    return nullptr;
}

// The four text kinds, graph and panel, multi-line and single-line, are told apart by parameter
// type and method name, though their result is the same null.
std::unique_ptr<SubComponentController>
SubComponentFactoryImpl::createGraphTextController(GraphMultiLineText&)
{
    return nullptr;
}

std::unique_ptr<SubComponentController>
SubComponentFactoryImpl::createGraphLabelController(GraphSingleLineText&)
{
    return nullptr;
}

std::unique_ptr<SubComponentController>
SubComponentFactoryImpl::createPanelTextController(PanelMultiLineText&)
{
    return nullptr;
}

std::unique_ptr<SubComponentController>
SubComponentFactoryImpl::createPanelLabelController(PanelSingleLineText&)
{
    return nullptr;
}

std::unique_ptr<SubComponentController>
SubComponentFactoryImpl::createToggleButtonController(ToggleButtonOperator& op)
{
    return std::make_unique<ToggleButtonController>(services, op);
}

// The names differ on the two sides: a SignalButtonOperator is served by a
// TriggerButtonController.
std::unique_ptr<SubComponentController>
SubComponentFactoryImpl::createTriggerButtonController(SignalButtonOperator& op)
{
    return std::make_unique<TriggerButtonController>(services, op);
}

// The result is returned as the base type, so code that needs the widget itself has to know the
// concrete RotaryController to call getRotary.
std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createRotaryController(RotaryOperator& op)
{
    return std::make_unique<RotaryController>(services, op);
}

// As with the slider, the attributes must outlive the result, whose destructor still takes its
// registrations off them.
std::unique_ptr<SubComponentController>
SubComponentFactoryImpl::createNumericValueController(NumericValueOperator& op)
{
    return std::make_unique<NumericValueController>(services, op);
}

std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createTableController(TableOperator&)
{
    return nullptr;
}

std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createUiRectController(UiRect&)
{
    return nullptr;
}

std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createLedModuleController(LedModule&)
{
    return nullptr;
}

std::unique_ptr<SubComponentController>
SubComponentFactoryImpl::createCheckboxController(CheckboxOperator& op)
{
    return std::make_unique<CheckboxController>(services, op);
}

// Callers get the factory through its interface and need not include the header of the
// implementation. The settings objects are passed on by reference, so the caller keeps owning
// them.
std::unique_ptr<SubComponentFactory> makeSubComponentFactory(const PanelServices& services,
                                                             RackSettings& rackSettings,
                                                             DashboardSettings& dashboardSettings)
{
    return std::make_unique<SubComponentFactoryImpl>(services, rackSettings, dashboardSettings);
}

} // namespace panel
