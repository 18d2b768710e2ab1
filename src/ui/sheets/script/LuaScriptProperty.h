#pragma once

#include "foundation/notification/Broadcaster.h"
#include "lua/module/LuaScriptOperator.h"
#include "ui/script/LuaEditorComp.h"
#include "values/attributes/AttributeRelay.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "widgets/properties/PropertyEditor.h"

#include <memory>

class ActionHandler;
class AttrString;
class Patch;

namespace keyboard
{
class Shortcuts;
}

namespace mivo
{
class ToggleButton;
}

/**
    The "Script" row of the Lua sheet: the code editor with its console above
    a toolbar holding the console switch and "Run".

    The module's "script" changes in one undo step when the editor loses the
    focus with a changed text, and when Run loads the text successfully (the
    module then runs that engine without compiling again); a failed Run
    leaves the module without a script and commits nothing. An undo or any
    other change of "script" replaces the editor's text. The console's
    visibility and height, the scroll position and the selection go back to
    the module when the row goes and come back with the next row. Message
    thread; the module must outlive the row.
*/
class LuaScriptProperty : public PropertyEditor,
                          private AttributeRelay::Listener,
                          private LuaEditorComp::Callback,
                          private LuaScriptOperator::EngineCallback
{
public:
    using ScriptAccessor = OperatorAttributeAccessorFactory::TypedAccessor<AttrString>;

    LuaScriptProperty(LuaScriptOperator& module, Patch& patch, ActionHandler& handler,
                      keyboard::Shortcuts& shortcuts);
    ~LuaScriptProperty() override;

    void resized() override;

    LuaEditorComp& getEditor() const noexcept { return editor; }
    juce::Button& getRunButton() const noexcept;
    mivo::ToggleButton& getConsoleToggle() const noexcept;

private:
    class Adaptor;
    class Toolbar;
    class Wrapper;

    LuaScriptProperty(LuaScriptOperator& module, ActionHandler& handler, keyboard::Shortcuts& shortcuts,
                      std::shared_ptr<ScriptAccessor> accessor);

    void attributeChanged(PersistableAttribute&) override;
    void editorFocusLost(LuaEditorComp&) override;
    void scriptCompiling(LuaScriptOperator&, const juce::String&) override;
    void engineChanged(LuaScriptOperator&, lua::TavLuaEngine*) override {}

    AttributeRelay relay{*this};
    std::shared_ptr<ScriptAccessor> scriptAccessor;
    AttrString& script;
    LuaEditorComp& editor;
    Toolbar& toolbar;
    LuaScriptOperator& module;
    ActionHandler& handler;
    juce::String cachedText;
    keyboard::Shortcuts& shortcuts;
};
