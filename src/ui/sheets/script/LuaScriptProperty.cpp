/*
 * Builds the script row of a Lua module's sheet and keeps three texts in step: the module's
 * "script" attribute, the editor's content and cachedText, the last attribute value the row has
 * taken in. Typed text reaches the attribute through editorFocusLost, or through the Adaptor when
 * an engine built from it is installed. Changes of the attribute come back through
 * attributeChanged, which refills the editor when the value differs from cachedText. The Wrapper
 * owns editor and toolbar, and the toolbar's switch and the Wrapper's keys both work the console
 * through the editor's UI layout.
 */
#include "ui/sheets/script/LuaScriptProperty.h"

#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "lua/module/ScriptEnvironments.h"
#include "lua/module/TavLuaEngine.h"
#include "patch/Patch.h"
#include "ui/sheets/modules/Reachable.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/AttrString.h"
#include "widgets/buttons/Block.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace
{
constexpr int toolbarHeight = 36;
constexpr const char* runTip = "Run the script inside the owning Lua Script module.";
constexpr const char* toggleTip = "Show or hide the console";
} // namespace

//==============================================================================
/** Engines built for the module as it is now; a loaded one runs in it at once and its text becomes the
 * script. */
class LuaScriptProperty::Adaptor : public LuaEditorComp::Adaptor
{
public:
    Adaptor(LuaScriptOperator& module, ActionHandler& handler, std::shared_ptr<ScriptAccessor> script)
        : module(module), handler(handler), script(std::move(script))
    {
    }

    // Reads the pool size and both pin signatures from the module on each call, so an engine built
    // after a pin change gets the new signatures. The text comes from the caller and not from the
    // "script" attribute, so it may hold edits that are not committed yet.
    std::unique_ptr<lua::Engine> createEngine(const juce::String& text) override
    {
        auto engine = std::make_unique<lua::TavLuaEngine>(
            text, module.getPoolSize(), module.getInletsSignature(), module.getOutletsSignature());
        engine->setEnvironment(&module.getCompilationEnvironment());
        return engine;
    }

    // Gives the module its engine first and only then records the text as the script. A null
    // engine takes the module's present one away and leaves the attribute as it was.
    void installEngine(std::unique_ptr<lua::Engine> engine) override
    {
        if (engine == nullptr)
        {
            module.setEngine({});
            return;
        }

        // Copied before release() empties the pointer, because the comparison and the undo step
        // below still need the text.
        const auto ranText = engine->getScript();
        // Every engine handed back here was made by createEngine above.
        module.setEngine(
            std::unique_ptr<lua::TavLuaEngine>(static_cast<lua::TavLuaEngine*>(engine.release())));

        // The module has its engine by now even if the script can no longer be reached; only the
        // attribute change is dropped.
        if (!sheetrows::isReachable(*script))
            return;
        // Compared with the attribute itself, so running an edited text twice adds an undo step
        // for the first run and none for the second.
        const auto current = script->get()->getValue();
        if (current != ranText)
            handler.performAction(attribute::SetValueAction<AttrString>::make(current, ranText, script),
                                  false);
    }

private:
    LuaScriptOperator& module;
    ActionHandler& handler;
    std::shared_ptr<ScriptAccessor> script;
};

