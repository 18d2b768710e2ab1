#pragma once

#include "ui/sheets/modules/PinRows.h"

#include <memory>
#include <set>

class ModuleProperties;
class ModuleSheetEditor;
class Operator;
class PropertiesDisplay;

/**
    The tuple builder's "Num Inlets": as NumPinsSpinnerController, and lowering
    the count also clears the argument texts of the inlets that go away, in the
    same undo step, so that inlets added later start empty. Raising clears
    nothing. Does nothing once its module has left the patch. Message thread.
*/
class TupleInletsController : public NumPinsSpinnerController
{
public:
    TupleInletsController(ActionHandler& handler, Patch& patch, int operatorId, std::set<int> ignored,
                          int firstVariable, std::shared_ptr<Accessor<CnAttrInt>> accessor);

    void setValue(double n) override;

private:
    ActionHandler& handler;
    Patch& patch;
    const int operatorId;
    std::shared_ptr<Accessor<CnAttrInt>> accessor;
};

/**
    The sheet of "pack tuple": the general rows, "Inlets" with "Num Inlets",
    then "Argument Defaults" with one row per value inlet ("0", "1", ...) over
    "Arg0", "Arg1", ..., rebuilt at every change of the count with the keyboard
    focus kept. `ignored` and `firstVariable` as for the pin-count sheets (the
    builder passes its "call" inlet 1000 and 0). Message thread.
*/
std::unique_ptr<ModuleProperties> makeMakeTupleProperties(Operator& op, PropertiesDisplay& display,
                                                          ModuleSheetEditor& editor, std::set<int> ignored,
                                                          int firstVariable);
