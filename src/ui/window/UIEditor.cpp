/*
 * Builds the main editor window from the services handed to it and ties its header, nested body
 * and keyboard input to the shared UI state, mappings and player. Buttons and key commands write
 * to those services, and UI state changes return through broadcasterChanged() to the toolbar. A
 * key is tried as a command first, then offered to the key listeners and mappings, with its
 * release reported later from a list of held keys. Loading, starting anew and quitting pass an
 * unsaved-changes question that carries the follow-up as a closure. Construction order matters,
 * because later parts are handed references to earlier ones.
 */
#include "ui/window/UIEditor.h"

#include "core/document/DocumentState.h"
#include "core/document/UiState.h"
#include "foundation/logging/ConsoleEntries.h"
#include "foundation/notification/AsyncButler.h"
#include "foundation/settings/Shortcuts.h"
#include "hosting/graph/FilterGraph.h"
#include "library/Library.h"
#include "mappings/ControllerMapper.h"
#include "mappings/ControllerMappings.h"
#include "mappings/LocalMappings.h"
#include "operators/KeyIdentity.h"
#include "operators/KeyPressEvents.h"
#include "operators/KeyStates.h"
#include "patch/Patch.h"
#include "patch/dataflow/Debugger.h"
#include "patch/operators/Operator.h"
#include "patch/operators/SubComponentFactory.h"
#include "patch/settings/ArrangerSettings.h"
#include "patch/settings/ChangeSettingsAction.h"
#include "patch/settings/MetronomeSettings.h"
#include "patch/settings/TransportSettings.h"
#include "timing/pools/AudioPool.h"
#include "ui/mappings/ManualMapper.h"
#include "ui/mappings/MappingsComponent.h"
#include "ui/mappings/MappingsPresenter.h"
#include "ui/patterns/PatternThumbnails.h"
#include "ui/sheets/catalog/SheetCatalog.h"
#include "ui/sheets/pools/JuceRecordingPrompts.h"
#include "ui/sidebar/ModulePropertiesSource.h"
#include "ui/window/ContextTab.h"
#include "ui/window/DetailsContainer.h"
#include "ui/window/DetailsFrame.h"
#include "ui/window/MetreModulationComp.h"
#include "ui/window/ParametersContainer.h"
#include "ui/window/ParametersUi.h"
#include "ui/window/SidebarChoiceComp.h"
#include "ui/window/SidebarContainer.h"
#include "ui/window/StatusBar.h"
#include "ui/window/TransportComp.h"
#include "ui/window/UiBody.h"
#include "ui/window/WindowSheetEditors.h"
#include "values/attributes/AttributeSubscriptions.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/HeaderComponent.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/popup/HoverBox.h"
#include "widgets/popup/ShowAlertMessage.h"
#include "widgets/properties/PropertiesSourceList.h"

namespace
{

constexpr int questionIcon = 1;

/** The focus order of the window's own header items, left to right as the user tabs through them. */
enum FocusOrder
{
    // JUCE visits components with a positive explicit order from the lowest number up, ahead of
    // those left at 0. Inside a host there is no transport bar, so 100 stays unassigned and the
    // order starts at 101.
    transportFocus = 100,
    metreFocus = 101,
    panicFocus = 102,
    chooserFocus = 103,
    propertiesFocus = 104
};

/** The controls of the panel's factory until the panel hands in its own: none, so the context page shows
    no editor but still offers the open module's sheet. */
class NoControls : public SubComponentFactory
{
public:
    // This maker and those below answer null for every kind of module, which stands for "no
    // control here". The object needs no state and can therefore serve before anything else of the
    // panel exists.
    std::unique_ptr<SubComponentController> createSequencerController(Operator&) override { return nullptr; }
    std::unique_ptr<SubComponentController> createArpeggiatorController(Operator&) override
    {
        return nullptr;
    }
    std::unique_ptr<SubComponentController> createXyPadController(XyPad1Operator&) override
    {
        return nullptr;
    }
    std::unique_ptr<SubComponentController> createSliderController(SliderOperator&) override
    {
        return nullptr;
    }
    std::unique_ptr<SubComponentController> createComboController(ComboOperator&) override { return nullptr; }
    std::unique_ptr<SubComponentController> createGridController(GridOperator&) override { return nullptr; }
    std::unique_ptr<SubComponentController> createMacroController(MacroOperator&) override { return nullptr; }
    std::unique_ptr<SubComponentController> createKeyboardController(MidiKeyboardOperator&) override
    {
        return nullptr;
    }
    std::unique_ptr<SubComponentController> createDataController(ConstantTypeOperator&) override
    {
        return nullptr;
    }
    std::unique_ptr<SubComponentController> createTemplateController(TemplateOperator&) override
    {
        return nullptr;
    }
    std::unique_ptr<SubComponentController> createGraphTextController(GraphMultiLineText&) override
    {
        return nullptr;
    }
    std::unique_ptr<SubComponentController> createGraphLabelController(GraphSingleLineText&) override
    {
        return nullptr;
    }
    std::unique_ptr<SubComponentController> createPanelTextController(PanelMultiLineText&) override
    {
        return nullptr;
    }
    std::unique_ptr<SubComponentController> createPanelLabelController(PanelSingleLineText&) override
    {
        return nullptr;
    }
    std::unique_ptr<SubComponentController> createToggleButtonController(ToggleButtonOperator&) override
    {
        return nullptr;
    }
    std::unique_ptr<SubComponentController> createTriggerButtonController(SignalButtonOperator&) override
    {
        return nullptr;
    }
    std::unique_ptr<SubComponentController> createRotaryController(RotaryOperator&) override
    {
        return nullptr;
    }
    std::unique_ptr<SubComponentController> createNumericValueController(NumericValueOperator&) override
    {
        return nullptr;
    }
    std::unique_ptr<SubComponentController> createTableController(TableOperator&) override { return nullptr; }
    std::unique_ptr<SubComponentController> createUiRectController(UiRect&) override { return nullptr; }
    std::unique_ptr<SubComponentController> createLedModuleController(LedModule&) override { return nullptr; }
    std::unique_ptr<SubComponentController> createCheckboxController(CheckboxOperator&) override
    {
        return nullptr;
    }
};

} // namespace