//==============================================================================
/** The console switch at the left and "Run" at the right, their tooltips following the key bindings. */
class LuaScriptProperty::Toolbar : public components::Block,
                                   private juce::Button::Listener,
                                   private mivo::ToggleButton::Listener,
                                   private Broadcaster::Listener
{
public:
    explicit Toolbar(keyboard::Shortcuts& shortcuts)
        : Block(getStyleColour(0)), shortcuts(shortcuts),
          consoleToggle(
              component::makeSvgToggleButton("plugin/console.svg", getStyleColour(9), getStyleColour(11))),
          runButton(std::make_unique<juce::TextButton>("Run"))
    {
        addAndMakeVisible(*consoleToggle);
        addAndMakeVisible(*runButton);
        refreshTooltips();
        consoleToggle->addListener(this);
        runButton->addListener(this);
        shortcuts.addListener(this);
    }

    ~Toolbar() override
    {
        // The editor's layout must still exist here, which the Wrapper ensures by destroying its
        // toolbar before its editor.
        if (editor != nullptr)
            editor->getUiLayout().removeListener(this);
        shortcuts.removeListener(this);
        runButton->removeListener(this);
        consoleToggle->removeListener(this);
    }

    // Completes the toolbar, which is built before it knows its editor. Meant to be called once,
    // since the layout of an earlier editor would keep this listener. The switch copies the
    // layout's present state first, so it is right before any change is reported.
    void setEditor(LuaEditorComp& editorToControl)
    {
        editor = &editorToControl;
        consoleToggle->setToggleState(editor->getUiLayout().isConsoleVisible(), false);
        editor->getUiLayout().addListener(this);
    }

    void resized() override
    {
        consoleToggle->setBounds(8, 6, 22, 22);
        // Placed from the right edge: at a width of 300 the button spans 228 to 292, leaving the
        // same 8 pixels as the switch has at the left.
        runButton->setBounds(getWidth() - 72, 5, 64, 24);
    }

    juce::TextButton& getRunButton() const noexcept { return *runButton; }
    mivo::SvgToggleButton& getConsoleToggle() const noexcept { return *consoleToggle; }

private:
    void refreshTooltips()
    {
        runButton->setTooltip(keyboard::appendKeyDescription(runTip, shortcuts, "edit--alt-activate"));
        consoleToggle->setTooltip(
            keyboard::appendKeyDescription(toggleTip, shortcuts, "windows--toggle-console"));
    }

    void buttonClicked(juce::Button*) override
    {
        if (editor != nullptr)
            editor->run();
    }

    void toggleStateChanged(mivo::ToggleButton*, bool on) override
    {
        if (editor == nullptr)
            return;
        editor->getUiLayout().setConsoleVisible(on);
        editor->getUiLayout().commit();
    }

    // Serves two sources, told apart by address. The editor's layout moves the switch, so it also
    // follows the console key and the state restored by the row; anything else is the shortcuts,
    // whose new bindings go into the tooltips.
    void broadcasterChanged(Broadcaster& source) override
    {
        if (editor != nullptr && &source == &editor->getUiLayout())
            consoleToggle->setToggleState(editor->getUiLayout().isConsoleVisible(), false);
        else
            refreshTooltips();
    }

    keyboard::Shortcuts& shortcuts;
    // Not owned, and null until setEditor; the handlers test it because the listeners are
    // registered in the constructor already.
    LuaEditorComp* editor = nullptr;
    std::unique_ptr<mivo::SvgToggleButton> consoleToggle;
    std::unique_ptr<juce::TextButton> runButton;
};

//==============================================================================
/** The row's widget: the editor above the toolbar on a dark ground; the keys the two leave alone. */
class LuaScriptProperty::Wrapper : public juce::Component
{
public:
    Wrapper(std::unique_ptr<LuaEditorComp> editorToOwn, std::unique_ptr<Toolbar> toolbarToOwn,
            keyboard::Shortcuts& shortcuts)
        : editor(std::move(editorToOwn)), toolbar(std::move(toolbarToOwn)), shortcuts(shortcuts)
    {
        setOpaque(true);
        addAndMakeVisible(*editor);
        addAndMakeVisible(*toolbar);
    }

    // The toolbar goes first because its destructor still unregisters from the editor's layout.
    ~Wrapper() override
    {
        toolbar.reset();
        editor.reset();
    }

    LuaEditorComp& getEditor() const noexcept { return *editor; }
    Toolbar& getToolbar() const noexcept { return *toolbar; }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff101010)); }

    // Leaves one pixel of the ground at the top, at the bottom and between the two. At a height of
    // 450 the area is 448 high: the toolbar takes the lowest 36, the gap 1 and the editor the
    // remaining 411.
    void resized() override
    {
        auto area = getLocalBounds().withTrimmedTop(1).withTrimmedBottom(1);
        // Too low for a whole toolbar: it gets all there is and the editor shrinks to height 0. A
        // height of 30 gives a toolbar of 28.
        if (area.getHeight() < toolbarHeight)
        {
            toolbar->setBounds(area);
            editor->setBounds(area.withHeight(0));
            return;
        }
        toolbar->setBounds(area.removeFromBottom(toolbarHeight));
        area.removeFromBottom(1);
        editor->setBounds(area);
    }

    // Returning false lets JUCE offer the key to the parent components, so true is kept for the
    // two shortcuts handled here.
    bool keyPressed(const juce::KeyPress& key) override
    {
        if (shortcuts.matches("windows--toggle-console", key))
        {
            auto& layout = editor->getUiLayout();
            layout.setConsoleVisible(!layout.isConsoleVisible());
            layout.commit();
            return true;
        }
        if (shortcuts.matches("debugger--clear-console", key))
        {
            editor->clearConsole();
            return true;
        }
        return false;
    }

private:
    std::unique_ptr<LuaEditorComp> editor;
    std::unique_ptr<Toolbar> toolbar;
    keyboard::Shortcuts& shortcuts;
};

