/*
 * Builds the editor window around the plug-in core, keeps it in step with the model and takes it
 * down again. The constructor borrows services from the core, wires the widget manager, builds the
 * toolbar and then starts the frame timer; the destructor undoes this in a deliberate order.
 * Pending parameter changes reach flushAsyncUpdates from the parameter broadcaster, which the
 * timer also prompts, or from a document change. The raw service pointers are taken from the core,
 * which therefore has to outlive the editor.
 */
#include "ui/window/EditorBaseImpl.h"

#include "core/WrapperType.h"
#include "core/document/ModifiedFlag.h"
#include "core/presets/PresetAttributes.h"
#include "foundation/files/FileSystemImpl.h"
#include "ui/header/HeaderWidgets.h"
#include "ui/header/MidiIndicator.h"
#include "ui/header/ProgramNameComponent.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/lookandfeel/HeaderComponent.h"

namespace
{
// The first tick comes after 10 ms; timerCallback then restarts the timer at 33 ms, about 30
// frames a second.
constexpr int firstFrameMilliseconds = 10;
constexpr int frameMilliseconds = 33;
constexpr int tooltipDelayMilliseconds = 1200;
constexpr int resizerSize = 12;
const juce::Colour editorFill{0xff101010};

// A function-local static gives the whole process one handler, shared by the editors in it and
// built on first use.
std::function<void(EditorBaseImpl&)>& standaloneOptionsHandler()
{
    static std::function<void(EditorBaseImpl&)> handler;
    return handler;
}
} // namespace

EditorBaseImpl::EditorBaseImpl(PluginCore& owner, logging::InstanceLog* log, const Options& opts)
    : juce::AudioProcessorEditor(owner), core(owner), instanceLog(log), options(opts), processor(owner)
{
    perFrame = std::make_unique<PerFrame>();
    parameterMonitor = std::make_unique<ParameterMonitor>(core);
    sections = &core.getDocumentSections();
    widgetManager = std::make_unique<WidgetManager>();
    parameterBroadcaster = &core.getParameterBroadcaster();
    statusBroadcaster = &core.getStatusBroadcaster();
    modifiedFlag = &core.getModifiedFlag();
    shortcuts = &core.getShortcuts();
    toolbarLayout = std::make_unique<RowLayout>();

    if (instanceLog != nullptr)
        instanceLog->log("Creating UI");

    // indexOf yields -1 when the saved name is not among the engines, so setRenderingEngine can
    // receive -1 here.
    if (getSettings() != nullptr)
        setRenderingEngine(getRenderingEngines().indexOf(getSettings()->getValue("GfxEngine")));

    // An opaque component must cover its whole area itself, which paint does with a solid fill.
    setOpaque(true);
    setWantsKeyboardFocus(true);
    uiScale = 1.0;

    constrainer = std::make_unique<juce::ComponentBoundsConstrainer>();
    mainComponent = std::make_unique<juce::Component>();
    // The content receives mainComponent by reference, so mainComponent is created before it and
    // destroyed after it.
    content = std::make_unique<ui::FullWindowContent>(*mainComponent, options.getBackgroundColour());
    content->setBounds(0, 0, defaultWidth, defaultHeight);
    addAndMakeVisible(*content);

    // One core object stands behind these four interfaces. They and undoHandler must be set before
    // the widget factories and the widget manager are given them below.
    actionHandler = &core;
    parameterReader = &core;
    parameterChanger = &core;
    commandHandler = &core;
    undoHandler = &core.getUndoHandler();

    addHeaderWidgetFactories(widgetFactories, *perFrame, core.getAudioState(), *undoHandler);

    parameterMonitor->addListener(this);

    document = &core.getDocumentState();
    presetAttributes = &document->getPresetAttributes();

    // The widget manager needs the document's services and the factories in place, and
    // createWidget relies on it, so this comes before the toolbar is built.
    widgetManager->setServices(this, &widgetFactories, &parameterBindings, parameterChanger, parameterReader,
                               commandHandler, &core, undoHandler, actionHandler,
                               &core.getMidiControlConfig());

    buildToolbar();

    parameterBroadcaster->addListener(this);
    statusBroadcaster->addListener(this);
    // What was flagged before the window opened is old news.
    core.consumeMidiInActivity();
    core.consumeMidiOutActivity();

    document->addListener(this);
    presetAttributes->addChangeListener(this);
    if (coreChanges != nullptr)
        coreChanges->addChangeListener(this);

    // Needs both presetAttributes and the toolbar's name field; any earlier and the call would
    // return without showing a name.
    updatePresetNameDisplay();

    startTimer(firstFrameMilliseconds);

    updateToolbarTooltips();
    shortcuts->addListener(this);

    tooltipWindow->setMillisecondsBeforeTipAppears(tooltipDelayMilliseconds);
}