/** One answer of the unsaved-changes box: 1 Save, 2 Don't Save, anything else Cancel. */
class UIEditor::PromptAnswer : public PopupAlertDialogCallback
{
public:
    // Takes the follow-up by value and moves it in, since the answer comes long after the
    // requesting function has returned.
    PromptAnswer(UIEditor& editor, std::function<void()> next) : editor(&editor), next(std::move(next)) {}

    // Maps the button number to the follow-up: 1 saves first and lets saveThen() decide when to go
    // on, 2 goes on at once and loses the changes, and 0 or any other number drops the follow-up,
    // so the document stays as it is.
    void callback(int result) override
    {
        if (editor == nullptr)
            return;

        // The closure is moved away here and leaves `next` unspecified, so one object can serve
        // one answer.
        if (result == 1)
            editor->saveThen(std::move(next));
        else if (result == 2)
            next();
    }

private:
    // Becomes null when the window is deleted while the question is still open; callback() then
    // ignores the answer.
    juce::Component::SafePointer<UIEditor> editor;
    std::function<void()> next;
};

/** Goes on once the preset manager, opened in save mode, has saved; a cancelled manager ends the request. */
class UIEditor::SavedThen : public PresetManagerComponent::CloseCallback
{
public:
    explicit SavedThen(std::function<void()> next) : next(std::move(next)) {}

    // The closure runs without a check of the editor here, so whoever builds it must guard its own
    // use of the window, as the requests below do with a SafePointer.
    void closed(bool accepted) override
    {
        if (accepted)
            next();
    }

private:
    std::function<void()> next;
};

// Runs while the base class is being initialised, before any member of the editor exists, so it
// must not read instance state.
EditorBaseImpl::Options UIEditor::makeOptions()
{
    return Options()
        .setShowFooter(false)
        .setHeaderHeight(headerHeight)
        .setHeaderShadow(false)
        .setBackgroundColour(juce::Colour(0xff101010));
}

