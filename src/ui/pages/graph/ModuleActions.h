#pragma once

#include "ui/pages/graph/RackModule.h"

#include <vector>

class EditorBase;
class Patch;
class UiValueOperator;
namespace module
{
class NullaryOp;
}
namespace ui
{
class UiState;
}

/** Which actions a module box offers, by its operator's type, as a plain rule. */
namespace rack::actions
{

enum class Kind
{
    viewObject,
    open,
    editScript,
    edit,
    sendConstant,
    sendNullary
};

struct Plan
{
    std::vector<Kind> actions;
    /** Indexes into actions of what "edit--activate" and "edit--alt-activate" run; -1 for nothing. */
    int activate = -1;
    int altActivate = -1;
    /** Template and data boxes get the circular edit button beside them. */
    bool editButton = false;
};

/** The plan of an operator of the type; `nullary` tells whether it is a constant that sends on request. */
Plan planFor(int typeId, bool nullary);

} // namespace rack::actions

/** "Send Value" of a constant: it sends its value on its next tick. */
class RackModule::SendNullaryAction : public RackModule::Action
{
public:
    explicit SendNullaryAction(module::NullaryOp& op) : op(op) {}
    juce::String getName() const override { return "Send Value"; }
    void perform() override;

private:
    module::NullaryOp& op;
};

/** "Send Value" of a data module: it sends its value on its next tick. */
class RackModule::SendConstantAction : public RackModule::Action
{
public:
    explicit SendConstantAction(UiValueOperator& op) : op(op) {}
    juce::String getName() const override { return "Send Value"; }
    void perform() override;

private:
    UiValueOperator& op;
};

/** "Edit": opens the text of the box's embedded control for editing in place; nothing without one. */
class RackModule::EditAction : public RackModule::Action
{
public:
    explicit EditAction(RackModule& box) : box(box) {}
    juce::String getName() const override { return "Edit"; }
    void perform() override;

private:
    RackModule& box;
};

/** "View Object": shows the context page beside the graph; nothing without the editor's layout state. */
class RackModule::ViewObjectAction : public RackModule::Action
{
public:
    explicit ViewObjectAction(ui::UiState* state) : state(state) {}
    juce::String getName() const override { return "View Object"; }
    void perform() override;

private:
    ui::UiState* state;
};

/** "Edit Script": opens the script editor of a "Lua script" module; nothing without an editor window. */
class RackModule::OpenLuaScriptAction : public RackModule::Action
{
public:
    OpenLuaScriptAction(EditorBase* editor, Patch& patch, int operatorId)
        : editor(editor), patch(patch), operatorId(operatorId)
    {
    }
    juce::String getName() const override { return "Edit Script"; }
    void perform() override;

private:
    EditorBase* editor;
    Patch& patch;
    int operatorId;
};

/** "Open": shows the inside of the macro, as one undo step when it is not shown already. */
class RackModule::OpenMacroAction : public RackModule::Action
{
public:
    OpenMacroAction(Rack& canvas, int macroId) : canvas(canvas), macroId(macroId) {}
    juce::String getName() const override { return "Open"; }
    void perform() override;

private:
    Rack& canvas;
    int macroId;
};