// Works from the outside in: settings are saved while the components still exist, then the
// listeners, modal components and timer are stopped, and only then are the objects those callbacks
// use destroyed.
EditorBaseImpl::~EditorBaseImpl()
{
    closeHoverBox();

    if (instanceLog != nullptr)
        instanceLog->log("Closing UI");

    shortcuts->removeListener(this);
    parameterMonitor->removeListener(this);

    // The MIDI control configuration belongs to the core and would otherwise stay in learn mode
    // after the window has gone.
    core.getMidiControlConfig().setLearning(false);

    saveUiSize();
    // A negative index means there is no engine name to look up, so the stored choice is left as
    // it was.
    if (auto* settings = getSettings())
        if (const int active = getActiveRenderingEngine(); active >= 0)
            settings->setValue("GfxEngine", getRenderingEngines()[active]);

    presetAttributes->removeChangeListener(this);
    if (coreChanges != nullptr)
        coreChanges->removeChangeListener(this);
    document->removeListener(this);
    parameterBroadcaster->removeListener(this);
    statusBroadcaster->removeListener(this);

    cancelAllModalComponents();
    juce::PopupMenu::dismissAllActiveMenus();
    // timerCallback dereferences perFrame without a check, so the timer has to stop before
    // perFrame is reset.
    stopTimer();

    showMainContent();

    // The context is detached while the components it may be drawing still exist.
    openGLContext.detach();

    // The widgets first: their destruction reaches back into the widget manager's registry.
    midiIndicator.reset();
    tempoWidget.reset();
    footer.reset();
    previousButton.reset();
    nextButton.reset();
    undoButton.reset();
    redoButton.reset();
    newButton.reset();
    saveButton.reset();
    saveAsButton.reset();
    settingsButton.reset();
    programName.reset();
    header.reset();
    content.reset();
    mainComponent.reset();
    widgetManager.reset();
    resizer.reset();
    constrainer.reset();
    parameterMonitor.reset();
    // The widget factories were given a reference to perFrame, so it goes only after the widgets.
    perFrame.reset();
}

ActionHandler& EditorBaseImpl::getActionHandler()
{
    return *actionHandler;
}

keyboard::Shortcuts& EditorBaseImpl::getShortcuts()
{
    return *shortcuts;
}

filesystem::FileSystem& EditorBaseImpl::getFileSystem()
{
    return *core.getFileSystem();
}

juce::PropertySet* EditorBaseImpl::getSettings()
{
    return core.getSettings();
}

void EditorBaseImpl::markModified()
{
    // Sets the flag only; the asterisk appears when updatePresetNameDisplay next runs, for
    // instance on a status delivery.
    modifiedFlag->set(true);
}

void EditorBaseImpl::clearModified()
{
    modifiedFlag->set(false);
}

// asyncUpdatesDelivered runs only if the poll or the dispatch reported a change, so an idle call
// costs the concrete window nothing further.
void EditorBaseImpl::flushAsyncUpdates()
{
    // Both run every time: the dispatch must not wait for a poll that found nothing.
    const bool parametersMoved = parameterMonitor->poll();
    const bool dispatched = dispatchAsyncChanges();
    if (parametersMoved || dispatched)
        asyncUpdatesDelivered();
}

