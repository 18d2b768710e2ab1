/*
 * Ties the script dialog to one Lua module of a patch. Opening it reads the module's script and
 * engine parameters, builds the dialog around them and hands it to the editor window, which then
 * owns it. Test runs pass engines to the module through the adaptor, while the script attribute is
 * written by commit, as one action, when the dialog closes or is dropped. The console's layout is
 * kept in a program-wide record, read on opening and written on destruction.
 */
#include "ui/script/TavLuaEditorDialog.h"

#include "foundation/undo/ActionHandler.h"
#include "lua/module/ScriptEnvironments.h"
#include "patch/Patch.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/PodAttrBase.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/properties/EditorBase.h"

#include <typeinfo>

//==============================================================================
TavLuaEditorDialog::Adaptor::Adaptor(LuaScriptOperator& moduleToUse, std::int64_t pool, std::int64_t inlets,
                                     std::int64_t outlets)
    : module(&moduleToUse), poolSize(pool), inletsSignature(inlets), outletsSignature(outlets),
      environment(&moduleToUse.getCompilationEnvironment())
{
}

// The pool size and signatures are those captured when the adaptor was made, so each run of one
// dialog uses the same values. The engine is returned unloaded; loading is the caller's part.
std::unique_ptr<lua::Engine> TavLuaEditorDialog::Adaptor::createEngine(const juce::String& script)
{
    auto engine = std::make_unique<lua::TavLuaEngine>(script, poolSize, inletsSignature, outletsSignature);
    engine->setEnvironment(environment);
    return engine;
}

// A unique_ptr to the base does not convert to one of the derived type, hence the release and
// cast. After a failed run the pointer is empty, and the module is then given an empty one.
void TavLuaEditorDialog::Adaptor::installEngine(std::unique_ptr<lua::Engine> engine)
{
    // Every engine handed back here was made by createEngine above.
    module->setEngine(std::unique_ptr<lua::TavLuaEngine>(static_cast<lua::TavLuaEngine*>(engine.release())));
}

//==============================================================================
TavLuaEditorDialog::Layout& TavLuaEditorDialog::programLayout()
{
    // Created on the first call and shared by all dialogs of the process; the dialog destroyed
    // last decides what the next one starts with.
    static Layout layout;
    return layout;
}

TavLuaEditorDialog::TavLuaEditorDialog(keyboard::Shortcuts& shortcuts, std::unique_ptr<mivo::PushButton> clearButton,
                                       std::unique_ptr<Adaptor> adaptor, lua::PrinterStack* printerStack,
                                       std::unique_ptr<mivo::ToggleButton> consoleToggle, EditorBase& editor,
                                       std::shared_ptr<ScriptAccessor> scriptAccessor, const juce::String& initial)
    : LuaEditorDlg(shortcuts, std::move(clearButton), std::move(adaptor), printerStack, std::move(consoleToggle)),
      editorWindow(editor), script(std::move(scriptAccessor)), initialText(initial)
{
}

TavLuaEditorDialog::~TavLuaEditorDialog()
{
    // Dropped without a close (the core put the main content back before loading a preset): the text shown
    // is still what the user wants kept. The main content is back already: only dropping the view that holds
    // the last pointer to the dialog destroys it.
    if (!closed)
    {
        // An exception leaving a destructor would end the program, so the failed cast has to be
        // caught here.
        try
        {
            commit();
        }
        catch (const std::bad_cast&)
        {
            // The module went first after all; there is nothing left to keep the text in.
        }
    }

    // Reached with or without a prior close. The base class still exists while this body runs, so
    // its editor can be read.
    auto& layout = programLayout();
    layout.consoleSize = getEditor().getUiLayout().getConsoleSize();
    layout.consoleVisible = getEditor().getUiLayout().isConsoleVisible();
}

// The commit must come first, because showMainContent destroys the dialog. It also sets the closed
// flag, so the destructor that runs inside that call does not commit again.
void TavLuaEditorDialog::closeRequested()
{
    commit();
    // Drops the last owner of this dialog: nothing may follow.
    editorWindow.showMainContent();
}

void TavLuaEditorDialog::commit()
{
    // Set before anything can return or throw, so the text is committed at most once.
    closed = true;

    const auto text = getText();
    // Compares with the text at opening, not with each edit: a script changed and then changed
    // back adds no action.
    if (text == initialText)
        return;

    editorWindow.getActionHandler().performAction(
        attribute::SetValueAction<AttrString>::make(initialText, text, script), false);
}

//==============================================================================
void openLuaEditorDialog(int operatorId, Patch& patch, EditorBase& editorWindow)
{
    // The cast gives null both for an unknown id and for an operator of another type; either way
    // no dialog opens.
    auto* module = dynamic_cast<LuaScriptOperator*>(patch.findOperator(operatorId));
    if (module == nullptr)
        return;

    const OperatorAttributeAccessorFactory attributes(patch, operatorId);
    std::shared_ptr<TavLuaEditorDialog::ScriptAccessor> script = attributes.create<AttrString>("script");
    const auto initialText = script->get()->getValue();

    // The default stays in force when the module has no attribute of that name or it is not an
    // integer one.
    std::int64_t poolSize = LuaScriptOperator::defaultPoolSize;
    if (auto* pool = dynamic_cast<AttrInt*>(module->findPersistable("poolSize")))
        poolSize = pool->getValue();

    // The adaptor keeps a plain pointer to the module, so the module must outlive any run made
    // from the dialog.
    auto adaptor = std::make_unique<TavLuaEditorDialog::Adaptor>(
        *module, poolSize, module->getInletsSignature(), module->getOutletsSignature());

    auto consoleToggle = component::makeSvgToggleButton("plugin/console.svg", getStyleColour(9), getStyleColour(11));
    auto clearButton = component::makeSvgPushButton("plugin/clean.svg");

    auto dialog = std::make_shared<TavLuaEditorDialog>(editorWindow.getShortcuts(), std::move(clearButton),
                                                       std::move(adaptor), &module->getPrinterStack(),
                                                       std::move(consoleToggle), editorWindow, script, initialText);

    // Both settings go in before the single commit, so they are announced together. The dialog
    // already listens to this layout, so its toggle follows.
    const auto& layout = TavLuaEditorDialog::programLayout();
    auto& uiLayout = dialog->getEditor().getUiLayout();
    uiLayout.setConsoleSize(layout.consoleSize);
    uiLayout.setConsoleVisible(layout.consoleVisible);
    uiLayout.commit();
    // The same text that was passed as the initial one, so closing without an edit finds no
    // difference.
    dialog->setText(initialText);

    // Open modal components and any view in place of the main content are dismissed before the new
    // one is shown. The pointer is moved, not copied, so that no owner remains here and the window
    // can destroy the dialog by dropping its view.
    editorWindow.cancelAllModalComponents();
    editorWindow.showMainContent();
    editorWindow.showFullWindowView(std::move(dialog));
}
