/*
 * Puts together the editor's header row and optional footer, and carries out what their buttons
 * and the settings menu ask for. buildToolbar creates the controls, hands them to the row layout
 * and sets their Tab order; updateToolbarTooltips then adds the current shortcuts to their
 * tooltips. Clicks on the text buttons and the settings button come back through
 * pushButtonClicked, while the arrow and undo widgets work by the ids they are created with. A
 * menu choice arrives later in performSettingsMenuResult, mostly to be passed on as a command. The
 * preset manager replaces the main content until presetManagerClosed posts the message that brings
 * it back.
 */
#include "ui/window/EditorBaseImpl.h"

#include "core/WrapperType.h"
#include "foundation/settings/ProductInfo.h"
#include "foundation/settings/Settings.h"
#include "library/PresetNavigator.h"
#include "ugen/engine/UgEngine.h"
#include "ui/header/ImageCommandButton.h"
#include "ui/header/ProgramNameComponent.h"
#include "ui/header/UndoRedoButton.h"
#include "ui/window/AboutDialogComponent.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/gfx/Icons.h"
#include "widgets/lookandfeel/HeaderComponent.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/ShowModalDialog.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace
{
// Widget type ids of the registry the widget manager builds from.
constexpr int svgCommandButtonType = 3;
constexpr int tempoWidgetType = 8;
constexpr int undoRedoButtonType = 14;
constexpr int midiIndicatorType = 26;

// Posted when the preset manager closes, so that the main content returns after its callbacks.

// The toolbar's icons by button state: normal, over, pressed.
const juce::Colour iconColours[3]{juce::Colour(0xffd8d8d8), juce::Colour(0xffc8c8c8),
                                  juce::Colour(0xffc0c0c0)};

/** A text button of the header bar. */
class TopMenuButton : public mivo::PushButton
{
public:
    explicit TopMenuButton(const juce::String& buttonText) : text(buttonText), font(regularFont(1))
    {
        // JUCE gives the focus by Tab only to components that want it, so the order set in
        // buildToolbar depends on this.
        setWantsKeyboardFocus(true);
    }

    /** The row width the button takes: its own, or its text's when that is wider, so no text is cut. */
    int widthFor(int width) const { return juce::jmax(width, font.getStringWidth(text) + 2); }

    // Draws the text with no background of its own. Over and pressed share one colour, and the
    // font is the one widthFor measures with, so the two must change together.
    void paint(juce::Graphics& g) override
    {
        g.setFont(font);
        g.setColour(getStyleColour(getVisualState() == normal ? 5 : 6));
        g.drawText(text, getLocalBounds(), juce::Justification::centred, false);

        if (shouldDrawFocus())
        {
            // The focus mark is a line as wide as the text and centred like it: a 30 pixel text in
            // a 40 pixel button gets a line from x = 5 to 35.
            const int textWidth = font.getStringWidth(text);
            g.setColour(getStyleColour(3));
            g.fillRect((getWidth() - textWidth) / 2, getHeight() - 2, textWidth, 1);
        }
    }

private:
    juce::String text;
    juce::Font font;
};

// Takes whatever createWidgetIn returned: null passes through both tests without effect, and a
// widget of another class gets the component id but no icons.
void setCommandButtonLook(Widget* widget, const char* id, const char* iconPath)
{
    if (widget != nullptr)
        widget->setComponentID(id);
    if (auto* button = dynamic_cast<ImageCommandButton*>(widget))
    {
        button->setInsets(5, 3, 5, 3);
        // The arguments run normal, pressed, over, unlike the colour table, hence the indices 0,
        // 2, 1.
        button->setImages(loadIcon(iconPath, iconColours[0]), loadIcon(iconPath, iconColours[2]),
                          loadIcon(iconPath, iconColours[1]));
    }
}

// Mode 0 is undo and 1 is redo. The component id and the button's own mode both come from this one
// value, so they cannot disagree.
void setUndoRedoLook(Widget* widget, int mode)
{
    if (widget != nullptr)
        widget->setComponentID(mode == 0 ? "undo" : "redo");
    if (auto* button = dynamic_cast<UndoRedoButton*>(widget))
    {
        button->setMode(mode);
        button->setInsets(3, 3, 3, 3);
    }
}

// The key description is written into the text at the time of the call, so a changed shortcut
// shows only after another call. A null control, or one that takes no tooltip, is passed over.
void setTooltipWithKeys(juce::Component* control, const keyboard::Shortcuts& keys, const char* commandId,
                        const char* text)
{
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*>(control))
        client->setTooltip(keyboard::appendKeyDescription(text, keys, commandId));
}
} // namespace