// The base class is initialised first and reads `core` and `log` from the parameter; the move into
// `services` comes after that, and from then on the body must use `services`. A null `control`
// selects the process-wide player. The default quit action ends JUCE's message loop.
UIEditor::UIEditor(Services servicesToUse, ui::PageMakers pageMakers, TransportControl* control)
    : EditorBaseImpl(servicesToUse.core, servicesToUse.log, makeOptions()),
      services(std::move(servicesToUse)),
      player(control != nullptr ? *control : TransportControl::standalone()),
      quitAction([] { juce::MessageManager::getInstance()->stopDispatchLoop(); })
{
    auto& uiState = services.uiState;
    auto& mapper = services.controllerMapper;

    // Made first and released last, because the sheet editors below are given a reference to it.
    subscriptions = std::make_unique<AttributeSubscriptions>();
    thumbnails = std::make_unique<pattern::PatternThumbnails>(services.patch);
    library = library::createLibrary(services.fragmentsFolder);

    sources = std::make_unique<PropertiesSourceList>();
    manualMappers = controller::makeEditorManualMappers(services.automationCurves, services.lanes,
                                                        services.internalMappingSources, services.patch,
                                                        services.rackSettings, services.operatorSelection);
    // Needs the controller mappings, the mapper, the action handler and the shortcuts, and is
    // itself passed on to the sheet editors, the parameters panel and the transport bar, so it has
    // to exist before all three.
    localMappings = std::make_unique<controller::LocalMappings>(services.controllerMappings, mapper,
                                                                getActionHandler(), getShortcuts());
    // The local mappings get a plain pointer to the presenter, which is why the destructor sets it
    // back to null before deleting the presenter.
    mappingsPresenter = std::make_unique<MappingsPresenter>(*this);
    localMappings->setPresenter(mappingsPresenter.get());

    // Modules, sequencers, curves and plug-ins get their own sheets through these.
    sheetEditors = std::make_unique<WindowSheetEditors>(
        *this, WindowSheetEditors::Services{
                   services.patch, *subscriptions, services.rackSettings, services.dashboardChange,
                   *localMappings, services.scales, *thumbnails, services.asyncButler, services.lanes,
                   services.automationCurves, services.controllerMappings, services.playlist, getFileSystem(),
                   nullptr, nullptr, &getPerFrame(), &services.mixer, nullptr, &services.filterGraph,
                   &services.dpiUnawarePlugins});
    // The catalogue is built from what the sheet editors supply, so they are made before it and
    // released after it.
    sheets = std::make_unique<SheetCatalog>(sheetEditors->makeCatalogEditors());

    // The body, inside out: pages, parameters panel, console, sidebar; the status bar beneath.
    body = std::make_unique<ui::UiBody>();

    // Utility pages handed in by the services are taken first; the mappings page is then written
    // into its own slot and replaces whatever was there.
    Sidebar::UtilityMakers utilities;
    if (services.makeUtilities)
        utilities = services.makeUtilities(*this);
    // Item numbers are one higher than the slots of the array: an item numbered 3 would sit in
    // slot 2. The maker captures the window and reads `sources` when it is called, so both must
    // still be there at that time.
    utilities[ui::mappingsUtility - 1] = [this](PropertiesDisplayController& display)
    { return std::make_unique<MappingsComponent>(*this, display, *sources); };
    auto sidebar = std::make_unique<SidebarContainer>(
        *this, services.layout, uiState, *sources, mapper,
        std::make_unique<ModulePropertiesSource>(services.patch, services.inspectedModule, *sheets),
        utilities);
    // A plain pointer kept for later access, since ownership moves to the body further down. It
    // must be set before the context page can be made, because that page's maker reads it.
    sidebarContainer = sidebar.get();

    // The services may supply no maker, or a maker that returns null; both cases end with the
    // empty factory, so `subComponents` is set from here on.
    if (services.makeSubComponents)
        subComponents = services.makeSubComponents(*this);
    if (subComponents == nullptr)
        subComponents = std::make_unique<NoControls>();
    // merge() keeps an entry that is already present. If both the constructor argument and the
    // services bring a maker for the same page, the one from the argument stays.
    if (services.makePages)
        pageMakers.merge(services.makePages(*this));
    // The context page needs the sidebar, which lives here; a maker handed in takes precedence.
    if (pageMakers.count(contextPage) == 0)
    {
        // operator[] creates the missing entry, and the two closures below fill it. They run after
        // this block has ended, so they capture the window or nothing, not the local reference.
        auto& contextMaker = pageMakers[contextPage];
        contextMaker.make = [this]() -> std::unique_ptr<juce::Component>
        {
            return std::make_unique<ContextTab>(getSubComponentFactory(), sidebarContainer->getController(),
                                                *sources, services.openModule, *sheets);
        };
        // A maker is free to build another kind of page, hence the cast; a page that is no
        // ContextTab is left alone.
        contextMaker.chosen = [](juce::Component& page)
        {
            if (auto* context = dynamic_cast<ContextTab*>(&page))
                context->selectPropertiesSource();
        };
    }

    // The makers move into the container, so `pageMakers` must not be used after this call.
    auto pagesContainer = std::make_unique<ui::PagesContainer>(services.layout, uiState, services.openModule,
                                                               getShortcuts(), std::move(pageMakers));
    // Taken before the container is moved into the parameters panel; the pointer does not own it.
    pages = pagesContainer.get();
    // From here the body is nested by handing over ownership: the pages go into the parameters
    // panel, that panel and the console into the details container, the container into the
    // sidebar, and the sidebar with the status bar into the body. Deleting the body therefore ends
    // them all.
    auto parameters = std::make_unique<ui::ParametersContainer>(
        services.layout, uiState,
        makeParametersUi(getParameterMonitor(), getParameterChanger(), getParameterReader(), *this,
                         *localMappings),
        std::move(pagesContainer));
    auto console = std::make_unique<DetailsFrame>(
        *this, uiState,
        DetailsFrame::Services{services.consoleEntries, services.patch, services.rackSettings,
                               services.operatorSelection,
                               [this](Operator& module) { ui::locateInGraph(*this, module); }});
    sidebar->setContent(std::make_unique<ui::DetailsContainer>(services.layout, uiState, std::move(console),
                                                               std::move(parameters)));
    // Comes after setContent(), when the sidebar already holds the console and the pages.
    sidebar->restorePropertiesSource();

    auto status = std::make_unique<ui::StatusBar>(*this, uiState, services.consoleEntries,
                                                  getProcessor().getDocumentState(), services.pluginScanner);
    statusBar = status.get();
    body->setContent(std::move(sidebar), std::move(status));

    // The header's own items.
    if (isStandalone())
        transportBar = makeMappableTransportComp(*localMappings, getShortcuts(), services.transportInfo,
                                                 getPerFrame(), player);
    metrePanel = std::make_unique<MetreModulationComp>(
        services.metre, services.transportInfo, services.signatures, getPerFrame(),
        services.metronomeSettings, services.transportSettings, getActionHandler(), *this);
    // The last argument tells the chooser whether there is an audio pool. performKeyCommand()
    // tests the same pointer, so buttons and keys agree on what is available.
    utilityChooser =
        std::make_unique<SidebarChoiceComp>(uiState, mapper, getShortcuts(), services.audioPool != nullptr);
    // A reference to the service itself, so the closure that captures it stays valid after the
    // constructor has returned.
    auto& mappings = services.controllerMappings;
    indicator =
        std::make_unique<ui::IndicatorComp>(getPerFrame(), [&mappings] { return mappings.takeActivity(); });

    showPreferencesItem = true;

    // Mapping mode is on exactly when the window opens with the mappings shown.
    mapper.setMappingMode(uiState.getUtilityItem() == ui::mappingsUtility);
    // broadcasterChanged() has no branch of its own for the mapper, so its changes go on to the
    // base class.
    mapper.addListener(this);

    // One pixel is left free between the header and the body. resized() reads this position back
    // and does not set it, so this is the one place that decides where the body starts.
    body->setTopLeftPosition(0, headerHeight + 1);
    getMainComponent().addAndMakeVisible(*body);

    auto& header = *getHeader();
    utilityChooser->setIndicator(indicator.get());
    header.addAndMakeVisible(*utilityChooser);

    auto* theme = Theme::getInstance();
    propertiesToggle =
        component::makeSvgToggleButton("plugin/properties.svg", theme->getColour(9), theme->getColour(11));
    header.addAndMakeVisible(*propertiesToggle);
    // Set before the listener is added, so that showing the stored state does not travel back into
    // the UI state as if the user had clicked.
    propertiesToggle->setToggleState(uiState.isPropertiesVisible(), false);
    propertiesToggle->addListener(this);

    syncToolbarToUiState();
    if (transportBar != nullptr)
        header.addAndMakeVisible(*transportBar);
    header.addAndMakeVisible(*metrePanel);

    panicButton = component::makeSvgPushButton("plugin/panic.svg");
    header.addAndMakeVisible(*panicButton);
    panicButton->addListener(this);

    using Spec = RowLayout::ItemSpec;
    // The row is given plain pointers to components the window owns. The two items marked as from
    // the end are placed from the far side, the properties toggle ahead of the chooser, so the
    // order of these calls is part of the layout.
    auto& row = getToolbarLayout();
    if (transportBar != nullptr)
        row.add(transportBar.get(), Spec(98, 40).setGapBefore(24).setGapAfter(16));
    // The panel gets 328 pixels of width in the standalone program and 318 inside a host, with the
    // full header height in both.
    row.add(metrePanel.get(), Spec(isStandalone() ? 328 : 318, headerHeight).setGaps(12));
    row.add(propertiesToggle.get(), Spec(22, 22).setFromEnd(true).setGapBefore(4).setGapAfter(8));
    row.add(utilityChooser.get(),
            Spec(utilityChooser->getWidth(), SidebarChoiceComp::height).setFromEnd(true).setGaps(8));
    row.add(panicButton.get(), Spec(36, 36).setGaps(0));

    // Restoring the size can trigger resized(), so it waits until the body and the toolbar row are
    // complete.
    restoreUiSize();

    updateTooltips();
    // Registered once the toolbar exists: a notification leads to syncToolbarToUiState(), which
    // uses the properties toggle without a null check.
    uiState.addListener(this);

    if (transportBar != nullptr)
        transportBar->setExplicitFocusOrder(transportFocus);
    metrePanel->setExplicitFocusOrder(metreFocus);
    panicButton->setExplicitFocusOrder(panicFocus);
    utilityChooser->setExplicitFocusOrder(chooserFocus);
    propertiesToggle->setExplicitFocusOrder(propertiesFocus);
}

