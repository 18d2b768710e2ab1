#pragma once

class CheckboxOperator;
class ComboOperator;
class ConstantTypeOperator;
class GraphMultiLineText;
class GraphSingleLineText;
class GridOperator;
class LedModule;
class MacroOperator;
class MidiKeyboardOperator;
class NumericValueOperator;
class Operator;
class PanelMultiLineText;
class PanelSingleLineText;
class RotaryOperator;
class SignalButtonOperator;
class SliderOperator;
class TableOperator;
class TemplateOperator;
class ToggleButtonOperator;
class UiRect;
class XyPad1Operator;

/**
    The other side of Operator::accept(): one visit per kind of operator that
    has a control of its own, in the order the panel knows them. Each kind's
    accept() calls its own visit with itself; the answer is the visitor's (1
    when it did something, 0 otherwise) and 0 for every kind without a control.

    The step sequencers (types 1 to 4) and the arpeggiator (5) share one visit
    each and are handed over as plain operators. Message thread.
*/
class OperatorVisitor
{
public:
    virtual ~OperatorVisitor() = default;

    virtual int visitSequencer(Operator& op) = 0;
    virtual int visitArpeggiator(Operator& op) = 0;
    virtual int visit(XyPad1Operator& op) = 0;
    virtual int visit(SliderOperator& op) = 0;
    virtual int visit(ComboOperator& op) = 0;
    virtual int visit(GridOperator& op) = 0;
    virtual int visit(MacroOperator& op) = 0;
    virtual int visit(MidiKeyboardOperator& op) = 0;
    virtual int visit(ConstantTypeOperator& op) = 0;
    virtual int visit(TemplateOperator& op) = 0;
    virtual int visit(GraphMultiLineText& op) = 0;
    virtual int visit(GraphSingleLineText& op) = 0;
    virtual int visit(PanelMultiLineText& op) = 0;
    virtual int visit(PanelSingleLineText& op) = 0;
    virtual int visit(ToggleButtonOperator& op) = 0;
    virtual int visit(SignalButtonOperator& op) = 0;
    virtual int visit(RotaryOperator& op) = 0;
    virtual int visit(NumericValueOperator& op) = 0;
    virtual int visit(TableOperator& op) = 0;
    virtual int visit(UiRect& op) = 0;
    virtual int visit(LedModule& op) = 0;
    virtual int visit(CheckboxOperator& op) = 0;
};