// Needs mainComponent to exist. The header comes before its controls, which are added to it, and
// the controls come before the layout, which is given pointers to them and the measured widths of
// their texts.
void EditorBaseImpl::buildToolbar()
{
    header = std::make_unique<HeaderComponent>(options.getHeaderShadow(), options.getHeaderColour());
    header->setComponentID("header");
    header->setBounds(0, 0, defaultWidth, options.getHeaderHeight());
    // Keeps the header above siblings added to the main component later, which would otherwise
    // cover it.
    header->setAlwaysOnTop(true);
    mainComponent->addAndMakeVisible(*header);

    newButton = std::make_unique<TopMenuButton>("New");
    newButton->setComponentID("new");
    newButton->addListener(this);
    header->addAndMakeVisible(*newButton);

    // The editor does not register as listener here: the widget is given the command id
    // loadPrevious, so pushButtonClicked has no branch for it. The next, undo and redo widgets are
    // made the same way.
    previousButton = createWidgetIn(header.get(), svgCommandButtonType, loadPrevious, {}, 0, 0, true);
    setCommandButtonLook(previousButton.get(), "previous", "framework/prev.svg");

    programName = std::make_unique<ProgramNameComponent>(getCommandHandler());
    programName->setComponentID("preset-name");
    header->addAndMakeVisible(*programName);

    nextButton = createWidgetIn(header.get(), svgCommandButtonType, loadNext, {}, 0, 0, true);
    setCommandButtonLook(nextButton.get(), "next", "framework/next.svg");

    undoButton = createWidgetIn(header.get(), undoRedoButtonType, undoButtonId, {}, 0, 0, true);
    setUndoRedoLook(undoButton.get(), 0);
    redoButton = createWidgetIn(header.get(), undoRedoButtonType, redoButtonId, {}, 0, 0, true);
    setUndoRedoLook(redoButton.get(), 1);

    saveButton = std::make_unique<TopMenuButton>("Save");
    saveButton->setComponentID("save");
    saveButton->addListener(this);
    header->addAndMakeVisible(*saveButton);

    saveAsButton = std::make_unique<TopMenuButton>("Save as...");
    saveAsButton->setComponentID("save-as");
    saveAsButton->addListener(this);
    header->addAndMakeVisible(*saveAsButton);

    settingsButton = std::make_unique<mivo::SvgPushButton>();
    settingsButton->setComponentID("settings");
    settingsButton->setInset(3.0f);
    // The image index and the colour index are the same button state, so here the table is used in
    // its own order.
    for (int state = 0; state < 3; ++state)
        settingsButton->setImage(state, loadIcon("framework/settings.svg", iconColours[state]));
    settingsButton->addListener(this);
    header->addAndMakeVisible(*settingsButton);

    // Without a footer neither the MIDI indicator nor the tempo widget is created here, and a
    // plug-in gets no tempo widget even with one.
    if (options.getShowFooter())
    {
        footer = std::make_unique<juce::Component>();
        footer->setComponentID("footer");
        // Leaves one pixel free at the left and right edges: x starts at 1 and the width is two
        // less than the default.
        footer->setBounds(1, defaultHeight - options.getFooterHeight(), defaultWidth - 2,
                          options.getFooterHeight());
        footer->setAlwaysOnTop(true);
        mainComponent->addAndMakeVisible(*footer);

        midiIndicator = createWidgetIn(footer.get(), midiIndicatorType, midiIndicatorId, {}, 0, 0, true);
        if (isStandalone())
            tempoWidget = createWidgetIn(footer.get(), tempoWidgetType, tempoWidgetId, {}, 0, 0, true);
    }

    // A layout that already exists is kept and only has its margins set again.
    if (toolbarLayout == nullptr)
        toolbarLayout = std::make_unique<RowLayout>();
    toolbarLayout->setMargins(8);

    using Spec = RowLayout::ItemSpec;
    // A widget that could not be created is left out of the row instead of reaching the layout as
    // null.
    const auto add = [this](juce::Component* item, const Spec& spec)
    {
        if (item != nullptr)
            toolbarLayout->add(item, spec);
    };
    // Only for the buttons created above as TopMenuButton: the cast is unchecked and the pointer
    // is dereferenced, so the settings button or an empty pointer must not be passed.
    const auto textWidth = [](const std::unique_ptr<mivo::PushButton>& button, int width)
    { return static_cast<TopMenuButton&>(*button).widthFor(width); };

    // The given width is a minimum. If "New" measures 35 pixels, widthFor returns 37 instead of
    // 32; at 28 it stays 32.
    add(newButton.get(), Spec(textWidth(newButton, 32), 22).setGaps(4));
    add(previousButton.get(), Spec(14, 22).setGapBefore(4).setGapAfter(0));
    add(programName.get(), Spec(160, 22).setGaps(2));
    add(nextButton.get(), Spec(14, 22).setGaps(0));
    add(undoButton.get(), Spec(22, 22).setGapBefore(6).setGapAfter(3));
    add(redoButton.get(), Spec(22, 22).setGapBefore(3).setGapAfter(6));
    add(saveButton.get(), Spec(textWidth(saveButton, 40), 22).setGaps(4));
    add(saveAsButton.get(), Spec(textWidth(saveAsButton, 52), 22).setGaps(4));
    // Placed from the other end of the row, apart from the controls before it.
    add(settingsButton.get(), Spec(22, 22).setGaps(1).setFromEnd(true));

    // Tab walks the toolbar from left to right, the settings button last.
    const std::pair<juce::Component*, int> focusOrder[]{
        {newButton.get(), 1},  {previousButton.get(), 2}, {programName.get(), 3},
        {nextButton.get(), 4}, {undoButton.get(), 5},     {redoButton.get(), 6},
        {saveButton.get(), 8}, {saveAsButton.get(), 9},   {settingsButton.get(), 1000}};
    // Only the sequence of the numbers matters to JUCE, so the gaps before 8 and 1000 do no harm.
    // A component left at 0 would come after the numbered ones.
    for (const auto& [item, order] : focusOrder)
        if (item != nullptr)
            item->setExplicitFocusOrder(order);

    // Resizes the editor itself and is its direct child, so it does not leave with the main
    // component when a full-window view takes over. The constrainer is passed as a plain pointer
    // and must outlive the resizer.
    resizer = std::make_unique<juce::ResizableCornerComponent>(this, constrainer.get());
    addAndMakeVisible(*resizer);
}