// Takes the window down in stages: first the windows and boxes opened from it, then its listener
// registrations, then its parts. A notification arriving after the parts had gone would reach a
// null toggle or button, so the registrations must end first.
UIEditor::~UIEditor()
{
    // Hosted plug-ins' editor windows go before the editor they were opened from.
    services.filterGraph.closeAllWindows();
    closeHoverBox();

    services.controllerMapper.removeListener(this);
    services.uiState.removeListener(this);
    propertiesToggle->removeListener(this);
    panicButton->removeListener(this);
    heldKeys.clear();

    // The reverse of their making; every service a page may use while it goes outlives the body.
    propertiesToggle.reset();
    // The chooser was given a plain pointer to the indicator and has to let go of it before the
    // indicator is deleted.
    utilityChooser->setIndicator(nullptr);
    indicator.reset();
    panicButton.reset();
    utilityChooser.reset();
    metrePanel.reset();
    transportBar.reset();
    // These three point into the body and are cleared before it is deleted, so that none of them
    // is left dangling while its pages are being destroyed.
    statusBar = nullptr;
    pages = nullptr;
    sidebarContainer = nullptr;
    body.reset();
    // The mappings outlive the presenter by a moment, so their pointer to it is cleared first.
    localMappings->setPresenter(nullptr);
    mappingsPresenter.reset();
    localMappings.reset();
    manualMappers.reset();
    sources.reset();
    sheets.reset();
    sheetEditors.reset();
    subComponents.reset();
    library.reset();
    thumbnails.reset();
    subscriptions.reset();
}

