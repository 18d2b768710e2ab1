#pragma once

#include "core/PluginCore.h"
#include "core/document/UICommandHandler.h"
#include "core/parameters/ParameterMonitor.h"
#include "foundation/notification/AsyncBroadcaster.h"
#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/ListenerList.h"
#include "ui/browsers/PresetManagerComponent.h"
#include "ui/header/Widget.h"
#include "ui/header/WidgetFactories.h"
#include "ui/header/WidgetManager.h"
#include "ui/window/FullWindowContent.h"
#include "widgets/buttons/PushButton.h"
#include "widgets/layout/RowLayout.h"
#include "widgets/perframe/PerFrame.h"
#include "widgets/popup/ShowAlertMessage.h"
#include "widgets/properties/EditorBase.h"
#include "widgets/properties/MidiIoIndicatorListener.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <memory>

class DocumentSections;
class DocumentState;
class HeaderComponent;
class MidiIndicator;
class ModifiedFlag;
class PresetAttributes;
class ProgramNameComponent;
class UndoHandler;
namespace filesystem
{
class FileSystem;
}
namespace mivo
{
class SvgPushButton;
}
namespace presetfinder
{
class PresetNavigator;
class RecentPresets;
} // namespace presetfinder

/**
    The editor window's frame, whatever pages it shows: the scaled content
    with the header bar and its preset toolbar, the frame timer that ticks the
    PerFrame listeners, the file, edit and menu keys and the UI commands, the
    settings menu, the preset manager shown over the whole window, the one
    hover box, the UI scale, window size and renderer kept in the settings,
    and the services every page reaches the processor core through.

    The concrete window (UIEditor) derives from it and adds the pages; it
    restores the window size at the end of its constructor. Everything here
    runs on the message thread; the audio thread touches only the core's MIDI
    activity flags and the asynchronous broadcasters' pending flags.
*/
class EditorBaseImpl : public juce::AudioProcessorEditor,
                       public EditorBase,
                       public PluginCore::CommandEditor,
                       public PresetManagerComponent::Host,
                       public PresetManagerComponent::Listener,
                       public juce::ChangeListener,
                       public Broadcaster::Listener,
                       public AsyncBroadcaster::Listener,
                       public juce::Timer,
                       public juce::DragAndDropContainer,
                       public mivo::PushButton::Listener,
                       public ParameterMonitor::Listener
{
public:
    /** How the derived window wants its frame built; setters return the record so that it is built in one
        expression. */
    class Options
    {
    public:
        bool getShowFooter() const noexcept { return showFooter; }
        int getHeaderHeight() const noexcept { return headerHeight; }
        int getFooterHeight() const noexcept { return footerHeight; }
        bool getHeaderShadow() const noexcept { return headerShadow; }
        juce::Colour getHeaderColour() const noexcept { return headerColour; }
        juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }
        int getPresetManagerPanelWidth() const noexcept { return presetManagerPanelWidth; }

        Options& setShowFooter(bool on) noexcept
        {
            showFooter = on;
            return *this;
        }
        Options& setHeaderHeight(int h) noexcept
        {
            headerHeight = h;
            return *this;
        }
        Options& setFooterHeight(int h) noexcept
        {
            footerHeight = h;
            return *this;
        }
        Options& setHeaderShadow(bool on) noexcept
        {
            headerShadow = on;
            return *this;
        }
        Options& setHeaderColour(juce::Colour c) noexcept
        {
            headerColour = c;
            return *this;
        }
        Options& setBackgroundColour(juce::Colour c) noexcept
        {
            backgroundColour = c;
            return *this;
        }
        Options& setPresetManagerPanelWidth(int w) noexcept
        {
            presetManagerPanelWidth = w;
            return *this;
        }

    private:
        bool showFooter = true;
        int headerHeight = 30;
        int footerHeight = 24;
        bool headerShadow = true;
        juce::Colour headerColour{0xff22222c};
        juce::Colour backgroundColour{0xffd8d8d8};
        int presetManagerPanelWidth = 250;
    };

    static constexpr int defaultWidth = 1085;
    static constexpr int defaultHeight = 675;
    static constexpr double minUiScale = 0.5;
    static constexpr double maxUiScale = 4.0;

    EditorBaseImpl(PluginCore& core, logging::InstanceLog* log, const Options& options);
    ~EditorBaseImpl() override;

    // Services handed to the pages.
    PluginCore& getProcessor() noexcept { return core; }
    logging::InstanceLog* getInstanceLog() override { return instanceLog; }
    ActionHandler& getActionHandler() override;
    UndoHandler& getUndoHandler() noexcept { return *undoHandler; }
    UICommandHandler& getCommandHandler() noexcept { return *commandHandler; }
    ParameterChanger& getParameterChanger() noexcept { return *parameterChanger; }
    ParameterReader& getParameterReader() noexcept { return *parameterReader; }
    ParameterMonitor& getParameterMonitor() noexcept { return *parameterMonitor; }
    UsesParameters::SubscriptionList& getParameterBindings() noexcept { return parameterBindings; }
    keyboard::Shortcuts& getShortcuts() override;
    PerFrame& getPerFrame() noexcept { return *perFrame; }
    juce::Component& getMainComponent() override { return *mainComponent; }
    double getUiScale() const override { return uiScale; }
    filesystem::FileSystem& getFileSystem();
    juce::PropertySet* getSettings() override;
    DocumentSections& getSections() noexcept { return *sections; }
    const Options& getOptions() const noexcept { return options; }
    WidgetFactories& getWidgetFactories() noexcept { return widgetFactories; }

    void markModified();
    void clearModified();

    /** Polls the host parameters and dispatches the pending model changes now, rather than at the next tick;
        editors of sequencer data call it during long edits. */
    void flushAsyncUpdates();

    void addMidiIoIndicatorListener(MidiIoIndicatorListener* listener) { midiListeners.add(listener); }
    void removeMidiIoIndicatorListener(MidiIoIndicatorListener* listener) { midiListeners.remove(listener); }
    /** What the second asynchronous broadcaster delivers when the core saw MIDI come in (go out). */
    void notifyMidiInputActivity();
    void notifyMidiOutputActivity();

    // The content: the main component or one view over the whole window.
    void showMainContent() override;
    void showFullWindowView(std::shared_ptr<juce::Component> view) override;
    /** Closes the modal components shown inside this editor; other plug-in instances' stay open. */
    void cancelAllModalComponents() override;
    ui::FullWindowContent& getContent() noexcept { return *content; }

    // Header widgets made by id through the widget manager.
    std::unique_ptr<Widget> createWidget(int parentId, int widgetType, int commandId,
                                         const std::vector<int>& parameters, int x, int y, bool visible);
    std::unique_ptr<Widget> createWidgetIn(juce::Component* parent, int widgetType, int commandId,
                                           const std::vector<int>& parameters, int x, int y, bool visible);
    int nextWidgetId();

    // UI scale, window size and renderer.
    /** Clamps into 0.5 .. 4, stores and applies; the window keeps its size. */
    void setUiScale(double scale);
    void applyUiScale();
    /** Clamps, stores and applies, then sizes the window to the default size times the clamped scale. */
    void setUiScaleAndResize(double scale);
    void restoreUiSize();
    void saveUiSize();
    juce::StringArray getRenderingEngines() const;
    int getActiveRenderingEngine() const;
    void setRenderingEngine(int index);
    /** Scale 1, default size: "menu--reset-ui-size" and "Restore Default Size". */
    void resetUiSize();

    void updatePresetNameDisplay();

    // Commands and keys.
    bool keyPressed(const juce::KeyPress& key) override;
    /** The editor's UI commands; what it leaves goes to performEditorCommand. */
    bool performCommand(int commandId, int argument);
    bool handleCommand(int commandId, int argument) override { return performCommand(commandId, argument); }
    /** Saves a user preset in place: false unless the location is a user path and the write succeeded. */
    bool saveCurrentPreset();

    /** The UI commands the editor performs (the core keeps 1005, 1006 and 1019), and the instance ids of the
        header widgets whose clicks undo, redo or do nothing. */
    enum Command
    {
        loadPrevious = 1001,
        loadNext = 1002,
        openOptions = 1007,
        tempoWidgetId = 1009,
        openAbout = 1013,
        openManual = 1015,
        openWebSite = 1018,
        openPresetManager = 1020,
        savePresetInPlace = 1021,
        savePresetAs = 1022,
        openPartsetBrowser = 1024, ///< argument: the partset id
        savePartset = 1025,        ///< argument: the partset id
        undoButtonId = 1026,
        redoButtonId = 1027,
        midiIndicatorId = 1028
    };
    /** Results of the settings menu; any other result is performed as a UI command. */
    enum SettingsMenuItem
    {
        preferencesItem = 1,
        aboutItem = 2,
        webSiteItem = 3,
        defaultSizeItem = 6,
        enterFullScreenItem = 26,
        leaveFullScreenItem = 27,
        quitItem = 28
    };
    /** Starts an outside program, its name first and each argument whole; never through a shell. */
    using ProgramLauncher = std::function<void(const juce::StringArray& command)>;
    /** Replaces the launcher that opens the manual and the web site (tests start nothing). */
    void setProgramLauncher(ProgramLauncher launcher) { programLauncher = std::move(launcher); }
    /** The manual in the maker's folder of the documentation root when it exists, else the general one. */
    static juce::File findUserManual(const juce::File& documentationRoot);
    /** Whether a mouse button is held anywhere on the desktop: keys then pass on untouched. */
    static bool isMouseButtonHeld();

    // Toolbar, menus, preset manager, about box.
    void pushButtonClicked(mivo::PushButton* button) override;
    void showSettingsMenu();
    void showPresetManager(int mode, std::unique_ptr<PresetManagerComponent::CloseCallback> closeCallback);
    void presetManagerClosed(PresetManagerComponent& manager, bool accepted) override;
    void showAboutBox();
    /** The settings menu's result (menu item id); exposed so that the menu can be driven without a mouse. */
    void performSettingsMenuResult(int result);
    /** The settings menu as it would be shown now. */
    juce::PopupMenu createSettingsMenu();

    // Alerts and partsets.
    /** "Do you want to save the changes ...": the callback (owned) hears 1 Save, 2 Don't Save, 0 Cancel;
        deleted unrun while another modal component is up. */
    void askToSaveChanges(PopupAlertDialogCallback* callback);
    void savePartialPreset(int partsetId);
    void showPartsetBrowser(int partsetId);

    // Overridable by the concrete window.
    virtual bool tryToQuitApplication() { return false; }
    virtual void doRequestLoadPreset(const juce::String& path, bool addToRecent);
    void requestLoadPreset(const juce::String& path, bool addToRecent) override
    {
        doRequestLoadPreset(path, addToRecent);
    }
    void addRecentPreset(const juce::String& path) override { core.addToRecentPresets(path); }
    virtual void doRequestNewPreset();
    virtual bool dispatchAsyncChanges() { return false; }
    virtual void asyncUpdatesDelivered() {}
    virtual bool performEditorCommand(int commandId, int argument) = 0;
    virtual void editorParameterChanged(int index, float value) = 0;
    virtual void documentChanged() = 0;
    virtual void addSettingsMenuItems(juce::PopupMenu&) {}
    virtual void showOptions();
    /** The list that previous and next step through, and the recent presets; both the core's, reached through
        the concrete window because they live above this library. */
    virtual presetfinder::PresetNavigator& getPresetNavigator() = 0;
    virtual presetfinder::RecentPresets& getRecentPresets() = 0;

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void broadcasterChanged(Broadcaster& source) override;
    void asyncBroadcasterChanged(AsyncBroadcaster& source) override;
    void parameterChanged(int index, float value) override;
    void timerCallback() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void handleCommandMessage(int commandId) override;

    /** Whether this program is the standalone one (wrapper type 7) rather than the plug-in. */
    static bool isStandalone();

    /** The command message that puts the main content back once the callbacks that asked for it returned. */
    static constexpr int showMainContentMessage = 10000;
    /** The standalone program's window sets what showOptions() asks of it (its device dialog over the
        editor) and clears it before it goes; the plug-in leaves it empty. Message thread. */
    static void setStandaloneOptionsHandler(std::function<void(EditorBaseImpl&)> handler);

    /** The toolbar's widgets, null where not built; for the window's own layout and for tests. */
    HeaderComponent* getHeader() noexcept { return header.get(); }
    juce::Component* getFooter() noexcept { return footer.get(); }
    /** The header's row; the concrete window appends its own items after the frame's. */
    RowLayout& getToolbarLayout() noexcept { return *toolbarLayout; }

