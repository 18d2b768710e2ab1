#pragma once

#include "patch/operators/OperatorVisitor.h"

#include <memory>

namespace juce
{
class Component;
}

/**
    What the panel and the graph editor show for one operator: owns the control's
    widget and binds it to the operator's attributes. Made by a SubComponentFactory;
    the caller owns it. Message thread.
*/
class SubComponentController
{
public:
    virtual ~SubComponentController() = default;

    /** The widget the controller owns. */
    virtual juce::Component* getComponent() = 0;

    /** Starts editing the control's text where it has one; nothing by default. */
    virtual void edit() {}
};

/**
    Builds the controller of each kind of operator that has a control; the panel
    implements it. Operator::createController() hands the factory to the
    operator's accept(), whose visit lands in the create operation of the
    operator's own kind; the result is the new controller or null.

    Each create operation returns a new controller that the caller owns (null
    when the factory makes none for that operator). Message thread only.
*/
class SubComponentFactory : public OperatorVisitor
{
public:
    virtual std::unique_ptr<SubComponentController> createSequencerController(Operator& op) = 0;
    virtual std::unique_ptr<SubComponentController> createArpeggiatorController(Operator& op) = 0;
    virtual std::unique_ptr<SubComponentController> createXyPadController(XyPad1Operator& op) = 0;
    virtual std::unique_ptr<SubComponentController> createSliderController(SliderOperator& op) = 0;
    virtual std::unique_ptr<SubComponentController> createComboController(ComboOperator& op) = 0;
    virtual std::unique_ptr<SubComponentController> createGridController(GridOperator& op) = 0;
    virtual std::unique_ptr<SubComponentController> createMacroController(MacroOperator& op) = 0;
    virtual std::unique_ptr<SubComponentController> createKeyboardController(MidiKeyboardOperator& op) = 0;
    virtual std::unique_ptr<SubComponentController> createDataController(ConstantTypeOperator& op) = 0;
    virtual std::unique_ptr<SubComponentController> createTemplateController(TemplateOperator& op) = 0;
    virtual std::unique_ptr<SubComponentController> createGraphTextController(GraphMultiLineText& op) = 0;
    virtual std::unique_ptr<SubComponentController> createGraphLabelController(GraphSingleLineText& op) = 0;
    virtual std::unique_ptr<SubComponentController> createPanelTextController(PanelMultiLineText& op) = 0;
    virtual std::unique_ptr<SubComponentController> createPanelLabelController(PanelSingleLineText& op) = 0;
    virtual std::unique_ptr<SubComponentController>
    createToggleButtonController(ToggleButtonOperator& op) = 0;
    virtual std::unique_ptr<SubComponentController>
    createTriggerButtonController(SignalButtonOperator& op) = 0;
    virtual std::unique_ptr<SubComponentController> createRotaryController(RotaryOperator& op) = 0;
    virtual std::unique_ptr<SubComponentController>
    createNumericValueController(NumericValueOperator& op) = 0;
    virtual std::unique_ptr<SubComponentController> createTableController(TableOperator& op) = 0;
    virtual std::unique_ptr<SubComponentController> createUiRectController(UiRect& op) = 0;
    virtual std::unique_ptr<SubComponentController> createLedModuleController(LedModule& op) = 0;
    virtual std::unique_ptr<SubComponentController> createCheckboxController(CheckboxOperator& op) = 0;

    /** The controller for `op` through its accept(); null for a kind without a control. */
    std::unique_ptr<SubComponentController> createFor(Operator& op);

    int visitSequencer(Operator& op) final { return hold(createSequencerController(op)); }
    int visitArpeggiator(Operator& op) final { return hold(createArpeggiatorController(op)); }
    int visit(XyPad1Operator& op) final { return hold(createXyPadController(op)); }
    int visit(SliderOperator& op) final { return hold(createSliderController(op)); }
    int visit(ComboOperator& op) final { return hold(createComboController(op)); }
    int visit(GridOperator& op) final { return hold(createGridController(op)); }
    int visit(MacroOperator& op) final { return hold(createMacroController(op)); }
    int visit(MidiKeyboardOperator& op) final { return hold(createKeyboardController(op)); }
    int visit(ConstantTypeOperator& op) final { return hold(createDataController(op)); }
    int visit(TemplateOperator& op) final { return hold(createTemplateController(op)); }
    int visit(GraphMultiLineText& op) final { return hold(createGraphTextController(op)); }
    int visit(GraphSingleLineText& op) final { return hold(createGraphLabelController(op)); }
    int visit(PanelMultiLineText& op) final { return hold(createPanelTextController(op)); }
    int visit(PanelSingleLineText& op) final { return hold(createPanelLabelController(op)); }
    int visit(ToggleButtonOperator& op) final { return hold(createToggleButtonController(op)); }
    int visit(SignalButtonOperator& op) final { return hold(createTriggerButtonController(op)); }
    int visit(RotaryOperator& op) final { return hold(createRotaryController(op)); }
    int visit(NumericValueOperator& op) final { return hold(createNumericValueController(op)); }
    int visit(TableOperator& op) final { return hold(createTableController(op)); }
    int visit(UiRect& op) final { return hold(createUiRectController(op)); }
    int visit(LedModule& op) final { return hold(createLedModuleController(op)); }
    int visit(CheckboxOperator& op) final { return hold(createCheckboxController(op)); }

private:
    int hold(std::unique_ptr<SubComponentController> controller) noexcept
    {
        made = std::move(controller);
        return made != nullptr ? 1 : 0;
    }

    std::unique_ptr<SubComponentController> made;
};