void UIEditor::resized()
{
    EditorBaseImpl::resized();

    // There is no body before the constructor makes it or after the destructor has released it; a
    // size change then lays out just the base class.
    if (body != nullptr)
    {
        auto& main = getMainComponent();
        // The body keeps its top-left corner and takes the space that remains. If it started at y
        // = 61 in a component 50 high, the height would come out as -11, which jmax raises to 0.
        body->setBounds(body->getX(), body->getY(), main.getWidth() - body->getX(),
                        juce::jmax(0, main.getHeight() - body->getY()));
    }
}

// Does nothing when the editor has no graph locator at the moment, so callers need not check
// whether a graph is showing.
void ui::locateInGraph(UIEditor& editor, Operator& module)
{
    if (auto* graph = editor.getGraphLocator())
        graph->scrollToModule(module);
}

// Services and notifications.

void UIEditor::showMappingsProperties()
{
    // The cast covers two cases at once: no mappings page has been made yet, or the page in that
    // slot is of another type. Both leave everything unchanged.
    if (auto* page = dynamic_cast<MappingsComponent*>(
            sidebarContainer->getSidebar().getUtilityWindow(ui::mappingsUtility)))
        page->showProperties();
}

// Shows one box at a time. The previous box is deleted together with its content before the new
// one is made, so `content` must not belong to the box now open. Just zero or non-zero counts in
// `flags`: 1 and 4 have the same effect.
void UIEditor::showHoverBox(juce::Component* content, juce::Rectangle<int> target, int flags)
{
    closeHoverBox();
    hoverBox = HoverBox::show(content, &getMainComponent(), target, flags != 0).getComponent();
}

// May be called when no box is open, as the destructor does: the pointer then yields null, and
// deleting null has no effect.
void UIEditor::closeHoverBox()
{
    // The box owns its content, so deleting it ends the content too.
    delete hoverBox.getComponent();
    hoverBox = nullptr;
}

HoverBox* UIEditor::getHoverBox() const noexcept
{
    return dynamic_cast<HoverBox*>(hoverBox.getComponent());
}

// A UI state change is finished here, while a change of the shortcuts refreshes the tooltips and
// still goes on to the base class, as do all other sources.
void UIEditor::broadcasterChanged(Broadcaster& source)
{
    if (&source == &services.uiState)
    {
        syncToolbarToUiState();
        return;
    }

    if (&source == &getShortcuts())
        updateTooltips();

    EditorBaseImpl::broadcasterChanged(source);
}

// The UI state is the authority and the toggle follows it. A click writes to the state in
// toggleStateChanged(), and the state's notification leads back here; a key command takes the same
// way back, so the button is right whichever of them caused the change.
void UIEditor::syncToolbarToUiState()
{
    auto& uiState = services.uiState;
    propertiesToggle->setToggleState(uiState.isPropertiesVisible(), false);
    // The chooser selects the button of the item itself, or none for an item without one.
}