// Looks up each command's keys by its text id, so it has to run again whenever the shortcuts
// change. Controls not built yet are skipped, which makes a call before buildToolbar useless but
// harmless.
void EditorBaseImpl::updateToolbarTooltips()
{
    const auto& keys = getShortcuts();

    setTooltipWithKeys(newButton.get(), keys, "file--new", "Creates a new preset");
    setTooltipWithKeys(previousButton.get(), keys, "file--prev", "Loads the previous preset");
    setTooltipWithKeys(programName.get(), keys, "file--open",
                       "The name of the currently loaded preset. Click to open a different preset.");
    setTooltipWithKeys(nextButton.get(), keys, "file--next", "Loads the next preset");
    setTooltipWithKeys(undoButton.get(), keys, "edit--undo", "Undoes the most recent change");
    setTooltipWithKeys(redoButton.get(), keys, "edit--redo", "Redoes the most recent undone change");
    setTooltipWithKeys(saveButton.get(), keys, "file--save",
                       "Saves the current preset with the same details");
    setTooltipWithKeys(saveAsButton.get(), keys, "file--save-as",
                       "Saves the current preset with different details");
    setTooltipWithKeys(settingsButton.get(), keys, "menu--options", "Show the options");
}

void EditorBaseImpl::pushButtonClicked(mivo::PushButton* button)
{
    // Without this, a null button would equal a settingsButton that has not been built and open
    // the menu.
    if (button == nullptr)
        return;

    // Buttons are told apart by address, not by component id. A button that matches none of the
    // four is ignored.
    if (button == settingsButton.get())
        showSettingsMenu();
    else if (button == newButton.get())
        doRequestNewPreset();
    else if (button == saveAsButton.get())
        getCommandHandler().handleCommand(savePresetAs, 0);
    else if (button == saveButton.get())
        getCommandHandler().handleCommand(savePresetInPlace, 0);
}