//==============================================================================
LuaScriptProperty::LuaScriptProperty(LuaScriptOperator& moduleToEdit, Patch& patch, ActionHandler& actions,
                                     keyboard::Shortcuts& keys)
    : LuaScriptProperty(
          moduleToEdit, actions, keys,
          OperatorAttributeAccessorFactory(patch, moduleToEdit.getId()).create<AttrString>("script"))
{
}

// The base class is initialised before the members, so the Adaptor receives its copy of access
// before the pointer is moved into scriptAccessor. The casts to Wrapper rely on the component
// passed to the base here. The order of the fields matters too: script is read through
// scriptAccessor, and cachedText through script.
LuaScriptProperty::LuaScriptProperty(LuaScriptOperator& moduleToEdit, ActionHandler& actions,
                                     keyboard::Shortcuts& keys, std::shared_ptr<ScriptAccessor> access)
    : PropertyEditor("Script", 0,
                     std::make_unique<Wrapper>(std::make_unique<LuaEditorComp>(
                                                   keys, component::makeSvgPushButton("plugin/clean.svg"),
                                                   std::make_unique<Adaptor>(moduleToEdit, actions, access),
                                                   &moduleToEdit.getPrinterStack()),
                                               std::make_unique<Toolbar>(keys), keys),
                     100, 450),
      scriptAccessor(std::move(access)), script(*scriptAccessor->get()),
      editor(static_cast<Wrapper&>(*getEditorComponent()).getEditor()),
      toolbar(static_cast<Wrapper&>(*getEditorComponent()).getToolbar()), module(moduleToEdit),
      handler(actions), cachedText(script.getValue()), shortcuts(keys)
{
    const auto& state = module.getPropertyState();
    // The text goes in before the selection and the scroll position, which refer to places in it.
    // The callback is added only afterwards, so this filling is done before the row listens to the
    // editor.
    editor.setText(cachedText);
    editor.setSelection(state.selectionStart, state.selectionEnd);
    editor.setScrollPosition(state.scrollPosition);

    editor.addCallback(this);
    relay.add(script);
    toolbar.setEditor(editor);

    // The toolbar already listens to the layout at this point, so its switch follows the restored
    // visibility.
    auto& layout = editor.getUiLayout();
    layout.setConsoleSize(state.consoleSize);
    layout.setConsoleVisible(state.consoleShown != 0);
    layout.commit();

    module.addEngineCallback(this);
}

// Saves the view while the editor still exists: it belongs to the component held by the base
// class, which is destroyed after this body. The callbacks are then removed so that neither module
// nor editor calls a row that is gone.
LuaScriptProperty::~LuaScriptProperty()
{
    LuaScriptOperator::EditorViewState state;
    state.consoleShown = editor.getUiLayout().isConsoleVisible() ? 1 : 0;
    state.consoleSize = editor.getUiLayout().getConsoleSize();
    state.scrollPosition = editor.getScrollPosition();
    state.selectionStart = editor.getSelectionStart();
    state.selectionEnd = editor.getSelectionEnd();
    module.setPropertyState(state);

    module.removeEngineCallback(this);
    editor.removeCallback(this);
}

juce::Button& LuaScriptProperty::getRunButton() const noexcept
{
    return toolbar.getRunButton();
}

mivo::ToggleButton& LuaScriptProperty::getConsoleToggle() const noexcept
{
    return toolbar.getConsoleToggle();
}

void LuaScriptProperty::resized()
{
    getEditorComponent()->setBounds(getEditorBounds());
}

// Typing does not touch cachedText, so the comparison is with the last value taken in, not with
// what the editor shows. The row's own commit therefore ends at the return, while an undo or a Run
// with edited text goes on to setText.
void LuaScriptProperty::attributeChanged(PersistableAttribute&)
{
    const auto text = script.getValue();
    if (text == cachedText)
        return;
    cachedText = text;
    editor.setText(text);
}

// Commits the edit as one step. If cachedText is "a=1" and the editor holds "a=2", the step leads
// from "a=1" to "a=2"; the resulting attributeChanged finds "a=2" cached and leaves the editor
// alone. Losing the focus again without typing adds nothing.
void LuaScriptProperty::editorFocusLost(LuaEditorComp&)
{
    const auto text = editor.getText();
    if (text == cachedText || !sheetrows::isReachable(*scriptAccessor))
        return;
    const auto before = cachedText;
    // Set first: the change comes back through attributeChanged, which must find the editor already showing
    // it.
    cachedText = text;
    handler.performAction(attribute::SetValueAction<AttrString>::make(before, text, scriptAccessor), false);
}

void LuaScriptProperty::scriptCompiling(LuaScriptOperator&, const juce::String&)
{
    // The console shows what the newest compilation printed, nothing older.
    editor.clearConsole();
}