// Each text is composed anew from the current key bindings, so calling this again after a change
// replaces the old key description. Both buttons must exist.
void UIEditor::updateTooltips()
{
    auto& keys = getShortcuts();
    propertiesToggle->setTooltip(
        keyboard::appendKeyDescription("Show or hide the properties", keys, "windows--toggle-properties"));
    panicButton->setTooltip(
        keyboard::appendKeyDescription("Restores the graph to the initial state", keys, "graph--reset"));
}

// Writes the new value to the UI state and leaves showing or hiding the properties to those who
// listen to it.
void UIEditor::toggleStateChanged(mivo::ToggleButton* button, bool on)
{
    if (button == propertiesToggle.get())
        services.uiState.setPropertiesVisible(on);
}

// The panic button ends here; any other button belongs to the base class and is passed on.
void UIEditor::pushButtonClicked(mivo::PushButton* button)
{
    if (button == panicButton.get())
    {
        services.requestPanic();
        return;
    }

    EditorBaseImpl::pushButtonClicked(button);
}

// The services' own options are used when the window runs inside a host and an opener was
// supplied. The standalone program, or a host without an opener, gets the base class's options.
void UIEditor::showOptions()
{
    if (isStandalone() || !services.openOptions)
        EditorBaseImpl::showOptions();
    else
        services.openOptions(*this, 0);
}

bool UIEditor::performEditorCommand(int, int)
{
    return false;
}

void UIEditor::editorParameterChanged(int, float) {}

void UIEditor::documentChanged() {}

bool UIEditor::dispatchAsyncChanges()
{
    // Both every time: a quiet butler must not hold back the attribute changes, nor the reverse.
    const bool subjects = services.asyncButler.dispatchChanges();
    const bool attributes = subscriptions->dispatch();
    return subjects || attributes;
}

void UIEditor::handleCommandMessage(int commandId)
{
    // Posted by doRequestNewPreset() once its question is answered. The base version is called by
    // name because the document is still modified after "Don't Save": this class's own override
    // would ask the same question again.
    if (commandId == startNewPresetMessage)
        EditorBaseImpl::doRequestNewPreset();
    else
        EditorBaseImpl::handleCommandMessage(commandId);
}

// Keys.

bool UIEditor::keyPressed(const juce::KeyPress& key)
{
    // A key that matches a command stops here. The mappings do not hear it and it does not enter
    // `heldKeys`, so no release is reported for it either.
    if (performKeyCommand(key))
        return true;

    // Each of the three hears every key, whatever the others made of it.
    const bool pressed = services.keyPressEvents.keyPressed(keyIdentity::of(key));
    const bool polled = services.polledKeys.keyPressed(key);
    const bool mapped = services.controllerMappings.handleKeyDown(key);
    // Remembered even if none of the three took the key, so that releaseKeys() can report its
    // release. A repeating key adds an entry for each event, and each entry later brings its own
    // handleKeyUp().
    heldKeys.push_back(key);

    if (pressed || polled || mapped)
        return true;
    return EditorBaseImpl::keyPressed(key);
}

// Choosing the item already shown hides it, and choosing another replaces it: with the scales
// open, the scales command leaves no utility, while the MIDI pool command switches to the MIDI
// pool.
void UIEditor::toggleUtility(int item)
{
    auto& uiState = services.uiState;
    uiState.setUtilityItem(uiState.getUtilityItem() == item ? ui::noUtility : item);
}