void EditorBaseImpl::notifyMidiInputActivity()
{
    // The cast gives null both for a missing indicator and for a widget of another type, so either
    // case is skipped while the listeners are still told.
    if (auto* indicator = dynamic_cast<MidiIndicator*>(midiIndicator.get()))
        indicator->triggerIn();
    walkMidiListeners(&MidiIoIndicatorListener::midiInputActivity);
}

void EditorBaseImpl::notifyMidiOutputActivity()
{
    if (auto* indicator = dynamic_cast<MidiIndicator*>(midiIndicator.get()))
        indicator->triggerOut();
    walkMidiListeners(&MidiIoIndicatorListener::midiOutputActivity);
}

void EditorBaseImpl::walkMidiListeners(void (MidiIoIndicatorListener::*activity)())
{
    midiListeners.call([activity](MidiIoIndicatorListener& l) { (l.*activity)(); });
}

void EditorBaseImpl::showMainContent()
{
    if (content != nullptr)
        content->showMainContent();
}

void EditorBaseImpl::showFullWindowView(std::shared_ptr<juce::Component> view)
{
    // Counted before the view is shown, so that handleCommandMessage can tell a return posted for
    // an earlier view from one meant for this view.
    ++viewsShown;
    if (content != nullptr)
        content->showFullWindowView(std::move(view));
}

void EditorBaseImpl::cancelAllModalComponents()
{
    // Only this editor's: other plug-in instances in the same process share the modal manager. The main
    // component is asked too, since it is out of the window while a full-window view is shown.
    auto& modal = *juce::ModalComponentManager::getInstance();
    // Counting down keeps the remaining indices valid if leaving the modal state removes an entry.
    // The result 0 is the one that dialogs such as askToSaveChanges take as Cancel.
    for (int i = modal.getNumModalComponents(); --i >= 0;)
        if (auto* component = modal.getModalComponent(i);
            component != nullptr &&
            (isParentOf(component) || (mainComponent != nullptr && mainComponent->isParentOf(component))))
            component->exitModalState(0);
}

std::unique_ptr<Widget> EditorBaseImpl::createWidget(int parentId, int widgetType, int commandId,
                                                     const std::vector<int>& parameters, int x, int y,
                                                     bool visible)
{
    return widgetManager->createWidget(parentId, widgetType, commandId, parameters, x, y, visible);
}

std::unique_ptr<Widget> EditorBaseImpl::createWidgetIn(juce::Component* parent, int widgetType, int commandId,
                                                       const std::vector<int>& parameters, int x, int y,
                                                       bool visible)
{
    return widgetManager->createWidget(parent, widgetType, commandId, parameters, x, y, visible);
}

int EditorBaseImpl::nextWidgetId()
{
    return widgetManager->nextWidgetId();
}

// Appends an asterisk while the modified flag is set: a preset named Pad reads "Pad*" until the
// flag is cleared and this runs again.
void EditorBaseImpl::updatePresetNameDisplay()
{
    // The field exists once the toolbar is built.
    if (programName == nullptr)
        return;

    programName->setText(presetAttributes->getName() + (modifiedFlag->isSet() ? "*" : ""));
}

void EditorBaseImpl::doRequestLoadPreset(const juce::String& path, bool addToRecent)
{
    if (path.isEmpty())
        return;

    // The short circuit keeps a preset that failed to load out of the recent list.
    if (core.getPresetService().loadPreset(path) && addToRecent)
        core.addToRecentPresets(path);
}

void EditorBaseImpl::doRequestNewPreset()
{
    // Dialogs and full-window views are closed first, since they may refer to the preset that is
    // about to be replaced.
    cancelAllModalComponents();
    showMainContent();
    core.getPresetService().setToDefault();
}

void EditorBaseImpl::setStandaloneOptionsHandler(std::function<void(EditorBaseImpl&)> handler)
{
    standaloneOptionsHandler() = std::move(handler);
}

void EditorBaseImpl::showOptions()
{
    // Does nothing in the plug-in, or while the standalone window has set no handler.
    if (isStandalone() && standaloneOptionsHandler())
        standaloneOptionsHandler()(*this);
}

void EditorBaseImpl::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == presetAttributes)
        updatePresetNameDisplay();
}

