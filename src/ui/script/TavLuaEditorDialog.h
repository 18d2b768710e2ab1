#pragma once

#include "lua/module/LuaScriptOperator.h"
#include "ui/script/LuaEditorDlg.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"

#include <cstdint>
#include <memory>

class AttrString;
class EditorBase;
class Patch;

/**
    The full-window script editor of one "Lua script" module. Test runs
    install their engine in the module at once; the document changes only
    when the dialog closes, by one undoable change of the module's "script"
    attribute, and only when the text differs from the text it opened with.

    It relies on the module outliving it: the editor window puts its main
    content back, which destroys the dialog, before a preset is loaded and
    before undo and redo. A dialog dropped that way still commits its text.
    Message thread.
*/
class TavLuaEditorDialog : public LuaEditorDlg
{
public:
    using ScriptAccessor = OperatorAttributeAccessorFactory::TypedAccessor<AttrString>;

    /** Builds engines for the module with the values it had when the dialog opened. */
    class Adaptor : public LuaEditorComp::Adaptor
    {
    public:
        Adaptor(LuaScriptOperator& module, std::int64_t poolSize, std::int64_t inletsSignature,
                std::int64_t outletsSignature);

        std::unique_ptr<lua::Engine> createEngine(const juce::String& script) override;
        void installEngine(std::unique_ptr<lua::Engine> engine) override;

    private:
        LuaScriptOperator* module;
        std::int64_t poolSize, inletsSignature, outletsSignature;
        LuaScriptOperator::CompilationEnvironment* environment;
    };

    /** The console's visibility and height that every dialog starts with: the last closed dialog's, kept in
     * memory only. */
    struct Layout
    {
        bool consoleVisible = true;
        int consoleSize = 100;
    };
    static Layout& programLayout();

    TavLuaEditorDialog(keyboard::Shortcuts& shortcuts, std::unique_ptr<mivo::PushButton> clearButton,
                       std::unique_ptr<Adaptor> adaptor, lua::PrinterStack* printerStack,
                       std::unique_ptr<mivo::ToggleButton> consoleToggle, EditorBase& editorWindow,
                       std::shared_ptr<ScriptAccessor> script, const juce::String& initialText);
    ~TavLuaEditorDialog() override;

protected:
    void closeRequested() override;

private:
    void commit();

    EditorBase& editorWindow;
    std::shared_ptr<ScriptAccessor> script;
    juce::String initialText;
    bool closed = false;
};

/** Shows the script editor of the "Lua script" module `operatorId` in place of the editor window's main
    content; nothing when the patch has no such module.
*/
void openLuaEditorDialog(int operatorId, Patch& patch, EditorBase& editorWindow);