// Only builds the menu; the item ids chosen here must match the cases in
// performSettingsMenuResult. A plug-in without the preferences item is left with the web site and
// about entries.
juce::PopupMenu EditorBaseImpl::createSettingsMenu()
{
    const auto& keys = getShortcuts();
    const bool standalone = isStandalone();
    juce::PopupMenu menu;

    const auto add = [&menu](int item, const juce::String& text, const juce::String& shortcut)
    { keyboard::addMenuItem(menu, item, text, shortcut, true, false); };

    if (showPreferencesItem || standalone)
    {
        add(preferencesItem, "Preferences...", keys.getKeyDescription("menu--options"));
        menu.addSeparator();
    }
    if (standalone)
    {
        // Both full-screen entries are offered whatever the window's state and show the same
        // shortcut; the result handler checks the state before entering.
        add(enterFullScreenItem, "Enter Full Screen", keys.getKeyDescription("menu--toggle-full-screen"));
        add(leaveFullScreenItem, "Leave Full Screen", keys.getKeyDescription("menu--toggle-full-screen"));
        add(defaultSizeItem, "Restore Default Size", keys.getKeyDescription("menu--reset-ui-size"));
        menu.addSeparator();
    }
    add(webSiteItem, juce::String("Visit ") + product::maker + " Website...", {});
    menu.addSeparator();
    add(aboutItem, juce::String("About ") + product::name + "...", {});
    if (standalone)
    {
        menu.addSeparator();
        add(quitItem, juce::String("Quit ") + product::name, {});
    }
    return menu;
}

// Returns before the user has chosen. The choice comes to the callback later, when the editor may
// no longer exist.
void EditorBaseImpl::showSettingsMenu()
{
    auto menu = createSettingsMenu();
    // Items added here need no case of their own: an id that performSettingsMenuResult does not
    // list goes to the command handler as a command.
    addSettingsMenuItems(menu);

    // A result that arrives after the editor has gone is dropped.
    juce::WeakReference<EditorBaseImpl> editor(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(settingsButton.get()),
                       [editor](int result)
                       {
                           if (auto* e = editor.get())
                               e->performSettingsMenuResult(result);
                       });
}

