#pragma once

#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"

#include <memory>
#include <utility>

/**
    How a module type's own sheet is made, with the one rule for a module it
    does not fit: when the operator is an Op and the editor an Editor,
    make(op, display, editor) builds the sheet from them; otherwise, or when
    make returns null because the editor lacks what the sheet shows, the module
    gets the basic sheet (makeBasicProperties). So a maker registered for the
    wrong type still shows a working sheet. The caller owns the sheet and calls
    showProperties(). Message thread.
*/
template <typename Op, typename Editor = ModuleSheetEditor, typename Make>
std::unique_ptr<ModuleProperties> makeSheetOrBasic(Operator& op, PropertiesDisplay& display,
                                                   ModuleSheetEditor& editor, Make&& make)
{
    auto* typedOp = dynamic_cast<Op*>(&op);
    auto* typedEditor = dynamic_cast<Editor*>(&editor);
    std::unique_ptr<ModuleProperties> sheet;

    if (typedOp != nullptr && typedEditor != nullptr)
        sheet = std::forward<Make>(make)(*typedOp, display, *typedEditor);

    return sheet != nullptr ? std::move(sheet) : makeBasicProperties(op, display, editor);
}

/** The usual case: the sheet is built from the display, the editor and the typed operator. */
template <typename Op, typename Sheet>
std::unique_ptr<ModuleProperties> makeTypedSheetOrBasic(Operator& op, PropertiesDisplay& display,
                                                        ModuleSheetEditor& editor)
{
    return makeSheetOrBasic<Op>(op, display, editor,
                                [](Op& typed, PropertiesDisplay& d, ModuleSheetEditor& e)
                                { return std::make_unique<Sheet>(d, e, typed); });
}
