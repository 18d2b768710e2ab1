/*
 * Binds operator types to concrete controllers, so that code holding the SubComponentFactory
 * interface can create them without knowing their classes. Each create method allocates a
 * controller from the stored services and the given operator and passes ownership to the caller.
 * They differ in the class they pick and in whether they add a settings reference or a fixed flag.
 * Nothing is cached: two calls with the same operator give two separate controllers.
 */
#include "ui/pages/panel/SubComponentFactoryImpl.h"

#include "operators/MacroOperator.h"
#include "operators/panel/ButtonOperators.h"
#include "operators/panel/ConstantTypeOperator.h"
#include "operators/panel/DecorationOperators.h"
#include "operators/panel/GridOperator.h"
#include "operators/panel/MidiKeyboardOperator.h"
#include "operators/panel/RotaryOperators.h"
#include "operators/panel/TableOperator.h"
#include "operators/panel/TemplateOperator.h"
#include "operators/panel/XyPad1Operator.h"
#include "ui/pages/panel/CheckboxController.h"
#include "ui/pages/panel/ComboController.h"
#include "ui/pages/panel/InlineTextController.h"
#include "ui/pages/panel/MacroController.h"
#include "ui/pages/panel/MultiValueControllers.h"
#include "ui/pages/panel/NumericValueController.h"
#include "ui/pages/panel/RotaryController.h"
#include "ui/pages/panel/SequencerControllers.h"
#include "ui/pages/panel/ShapeControllers.h"
#include "ui/pages/panel/SliderController.h"
#include "ui/pages/panel/TableController.h"
#include "ui/pages/panel/TextControllers.h"
#include "ui/pages/panel/ToggleButtonController.h"
#include "ui/pages/panel/TriggerButtonController.h"

namespace panel
{

// The services are copied into a member, while both settings stay references and must outlive the
// factory's use of them. In the initialiser list the name in brackets is the parameter, not the
// member of the same name.
SubComponentFactoryImpl::SubComponentFactoryImpl(const PanelServices& services, RackSettings& rackSettings,
                                                 DashboardSettings& dashboardSettings)
    : services(services), rackSettings(rackSettings), dashboardSettings(dashboardSettings)
{
}

// This method and createArpeggiatorController() both take a plain Operator, so the compiler cannot
// catch a mix-up; the caller must pick the one that fits the operator.
std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createSequencerController(Operator& op)
{
    return std::make_unique<SequencerController>(services, op);
}

std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createArpeggiatorController(Operator& op)
{
    return std::make_unique<ArpeggiatorController>(services, op);
}

std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createXyPadController(XyPad1Operator& op)
{
    return std::make_unique<XyPadController>(services, op);
}

std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createSliderController(SliderOperator& op)
{
    // The returned slider already shows the operator's value and style, as its constructor pushes
    // both.
    return std::make_unique<SliderController>(services, op);
}

std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createComboController(ComboOperator& op)
{
    return std::make_unique<ComboController>(services, op);
}

std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createGridController(GridOperator& op)
{
    return std::make_unique<GridController>(services, op);
}

std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createMacroController(MacroOperator& op)
{
    // Macros take the dashboard settings as the panel texts do, not the rack settings.
    return std::make_unique<MacroController>(services, op, dashboardSettings);
}

std::unique_ptr<SubComponentController>
SubComponentFactoryImpl::createKeyboardController(MidiKeyboardOperator& op)
{
    return std::make_unique<KeyboardController>(services, op);
}

std::unique_ptr<SubComponentController>
SubComponentFactoryImpl::createDataController(ConstantTypeOperator& op)
{
    // Data and template operators share InlineTextController; the last argument, true here and
    // false for templates, is what tells the two uses apart.
    return std::make_unique<InlineTextController>(services, op, true);
}

std::unique_ptr<SubComponentController>
SubComponentFactoryImpl::createTemplateController(TemplateOperator& op)
{
    return std::make_unique<InlineTextController>(services, op, false);
}

std::unique_ptr<SubComponentController>
SubComponentFactoryImpl::createGraphTextController(GraphMultiLineText& op)
{
    // The graph text and graph label are the two controllers given rackSettings. Passing
    // dashboardSettings instead would tie them to the panel's edit mode.
    return std::make_unique<GraphTextController>(services, op, rackSettings);
}

std::unique_ptr<SubComponentController>
SubComponentFactoryImpl::createGraphLabelController(GraphSingleLineText& op)
{
    return std::make_unique<GraphLabelController>(services, op, rackSettings);
}

std::unique_ptr<SubComponentController>
SubComponentFactoryImpl::createPanelTextController(PanelMultiLineText& op)
{
    // The panel counterpart of the graph text, with its own controller class and the dashboard
    // settings.
    return std::make_unique<PanelTextController>(services, op, dashboardSettings);
}

std::unique_ptr<SubComponentController>
SubComponentFactoryImpl::createPanelLabelController(PanelSingleLineText& op)
{
    return std::make_unique<PanelLabelController>(services, op, dashboardSettings);
}

std::unique_ptr<SubComponentController>
SubComponentFactoryImpl::createToggleButtonController(ToggleButtonOperator& op)
{
    return std::make_unique<ToggleButtonController>(services, op);
}

std::unique_ptr<SubComponentController>
SubComponentFactoryImpl::createTriggerButtonController(SignalButtonOperator& op)
{
    // The operator says signal and the controller says trigger, but they belong together; the
    // toggle button has its own pair above.
    return std::make_unique<TriggerButtonController>(services, op);
}

std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createRotaryController(RotaryOperator& op)
{
    return std::make_unique<RotaryController>(services, op);
}

std::unique_ptr<SubComponentController>
SubComponentFactoryImpl::createNumericValueController(NumericValueOperator& op)
{
    return std::make_unique<NumericValueController>(services, op);
}

std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createTableController(TableOperator& op)
{
    // One controller class serves numeric and boolean tables, since TableController asks the
    // operator which kind it is.
    return std::make_unique<TableController>(services, op);
}

std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createUiRectController(UiRect& op)
{
    // The rectangle needs no settings reference, although the same operator type appears in both
    // the graph and the panel.
    return std::make_unique<UiRectController>(services, op);
}

std::unique_ptr<SubComponentController> SubComponentFactoryImpl::createLedModuleController(LedModule& op)
{
    // The new controller registers for frame callbacks at once and leaves them in its destructor,
    // so dropping the returned pointer also ends the polling.
    return std::make_unique<LedModuleController>(services, op);
}

std::unique_ptr<SubComponentController>
SubComponentFactoryImpl::createCheckboxController(CheckboxOperator& op)
{
    return std::make_unique<CheckboxController>(services, op);
}

// Returns the interface type, so the caller needs neither the implementation class nor the
// controllers' headers.
std::unique_ptr<SubComponentFactory> makeSubComponentFactory(const PanelServices& services,
                                                             RackSettings& rackSettings,
                                                             DashboardSettings& dashboardSettings)
{
    return std::make_unique<SubComponentFactoryImpl>(services, rackSettings, dashboardSettings);
}

} // namespace panel