// Checks for the standalone program again although the menu already leaves those entries out, so
// in a plug-in a full-screen or quit result does nothing.
void EditorBaseImpl::performSettingsMenuResult(int result)
{
    const bool standalone = isStandalone();
    auto* window = getTopLevelComponent();
    // Counts as full screen only when this editor's own top-level window is JUCE's kiosk
    // component, not when some other window is.
    const bool fullScreen = juce::Desktop::getInstance().getKioskModeComponent() == window;

    switch (result)
    {
    case preferencesItem:
        getCommandHandler().handleCommand(openOptions, 0);
        break;
    case aboutItem:
        getCommandHandler().handleCommand(openAbout, 0);
        break;
    case webSiteItem:
        getCommandHandler().handleCommand(openWebSite, 0);
        break;
    case defaultSizeItem:
        // Full screen is left first, so that resetUiSize applies its size to the ordinary window.
        if (standalone && fullScreen)
            leaveFullScreen();
        resetUiSize();
        break;
    case enterFullScreenItem:
        if (standalone && !fullScreen)
            juce::Desktop::getInstance().setKioskModeComponent(window, true);
        break;
    case leaveFullScreenItem:
        if (standalone)
        {
            leaveFullScreen();
            // Sets only the bounds; unlike resetUiSize, this line does not put the scale back to
            // 1.0.
            setBounds(0, 0, defaultWidth, defaultHeight);
        }
        break;
    case quitItem:
        // A request, not an immediate exit: JUCE lets the application decide in
        // systemRequestedQuit how to respond.
        if (standalone)
            if (auto* application = juce::JUCEApplicationBase::getInstance())
                application->systemRequestedQuit();
        break;
    default:
        // The menu dismissed (0) included: the command handler declines what it does not know.
        getCommandHandler().handleCommand(result, 0);
        break;
    }
}

// Open dialogs and any earlier full-window view go first, so the new manager starts from the main
// content. The close callback's ownership passes to the manager.
void EditorBaseImpl::showPresetManager(int mode,
                                       std::unique_ptr<PresetManagerComponent::CloseCallback> closeCallback)
{
    cancelAllModalComponents();
    showMainContent();

    auto manager = std::make_shared<PresetManagerComponent>(
        *this, mode, core.getDocumentState(), core.getPresetReader(), core.getPresetService(),
        core.getFactoryPresets(), getFileSystem(),
        core.getDocumentState().getPresetAttributes().getLocation(), getSettings(),
        options.getPresetManagerPanelWidth(), std::move(closeCallback), getRecentPresets());
    showFullWindowView(manager);
    // The local shared pointer still holds the manager here. Listening is what leads to
    // presetManagerClosed, which ends it again.
    manager->addListener(this);
}

// Called by the manager while it is still running, so it must not be destroyed in here. If the
// user cancelled, the browser root, author and preset list stay as they were.
void EditorBaseImpl::presetManagerClosed(PresetManagerComponent& manager, bool accepted)
{
    manager.removeListener(this);

    if (accepted)
    {
        core.getDocumentState().setBrowserRoot(manager.getSelectedFolder());
        updatePresetNameDisplay();

        // The author is remembered only after a save in which the user edited that field, so
        // merely opening a preset does not replace the stored one.
        if (manager.getMode() == PresetManagerComponent::saveMode && manager.isAuthorEdited() &&
            getSettings() != nullptr)
            settings::setAuthor(getSettings(), manager.getAuthorText());

        // Only opening gives the navigator a new list, the paths this manager found; a save leaves
        // its list alone.
        if (manager.getMode() == PresetManagerComponent::openMode)
            getPresetNavigator().setList(manager.getFoundPresetPaths());
    }

    // Done after a cancel too; JUCE passes it on so that the host can refresh details such as the
    // program name.
    processor.updateHostDisplay();
    // The return waits until the manager's own callbacks are over; it is meant for this manager's view only,
    // and a view shown before it arrives stays.
    returnPendingForView = viewsShown;
    // JUCE delivers this from the message queue, after the manager's calls have returned. The
    // pending view is recorded before posting so that it is in place when the message arrives.
    postCommandMessage(showMainContentMessage);
}

void EditorBaseImpl::showAboutBox()
{
    auto about =
        std::make_unique<AboutDialogComponent>(getProgramWrapperType(), UgEngine::getVersionString());
    // release hands the component over to the dialog, so nothing here may use it afterwards. The
    // null callback means that closing it triggers nothing in the editor.
    showModalDialog(juce::String("About ") + product::name, about.release(), this, getUiScale(), nullptr,
                    true, false, false, juce::DocumentWindow::closeButton);
}