protected:
    /** Set by a window whose settings menu always offers the preferences. */
    bool showPreferencesItem = false;

private:
    void buildToolbar();
    void updateToolbarTooltips();
    void walkMidiListeners(void (MidiIoIndicatorListener::*activity)());
    void toggleFullScreen();
    void leaveFullScreen();
    ProgramLauncher programLauncher;

    juce::OpenGLContext openGLContext;
    PluginCore& core;
    logging::InstanceLog* instanceLog;
    Options options;
    UsesParameters::SubscriptionList parameterBindings;
    WidgetFactories widgetFactories;
    juce::AudioProcessor& processor;
    juce::SharedResourcePointer<juce::TooltipWindow> tooltipWindow;

    ActionHandler* actionHandler = nullptr;
    ParameterChanger* parameterChanger = nullptr;
    ParameterReader* parameterReader = nullptr;
    UICommandHandler* commandHandler = nullptr;
    UndoHandler* undoHandler = nullptr;

    DocumentState* document = nullptr;
    juce::ChangeBroadcaster* coreChanges = nullptr;
    PresetAttributes* presetAttributes = nullptr;

    std::unique_ptr<PerFrame> perFrame;
    double uiScale = 1.0;
    std::unique_ptr<ParameterMonitor> parameterMonitor;
    std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer;
    std::unique_ptr<juce::ResizableCornerComponent> resizer;
    DocumentSections* sections = nullptr;
    std::unique_ptr<WidgetManager> widgetManager;
    std::unique_ptr<juce::Component> mainComponent;
    std::unique_ptr<ui::FullWindowContent> content;

    std::unique_ptr<HeaderComponent> header;
    std::unique_ptr<ProgramNameComponent> programName;
    std::unique_ptr<mivo::PushButton> newButton, saveButton, saveAsButton;
    std::unique_ptr<mivo::SvgPushButton> settingsButton;
    std::unique_ptr<Widget> previousButton, nextButton, undoButton, redoButton;
    std::unique_ptr<juce::Component> footer;
    std::unique_ptr<Widget> midiIndicator, tempoWidget;

    AsyncBroadcaster* parameterBroadcaster = nullptr;
    AsyncBroadcaster* statusBroadcaster = nullptr;
    ModifiedFlag* modifiedFlag = nullptr;
    std::unique_ptr<RowLayout> toolbarLayout;
    ListenerList<MidiIoIndicatorListener> midiListeners;
    /** Counts the full-window views shown, so that a posted return meant for a view that has meanwhile been
        replaced leaves the newer one alone; -1 while no such return is pending. */
    int viewsShown = 0;
    int returnPendingForView = -1;
    keyboard::Shortcuts* shortcuts = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE(EditorBaseImpl)
    JUCE_DECLARE_NON_COPYABLE(EditorBaseImpl)
};
