#pragma once

#include "ui/sheets/modules/PinRows.h"

#include <memory>

class ModuleProperties;
class ModuleSheetEditor;
class Operator;
class PropertiesDisplay;

/**
    The Lua module's "Num Inlets": as NumPinsController, and lowering the
    count also clears the argument texts of the inlets that go away, in the
    same undo step. Does nothing once its module has left the patch. Message
    thread.
*/
class InletsPinController : public NumPinsController
{
public:
    InletsPinController(ActionHandler& handler, Patch& patch, int operatorId,
                        std::shared_ptr<Accessor<PinsConfig>> accessor);

    void setValue(double n) override;

private:
    ActionHandler& handler;
    Patch& patch;
    const int operatorId;
    std::shared_ptr<Accessor<PinsConfig>> accessor;
};

/** A Lua pin's type row over the module's pin configuration, which it watches. Message thread. */
class LuaPinTypeController : public PinTypeController
{
protected:
    LuaPinTypeController(ActionHandler& handler, Patch& patch, int operatorId, int direction, int pin,
                         std::shared_ptr<Accessor<PinsConfig>> accessor);

    ActionHandler& handler;
    std::shared_ptr<Accessor<PinsConfig>> accessor;
    PinsConfig& pins;
};

/**
    The type of one Lua inlet: "Data" (0), "MIDI" (1) or "Active Data" (2).
    Only a data inlet keeps an argument text: choosing "MIDI" or "Active Data"
    clears it in the same undo step. Disabled while a cable ends on the inlet.
    Each choice is one undo step of its own. Message thread.
*/
class InletPinController : public LuaPinTypeController
{
public:
    InletPinController(ActionHandler& handler, Patch& patch, int operatorId, int pin,
                       std::shared_ptr<Accessor<PinsConfig>> accessor);

    std::vector<DropDown::Item> getItems() override;
    int getSelectedItem() const override;
    void setSelectedItem(int id) override;
};

/** The type of one Lua outlet: "Data" (0) or "MIDI" (1); disabled while a cable leaves it. Message thread. */
class OutletPinTypeController : public LuaPinTypeController
{
public:
    OutletPinTypeController(ActionHandler& handler, Patch& patch, int operatorId, int pin,
                            std::shared_ptr<Accessor<PinsConfig>> accessor);

    std::vector<DropDown::Item> getItems() override;
    int getSelectedItem() const override;
    void setSelectedItem(int id) override;
};

/**
    The sheet of the "Lua script" module: the general rows with the module's
    own editable "Info", then "Inlets" and "Outlets" (a count, and per pin
    "#n Name" and "#n Type"), "Argument Defaults" (one row per data inlet that
    is not active, named after the pin), "Script" (the code editor, with a
    header button that opens the full-window editor) and "Memory" ("Memory
    Allocated" and the polled "Memory Used"). The pin and argument rows follow
    every change of the pins, from the sheet or from undo, and the keyboard
    focus stays on the row it was in. Leaves showProperties() to the caller,
    who owns the sheet; throws std::bad_cast for an operator that is not a
    Lua script module. Message thread.
*/
std::unique_ptr<ModuleProperties> makeLuaProperties(Operator& op, PropertiesDisplay& display,
                                                    ModuleSheetEditor& editor);