// Walks through the commands in order and carries out the first one that matches. The return value
// says whether the key was a command, not whether anything changed. Where a condition such as
// `standalone` or the audio pool fails, the key counts as unmatched and keyPressed() offers it to
// the mappings instead.
bool UIEditor::performKeyCommand(const juce::KeyPress& key)
{
    auto& keys = getShortcuts();
    auto& uiState = services.uiState;
    auto& mapper = services.controllerMapper;
    auto& actions = getActionHandler();
    const bool standalone = isStandalone();
    auto* audioPool = services.audioPool;
    const auto is = [&keys, &key](const char* command) { return keys.matches(command, key); };
    // Sets the opposite of the current value by way of the action handler rather than directly.
    // The closures passed in capture references to the settings objects of the services, not to
    // locals, so they remain usable after this function has returned.
    const auto flipSetting = [&actions](std::function<bool()> get, std::function<void(bool)> set)
    { changeSetting<bool>(!get(), get, std::move(set), actions); };

    if (standalone && is("transport--play-or-stop"))
        player.setPlaying(!player.isPlaying());
    else if (is("transport--play"))
        player.setPlaying(true);
    else if (is("transport--stop"))
    {
        // A first press while playing stops and keeps the position; a second press, with the
        // player stopped, goes back to 0.
        if (player.isPlaying())
            player.setPlaying(false);
        else
            player.setPosition(0.0);
    }
    else if (is("transport--play-from-beginning"))
    {
        // The position is sent before the start, so that playing begins at 0 and not at the old
        // place. If the player is already running, it jumps to 0 and goes on.
        player.setPosition(0.0);
        player.setPlaying(true);
    }
    else if (is("transport--rewind"))
        player.setPosition(0.0);
    else if (is("transport--stop-and-rewind"))
    {
        // Unlike the plain stop command, this one reaches position 0 with a single press, whether
        // or not the player was running.
        if (player.isPlaying())
            player.setPlaying(false);
        player.setPosition(0.0);
    }
    else if (standalone && is("transport--toggle-loop"))
    {
        auto& arranger = services.arrangerSettings;
        flipSetting([&arranger] { return arranger.isLoopEnabled(); },
                    [&arranger](bool on) { arranger.setLoopEnabled(on); });
    }
    else if (is("debugger--toggle"))
        services.debugger.setEnabled(!services.debugger.isEnabled());
    else if (is("windows--hide-utility-window"))
        uiState.setUtilityItem(ui::noUtility);
    else if (is("windows--toggle-mappings"))
    {
        // Read once, before it is changed, because both steps depend on the old value. If mapping
        // mode was on, it goes off and the utility is hidden, even if a different utility was
        // open; if it was off, it goes on and the mappings are shown.
        const bool wasOn = mapper.isMappingMode();
        mapper.setMappingMode(!wasOn);
        uiState.setUtilityItem(wasOn ? ui::noUtility : ui::mappingsUtility);
    }
    else if (is("windows--toggle-midi-pool"))
        toggleUtility(ui::midiPoolUtility);
    else if (audioPool != nullptr && is("windows--toggle-audio-pool"))
        toggleUtility(ui::audioPoolUtility);
    else if (is("windows--toggle-scales"))
        toggleUtility(ui::scalesUtility);
    else if (is("windows--toggle-properties"))
        uiState.setPropertiesVisible(!uiState.isPropertiesVisible());
    else if (is("properties--toggle-pin"))
        uiState.setPropertiesPinned(!uiState.isPropertiesPinned());
    else if (is("windows--toggle-console"))
        uiState.setConsoleVisible(!uiState.isConsoleVisible());
    else if (is("windows--toggle-performance-parameters"))
        uiState.setParametersVisible(!uiState.isParametersVisible());
    else if (audioPool != nullptr && is("transport--toggle-metronome"))
    {
        auto& metronome = services.metronomeSettings;
        flipSetting([&metronome] { return metronome.isEnabled(); },
                    [&metronome](bool on) { metronome.setEnabled(on); });
    }
    else if (is("transport--toggle-ext-sync"))
    {
        auto& transport = services.transportSettings;
        flipSetting([&transport] { return transport.isExternalSync(); },
                    [&transport](bool on) { transport.setExternalSync(on); });
    }
    else if (is("transport--toggle-int-sync"))
    {
        auto& transport = services.transportSettings;
        flipSetting([&transport] { return transport.isInternalSync(); },
                    [&transport](bool on) { transport.setInternalSync(on); });
    }
    else if (is("graph--reset"))
        services.requestPanic();
    else if (is("debugger--clear-console"))
        services.consoleEntries.clear();
    else if (is("debugger--clear-module-errors"))
    {
        for (auto* op : services.patch.getAllOperators())
            op->clearErrorFlags(1);
    }
    else if (audioPool != nullptr && is("transport--toggle-recording"))
        audio::setRecording(!audioPool->isRecording(), *audioPool, this);
    else if (is("mapping--toggle-auto-mapping"))
    {
        // Mapping mode and its page are switched on before the flag is flipped, so the user sees
        // the result. Pressing the key again turns auto mapping off but still leaves the mappings
        // page showing.
        mapper.setMappingMode(true);
        uiState.setUtilityItem(ui::mappingsUtility);
        mapper.setAutoMapping(!mapper.isAutoMapping());
    }
    else
        return false;

    return true;
}

// Acts on releases, since presses arrive through keyPressed(). JUCE does not say which key went
// up, so releaseKeys() works it out from the held keys. Each path returns false, which lets parent
// components hear the change too.
bool UIEditor::keyStateChanged(bool isKeyDown)
{
    if (isKeyDown)
        return false;

    if (isCurrentlyBlockedByAnotherModalComponent())
    {
        // The release would wait for the next key event otherwise, and a key mapping's note could stick.
        if (!releasePendingAfterModal && !heldKeys.empty())
        {
            // Set before the wait begins, so that further releases under the same dialog do not
            // attach a second callback. modalStateEnded() clears it when the window is free again.
            releasePendingAfterModal = true;
            modalStateEnded();
        }
        return false;
    }

    releaseKeys();
    return false;
}