void EditorBaseImpl::broadcasterChanged(Broadcaster& source)
{
    if (&source == document)
    {
        // Pending parameter and model changes are delivered first, so documentChanged starts from
        // an editor that has caught up.
        flushAsyncUpdates();
        documentChanged();
    }
    else if (&source == shortcuts)
    {
        updateToolbarTooltips();
    }
}

void EditorBaseImpl::asyncBroadcasterChanged(AsyncBroadcaster& source)
{
    if (&source == parameterBroadcaster)
    {
        flushAsyncUpdates();
    }
    else if (&source == statusBroadcaster)
    {
        // Input and output are tested separately because one delivery can carry both. The name is
        // refreshed on every status delivery, which also picks up a changed modified flag.
        if (core.consumeMidiInActivity())
            notifyMidiInputActivity();
        if (core.consumeMidiOutActivity())
            notifyMidiOutputActivity();
        updatePresetNameDisplay();
    }
}

void EditorBaseImpl::parameterChanged(int index, float value)
{
    // The concrete window hears of the change before the bound widgets do; several bindings may
    // share one index and each is told.
    editorParameterChanged(index, value);

    // Indexed: a widget's reaction may add or drop bindings.
    for (std::size_t i = 0; i < parameterBindings.size(); ++i)
        if (parameterBindings[i].first == index)
            parameterBindings[i].second->parametersChanged();
}

void EditorBaseImpl::timerCallback()
{
    // Delivered here rather than on the broadcaster's own slower timer, so that a frame shows the
    // model as it is.
    parameterBroadcaster->deliverIfPending();
    // Listeners run after the delivery above, so they draw from values that are already up to
    // date.
    perFrame->callListeners();
    // Restarting on each tick replaces the short first interval with the regular one.
    startTimer(frameMilliseconds);
}

void EditorBaseImpl::paint(juce::Graphics& g)
{
    g.fillAll(editorFill);
}

void EditorBaseImpl::resized()
{
    // Bounds may change before the constructor has made the content, when there is nothing to lay
    // out.
    if (content == nullptr)
        return;

    if (resizer != nullptr)
        resizer->setBounds(getWidth() - resizerSize, getHeight() - resizerSize, resizerSize, resizerSize);

    // The content is laid out in unscaled units: a window 2170 pixels wide at scale 2 gives a
    // content width of 1085. Fractions are cut off.
    const int contentWidth = static_cast<int>(getWidth() / uiScale);
    const int contentHeight = static_cast<int>(getHeight() / uiScale);
    content->setBounds(0, 0, contentWidth, contentHeight);

    if (header != nullptr)
    {
        // The header must have its new bounds before the row is laid out, because the row takes
        // its area from them.
        header->setBounds(0, 0, contentWidth, options.getHeaderHeight());
        toolbarLayout->layOut(header->getLocalBounds());
    }

    if (footer != nullptr)
    {
        footer->setBounds(0, contentHeight - options.getFooterHeight(), contentWidth,
                          options.getFooterHeight());
        // Both widgets are placed from the right edge. With a footer 1085 wide, the indicator
        // spans 1053 to 1075 and the tempo 986 to 1050, leaving a gap of 3 between them.
        const int footerWidth = footer->getWidth();
        if (midiIndicator != nullptr)
            midiIndicator->setBounds(footerWidth - 32, 0, 22, 22);
        if (tempoWidget != nullptr)
            tempoWidget->setBounds(footerWidth - 99, 0, 64, 22);
    }

    saveUiSize();
}

void EditorBaseImpl::handleCommandMessage(int commandId)
{
    if (commandId != showMainContentMessage)
        return;

    // A pending value of -1 means the return is unconditional. Otherwise it must equal the current
    // count: a return posted for view 3 is dropped once viewsShown has reached 4. The pending
    // value is cleared in either case.
    const bool staleReturn = returnPendingForView >= 0 && returnPendingForView != viewsShown;
    returnPendingForView = -1;
    if (!staleReturn)
        showMainContent();
}

bool EditorBaseImpl::isStandalone()
{
    return isStandaloneWrapper();
}