// Serves as both the start of the wait and its continuation. With two dialogs open it attaches to
// the upper one; when that closes it runs again, finds the lower one still blocking and attaches
// to it; when that closes too, the keys are released.
void UIEditor::modalStateEnded()
{
    auto* modal = juce::Component::getCurrentlyModalComponent(0);
    if (modal == nullptr || !isCurrentlyBlockedByAnotherModalComponent())
    {
        releasePendingAfterModal = false;
        releaseKeys();
        return;
    }

    // Dialogs may stack: wait for the one on top, then look again.
    juce::Component::SafePointer<UIEditor> self(this);
    // The callback can come after the window has been deleted, which is why it holds a SafePointer
    // and not a bare `this`.
    juce::ModalComponentManager::getInstance()->attachCallback(modal, juce::ModalCallbackFunction::create(
                                                                          [self](int)
                                                                          {
                                                                              if (self != nullptr)
                                                                                  self->modalStateEnded();
                                                                          }));
}

// Compares the remembered keys with the keyboard's present state. If A and B were held and A has
// gone up, A gets its handleKeyUp() and leaves the list, while B stays for a later call.
void UIEditor::releaseKeys()
{
    for (auto it = heldKeys.begin(); it != heldKeys.end();)
    {
        if (it->isCurrentlyDown())
        {
            ++it;
            continue;
        }
        services.controllerMappings.handleKeyUp(*it);
        // erase() returns the entry after the removed one, so the loop must not advance the
        // iterator itself.
        it = heldKeys.erase(it);
    }

    // Told on every call, even when the list was empty or nothing in it had gone up.
    services.polledKeys.keyStateChanged();
}

// The unsaved-changes prompt.

void UIEditor::saveThen(std::function<void()> next)
{
    // A successful save runs the follow-up straight away, before this function returns. Otherwise
    // the follow-up moves into the preset manager's close callback and runs if the user completes
    // the save there.
    if (saveCurrentPreset())
    {
        next();
        return;
    }

    // The preset has no place under the user folder, or writing it failed: nothing goes on before a save.
    showPresetManager(PresetManagerComponent::saveMode, std::make_unique<SavedThen>(std::move(next)));
}

// An unmodified document is replaced at once. Otherwise the request is packed into a closure that
// holds copies of `path` and `addToRecent`, because the caller's arguments may be gone when the
// user answers.
void UIEditor::doRequestLoadPreset(const juce::String& path, bool addToRecent)
{
    if (!getProcessor().getDocumentState().isModified())
    {
        EditorBaseImpl::doRequestLoadPreset(path, addToRecent);
        return;
    }

    // Asked even over another dialog: the request came from the user's own choice of a file.
    juce::Component::SafePointer<UIEditor> self(this);
    const auto name = getProcessor().getDocumentState().getPresetAttributes().getName();
    showYesNoCancelAlert(questionIcon, "Do you want to save the changes you made to " + name + "?", "Save",
                         "Don't Save", "Cancel",
                         new PromptAnswer(*this,
                                          [self, path, addToRecent]
                                          {
                                              // Calls the base version by name. The document still
                                              // counts as modified after "Don't Save", so the
                                              // override would put up the question a second time.
                                              if (self != nullptr)
                                                  self->EditorBaseImpl::doRequestLoadPreset(path,
                                                                                            addToRecent);
                                          }),
                         this);
}

void UIEditor::doRequestNewPreset()
{
    // With nothing to save the new preset starts immediately; with changes, the answer posts a
    // message and handleCommandMessage() starts it.
    if (!getProcessor().getDocumentState().isModified())
    {
        EditorBaseImpl::doRequestNewPreset();
        return;
    }

    juce::Component::SafePointer<UIEditor> self(this);
    askToSaveChanges(new PromptAnswer(*this,
                                      [self]
                                      {
                                          // After the preset manager the window's callbacks must unwind
                                          // first.
                                          if (self != nullptr)
                                              self->postCommandMessage(startNewPresetMessage);
                                      }));
}

// False means that nothing was unsaved and no question was asked. True means that the question has
// been put and quitting now depends on the answer: Save or Don't Save leads to quitNow(), Cancel
// leaves the program running.
bool UIEditor::tryToQuitApplication()
{
    if (!getProcessor().getDocumentState().isModified())
        return false;

    juce::Component::SafePointer<UIEditor> self(this);
    askToSaveChanges(new PromptAnswer(*this,
                                      [self]
                                      {
                                          // The window may have closed between the question and
                                          // the answer, or while the preset manager was open; the
                                          // request then lapses.
                                          if (self != nullptr)
                                              self->quitNow();
                                      }));
    return true;
}

void UIEditor::quitNow()
{
    // An empty function would throw when called, so an unset action makes quitting do nothing.
    if (quitAction)
        quitAction();
}
